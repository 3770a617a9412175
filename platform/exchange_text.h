#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The text convention of the exchange files on this platform, shared with the scripts that
// read and write them. On POSIX: UTF-8, no byte-order mark, lines ending in LF. On Windows:
// the system's ANSI code page and CR LF. Safe to call from any thread.
QByteArray encodeExchangeText(const QString &text);

// Bytes that are not valid in the convention become replacement characters; nothing is dropped.
QString decodeExchangeText(QByteArrayView bytes);
