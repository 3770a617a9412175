#include "core/diff/line_classes.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace olvenar {

namespace {

// A hash of a line's bytes, eight at a time: equal hashes are checked byte for byte, so it
// needs to be quick and to spread lines well, not to be strong.
std::uint64_t hashBytes(std::string_view bytes)
{
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = bytes.size() * kMultiplier;
    const char *p = bytes.data();
    std::size_t left = bytes.size();
    const auto mix = [&](std::uint64_t word) {
        h ^= word;
        h *= kMultiplier;
        h ^= h >> 29;
    };
    for (; left >= 8; p += 8, left -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        mix(word);
    }
    if (left > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, left);
        mix(word ^ (std::uint64_t(left) << 56));
    }
    h ^= h >> 32;
    h *= kMultiplier;
    h ^= h >> 29;
    return h;
}

// The lines of one text as the table reads them: the hash of each, and where each starts (with
// the text's end after the last), so that checking a match needs no search for its line.
struct HashedLines
{
    std::vector<std::uint64_t> hashes;
    std::vector<std::size_t> starts;
};

// Hashes every line of `text`, read a piece at a time; a line that crosses from one piece into
// the next is put together first.
bool hashLines(const TextDocument &text, HashedLines &lines, std::stop_token stop)
{
    std::vector<std::uint64_t> &hashes = lines.hashes;
    const std::size_t count = LineCountOf(text);
    hashes.reserve(count);
    lines.starts.reserve(count + 1);
    std::size_t offset = 0; // of the span's start in the text
    std::string pending; // a line begun in an earlier piece
    bool stopped = false;
    std::size_t spansSinceCheck = 0;
    text.forEachSpan(0, text.size(), [&](std::string_view span) {
        if (stopped)
            return;
        if (++spansSinceCheck >= 64 || span.size() > (1u << 20)) {
            spansSinceCheck = 0;
            if (stop.stop_requested()) {
                stopped = true;
                return;
            }
        }
        std::size_t at = 0;
        while (at < span.size()) {
            if (pending.empty())
                lines.starts.push_back(offset + at);
            const void *newline = std::memchr(span.data() + at, '\n', span.size() - at);
            const std::size_t end =
                newline ? std::size_t(static_cast<const char *>(newline) - span.data()) + 1
                        : span.size();
            const std::string_view part = span.substr(at, end - at);
            at = end;
            if (!newline) {
                if (pending.empty())
                    pending.reserve(part.size() + 64);
                pending.append(part);
                break;
            }
            if (pending.empty()) {
                hashes.push_back(hashBytes(part));
            } else {
                pending.append(part);
                hashes.push_back(hashBytes(pending));
                pending.clear();
            }
        }
        offset += span.size();
    });
    if (stopped)
        return false;
    if (!pending.empty())
        hashes.push_back(hashBytes(pending));
    lines.starts.push_back(text.size());
    return true;
}

// Numbers for the classes of equal lines: an open-addressed table from a line's hash to its
// class and to one line of that class, whose bytes tell a true match from a clash of hashes.
// Made large enough for every line at once, as growing it would move every slot again.
class ClassTable
{
public:
    ClassTable(const TextDocument &input, const HashedLines &inputLines,
               const TextDocument &result, const HashedLines &resultLines)
        : m_texts{&input, &result}
        , m_lines{&inputLines, &resultLines}
    {
        std::size_t size = 1024;
        while (size * 7 < (inputLines.hashes.size() + resultLines.hashes.size()) * 10)
            size *= 2;
        m_slots.resize(size);
        m_mask = size - 1;
    }

    std::uint32_t classOf(int side, std::uint32_t line)
    {
        const std::uint64_t hash = m_lines[side]->hashes[line];
        const std::uint32_t reference = line | (std::uint32_t(side) << 31);
        for (std::size_t i = std::size_t(hash) & m_mask;; i = (i + 1) & m_mask) {
            Slot &slot = m_slots[i];
            if (slot.line == kEmpty) {
                slot = {hash, m_classes, reference};
                return m_classes++;
            }
            if (slot.hash == hash && sameLine(slot.line, reference))
                return slot.klass;
        }
    }

