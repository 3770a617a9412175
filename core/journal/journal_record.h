#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/document/text_document.h"

namespace olvenar {

// The file that a large input was loaded from, known by its size, its modification time and
// hashes of its first and last megabyte, so that a changed file is not taken for it.
struct FileReference
{
    std::string path; // UTF-8
    std::uint64_t size = 0;
    std::int64_t modified = 0; // nanoseconds since the epoch
    std::string headHash;
    std::string tailHash;

    bool operator==(const FileReference &) const = default;
};

// A stretch of an input journaled by reference: a range of the file, or bytes of its own
// (what was typed or pasted).
struct InputSpan
{
    std::uint64_t fileStart = 0; // in the file, when `bytes` is none
    std::uint64_t length = 0;
    std::optional<std::string> bytes;

    bool operator==(const InputSpan &) const = default;
};

// The work in progress that a crash must not take: what the user typed or pasted into the
// input area, the command field, the three parameters and the exchange format chosen.
struct JournalRecord
{
    // The input area's text, only once the user edited it; none while it holds what a file
    // or a run put there unchanged.
    std::optional<TextDocument> input;
    // Writing: when the input was loaded from `inputFile`, whose bytes `inputFileBytes` are,
    // the pieces of those bytes are written as ranges of the file, never copied; the rest as
    // bytes. Reading gives such an input as `inputFile` and `inputSpans`, `input` left empty.
    std::optional<FileReference> inputFile;
    TextBufferPtr inputFileBytes;
    std::vector<InputSpan> inputSpans;
    std::string command;
    std::array<std::string, 3> parameters;
    std::int32_t encoding = 0; // ExchangeEncoding
    std::int32_t lineEnds = 0; // LineEnds

    bool operator==(const JournalRecord &) const = default;
};

// Why a journal's bytes were not taken.
enum class JournalDamage {
    Garbage,      // not a journal, or its bytes do not match their checksum
    Truncated,    // a journal cut short
    NewerVersion, // written by a newer version of the tool, in a layout this one cannot read
};

// The bytes of a journal, handed to `sink` a part at a time so that a large input is never
// copied whole; stops and answers false as soon as the sink does.
bool writeJournalRecord(const JournalRecord &record,
                        const std::function<bool(std::string_view part)> &sink);

// The record that `bytes` hold, or what is wrong with them. The input's text is copied out of
// `bytes`.
std::variant<JournalRecord, JournalDamage> readJournalRecord(std::string_view bytes);

// The input that `spans` describe, its file ranges taken from `fileBytes` (the file's bytes,
// found unchanged). Without them (the file changed or is gone), the input's own bytes alone:
// what was typed and pasted, in order. A range past the end of `fileBytes` is left out.
TextDocument rebuildInput(const std::vector<InputSpan> &spans, const TextBufferPtr &fileBytes);

} // namespace olvenar
