#pragma once

#include <QByteArrayView>
#include <QString>

// Reading text written in a legacy code page, for bytes that are neither marked nor valid
// UTF-8. Bytes that are nearly valid UTF-8 are read as UTF-8 with the misfits replaced. Only the
// code pages a user of this tool meets are considered: Japanese first (Shift_JIS as Windows writes
// it, EUC-JP), then Western European (windows-1252).

struct LegacyReading
{
    QString text;
    QString encodingName; // "Shift_JIS", "EUC-JP", "windows-1252" or "UTF-8"
    bool lossy = false;   // no reading fitted every byte; the misfits show as U+FFFD
};

LegacyReading readLegacyEncoding(QByteArrayView bytes);
