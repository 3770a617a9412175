// A journal read from whatever bytes the disk holds: a crash, a full disk or another program
// may leave anything in the journal's place. Reading must give a record or say what is wrong,
// never crash or hang. A record that was read is written again and must read back the same;
// an input journaled by reference, rebuilt without its file, must be exactly what was typed.
// First byte even: the rest as the journal's bytes. Odd: the rest as a journal's body, framed
// as the format says (magic, version 1, the body's length, its FNV-1a checksum), so that the
// fields' reader is reached and not only the checksum's refusal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "core/journal/journal_record.h"

namespace {

std::string littleEndian(std::uint64_t value, std::size_t size)
{
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xff);
    return bytes;
}

std::string framedAsJournal(std::string_view body)
{
    std::uint64_t checksum = 0xcbf29ce484222325ULL;
    for (const char c : body) {
        checksum ^= static_cast<unsigned char>(c);
        checksum *= 0x100000001b3ULL;
    }
    return "OLVJRNL\n" + littleEndian(1, 4) + littleEndian(body.size(), 8) + std::string(body) +
           littleEndian(checksum, 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace olvenar;
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char *>(data) + 1, size - 1);
    const std::string bytes = data[0] % 2 ? framedAsJournal(rest) : std::string(rest);
    const auto read = readJournalRecord(bytes);
    const auto *record = std::get_if<JournalRecord>(&read);
    if (!record)
        return 0;

    if (record->inputFile) {
        std::string typed;
        for (const InputSpan &span : record->inputSpans)
            if (span.bytes)
                typed += *span.bytes;
        if (rebuildInput(record->inputSpans, nullptr).utf8() != typed)
            std::abort();
        return 0;
    }

    // Spans mean nothing without the file they are ranges of: the writer leaves them out.
    JournalRecord expected = *record;
    expected.inputSpans.clear();
    std::string written;
    if (!writeJournalRecord(expected, [&](std::string_view part) {
            written += part;
            return true;
        }))
        std::abort();
    const auto again = readJournalRecord(written);
    const auto *back = std::get_if<JournalRecord>(&again);
    if (!back || !(*back == expected))
        std::abort();
    return 0;
}