    // Asks for the slot of a line to be read ahead, while the lines before it are classified:
    // the slots lie all over the table.
    void prepare(int side, std::uint32_t line) const
    {
        const std::uint64_t hash = m_lines[side]->hashes[line];
#if defined(__GNUC__) || defined(__clang__)
        __builtin_prefetch(&m_slots[std::size_t(hash) & m_mask]);
#else
        (void)hash;
#endif
    }

    std::uint32_t classes() const { return m_classes; }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    struct Slot
    {
        std::uint64_t hash = 0;
        std::uint32_t klass = 0;
        std::uint32_t line = kEmpty; // the line, with its side in the top bit
    };

    std::string_view bytesOf(std::uint32_t reference, std::string &scratch) const
    {
        const std::uint32_t side = reference >> 31;
        const std::uint32_t line = reference & 0x7FFFFFFFu;
        const HashedLines &lines = *m_lines[side];
        const std::size_t start = lines.starts[line];
        const std::size_t length = lines.starts[line + 1] - start;
        const TextDocument &text = *m_texts[side];
        if (const TextBuffer *buffer = text.soleBuffer())
            return buffer->bytes().substr(start, length);
        scratch = text.bytes(start, length);
        return scratch;
    }

    bool sameLine(std::uint32_t a, std::uint32_t b)
    {
        return bytesOf(a, m_scratchA) == bytesOf(b, m_scratchB);
    }

    const TextDocument *m_texts[2];
    const HashedLines *m_lines[2];
    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    std::uint32_t m_classes = 0;
    std::string m_scratchA;
    std::string m_scratchB;
};

} // namespace

std::size_t LineCountOf(const TextDocument &text)
{
    const std::size_t newlines = text.newlineCount();
    return newlines + (text.lineStart(newlines) < text.size() ? 1 : 0);
}

LineSpan LineSpanOf(const TextDocument &text, std::size_t line)
{
    const std::size_t start = text.lineStart(line);
    const std::size_t end = line < text.newlineCount() ? text.lineStart(line + 1) : text.size();
    return {start, end - start};
}

std::optional<LineClasses> ClassifyLines(const TextDocument &input, const TextDocument &result,
                                         std::stop_token stop)
{
    HashedLines inputLines, resultLines;
    bool inputHashed = false;
    {
        // The input on a thread of its own, the result on this one.
        std::jthread other([&] { inputHashed = hashLines(input, inputLines, stop); });
        if (!hashLines(result, resultLines, stop))
            return std::nullopt;
    }
    if (!inputHashed)
        return std::nullopt;

    LineClasses classes;
    ClassTable table(input, inputLines, result, resultLines);
    // How far ahead of the line being classified its slot is asked for.
    constexpr std::size_t kAhead = 16;
    const auto classify = [&](int side, std::size_t count, std::vector<std::uint32_t> &out) {
        out.resize(count);
        for (std::size_t line = 0; line < count; ++line) {
            if ((line & 0xFFFF) == 0 && stop.stop_requested())
                return false;
            if (line + kAhead < count)
                table.prepare(side, std::uint32_t(line + kAhead));
            out[line] = table.classOf(side, std::uint32_t(line));
        }
        return true;
    };
    if (!classify(0, inputLines.hashes.size(), classes.input)
        || !classify(1, resultLines.hashes.size(), classes.result))
        return std::nullopt;
    classes.classes = table.classes();
    return classes;
}

std::size_t ComparisonMemory(std::size_t inputLines, std::size_t resultLines)
{
    // Per line: its hash (8), start (8) and class (4); the table of classes, up to three slots
    // of 16 bytes for each line; the comparison's flags (2), kept classes (4) and their places
    // (8), and the two arrays of the search (16).
    constexpr std::size_t kPerLine = 8 + 8 + 4 + 48 + 2 + 4 + 8 + 16;
    return (inputLines + resultLines) * kPerLine + (std::size_t(1) << 20);
}

} // namespace olvenar
