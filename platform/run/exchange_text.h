#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "core/document/text_document.h"
#include "core/text/exchange_format.h"
#include "platform/files/encoded_writing.h"

// The text convention of the exchange files on this platform, shared with the scripts that
// read and write them. On POSIX: UTF-8, no byte-order mark, lines ending in LF. On Windows:
// the system's ANSI code page and CR LF. Safe to call from any thread.
QByteArray encodeExchangeText(const QString &text);

// Bytes that are not valid in the convention become replacement characters; nothing is dropped.
QString decodeExchangeText(QByteArrayView bytes);

class QIODevice;

// Reads `device` to its end and decodes it exactly as decodeExchangeText would decode the
// whole, but a chunk at a time, so that the raw bytes of a large result are never all held at
// once. On a failed read returns false with the device's message in `error`.
bool readExchangeText(QIODevice &device, QString &text, QString &error,
                      qint64 chunkBytes = qint64(1) << 20);

// Whether the bytes that the text areas hold (UTF-8 with LF) are exactly what the exchange
// files hold on this platform: true on POSIX, where a text goes to "tmp1.txt" and comes back
// from "tmp2.txt" as it is, byte for byte; false on Windows, where it is encoded.
bool exchangeTextIsHeldBytes();

// The text of an exchange file's bytes as the areas hold it: the bytes themselves where they
// are the same, else decoded from the convention.
olvenar::TextDocument documentOfExchangeBytes(olvenar::TextBufferPtr bytes);

// The ICU name of the platform's own exchange encoding: "UTF-8" on POSIX, the ANSI code page
// ("windows-1252", "windows-31j"...) on Windows.
const char *platformExchangeEncodingName();

// Whether `format` is the platform's own convention, which the functions above implement
// without a converter: UTF-8 (as the default or chosen) with LF on POSIX, the ANSI code page
// with CR LF on Windows.
bool isPlatformExchangeFormat(const olvenar::ExchangeFormat &format);

// The ICU converter for a chosen encoding; null for the platform default
// (platformExchangeEncodingName).
const char *icuEncodingName(olvenar::ExchangeEncoding encoding);

// How a text is written in `format`, by a converter where it is not the platform's own.
TextEncoding textEncodingOf(const olvenar::ExchangeFormat &format, bool replaceUnencodable);
