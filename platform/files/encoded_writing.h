#pragma once

#include <QString>
#include <functional>
#include <string_view>

#include "core/document/text_document.h"
#include "core/result/result.h"
#include "formats/text/exchange_codec.h"

class QIODevice;

// How a text goes to a file: the areas' bytes as they are, or encoded.
struct TextEncoding
{
    const char *icuName = nullptr; // null: the bytes as the areas hold them (UTF-8 with LF)
    bool byteOrderMark = false;
    bool crLf = false;
    // A character that the encoding cannot hold becomes kUnencodableMark; otherwise the write
    // fails as Unencodable, naming the first such character, where it stands and how many.
    bool replaceUnencodable = false;
};

// Writes all of `size` bytes; a write cut short reports no error of its own, so writing the
// rest brings out why (a full disk, a file-size limit). False with the device's error set.
bool writeAllBytes(QIODevice &device, const char *data, qint64 size);

// Writes all of `text` to `device` a part at a time, so that an encoded copy of a large text
// is never held whole. A failure names `subject`: System with the device's message for a
// write that fails (a full disk), Unencodable for what the encoding cannot hold.
olvenar::Result<void> writeEncodedText(QIODevice &device, const olvenar::TextDocument &text,
                                       const TextEncoding &encoding, const QString &subject);

// Writes `text` to `path` through a temporary file in the same folder that replaces the
// file only once it is whole and on the disk: a failure at any point (a read-only folder, a
// full disk) leaves a file that was there as it was.
olvenar::Result<void> saveTextAtomically(const QString &path, const olvenar::TextDocument &text,
                                         const TextEncoding &encoding);

// Writes to `path` what `write` hands its sink a part at a time (the sink answers false once a
// write failed, and `write` then stops), through a temporary file as saveTextAtomically does.
// `write` answering false without a failed write means it was stopped: nothing is saved, and
// the failure names no system error.
using BytePartSink = std::function<bool(std::string_view part)>;
olvenar::Result<void> saveBytesAtomically(const QString &path,
                                          const std::function<bool(const BytePartSink &)> &write);
