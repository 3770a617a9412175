#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/document/text_document.h"

namespace olvenar {

// The work in progress that a crash must not take: what the user typed or pasted into the
// input area, the command field, the three parameters and the exchange format chosen.
struct JournalRecord
{
    // The input area's text, only once the user edited it; none while it holds what a file
    // or a run put there unchanged.
    std::optional<TextDocument> input;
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

} // namespace olvenar
