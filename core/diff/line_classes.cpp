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

// The hash of every line of `text`, read a piece at a time; a line that crosses from one piece
// into the next is put together first.
bool hashLines(const TextDocument &text, std::vector<std::uint64_t> &hashes, std::stop_token stop)
{
    hashes.clear();
    hashes.reserve(LineCountOf(text));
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
            const void *newline = std::memchr(span.data() + at, '\n', span.size() - at);
            const std::size_t end =
                newline ? std::size_t(static_cast<const char *>(newline) - span.data()) + 1
                        : span.size();
            const std::string_view part = span.substr(at, end - at);
            at = end;
            if (!newline) {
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
    });
    if (stopped)
        return false;
    if (!pending.empty())
        hashes.push_back(hashBytes(pending));
    return true;
}

// Numbers for the classes of equal lines: an open-addressed table from a line's hash to its
// class and to one line of that class, whose bytes tell a true match from a clash of hashes.
class ClassTable
{
public:
    ClassTable(const TextDocument &input, const TextDocument &result)
        : m_texts{&input, &result}
    {
        m_slots.resize(1024);
    }

    std::uint32_t classOf(int side, std::uint32_t line, std::uint64_t hash)
    {
        if ((m_used + 1) * 10 > m_slots.size() * 7)
            grow();
        std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = std::size_t(hash) & mask;; i = (i + 1) & mask) {
            Slot &slot = m_slots[i];
            if (slot.line == kEmpty) {
                slot = {hash, m_classes, line, std::uint32_t(side)};
                ++m_used;
                return m_classes++;
            }
            if (slot.hash == hash && sameLine(slot.side, slot.line, side, line))
                return slot.klass;
        }
    }

    std::uint32_t classes() const { return m_classes; }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    struct Slot
    {
        std::uint64_t hash = 0;
        std::uint32_t klass = 0;
        std::uint32_t line = kEmpty;
        std::uint32_t side = 0;
    };

    bool sameLine(std::uint32_t sideA, std::uint32_t lineA, int sideB, std::uint32_t lineB)
    {
        const LineSpan a = LineSpanOf(*m_texts[sideA], lineA);
        const LineSpan b = LineSpanOf(*m_texts[sideB], lineB);
        if (a.length != b.length)
            return false;
        return LineBytesOf(*m_texts[sideA], lineA, m_scratchA)
               == LineBytesOf(*m_texts[sideB], lineB, m_scratchB);
    }

    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        const std::size_t mask = m_slots.size() - 1;
        for (const Slot &slot : old) {
            if (slot.line == kEmpty)
                continue;
            std::size_t i = std::size_t(slot.hash) & mask;
            while (m_slots[i].line != kEmpty)
                i = (i + 1) & mask;
            m_slots[i] = slot;
        }
    }

    const TextDocument *m_texts[2];
    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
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

std::string_view LineBytesOf(const TextDocument &text, std::size_t line, std::string &scratch)
{
    const LineSpan span = LineSpanOf(text, line);
    std::string_view whole;
    bool inOnePiece = true;
    scratch.clear();
    text.forEachSpan(span.start, span.length, [&](std::string_view part) {
        if (part.size() == span.length) {
            whole = part;
            return;
        }
        inOnePiece = false;
        scratch.append(part);
    });
    return inOnePiece ? whole : std::string_view(scratch);
}

std::optional<LineClasses> ClassifyLines(const TextDocument &input, const TextDocument &result,
                                         std::stop_token stop)
{
    std::vector<std::uint64_t> inputHashes, resultHashes;
    bool inputHashed = false;
    {
        // The input on a thread of its own, the result on this one.
        std::jthread other([&] { inputHashed = hashLines(input, inputHashes, stop); });
        if (!hashLines(result, resultHashes, stop))
            return std::nullopt;
    }
    if (!inputHashed)
        return std::nullopt;

    LineClasses classes;
    ClassTable table(input, result);
    const auto classify = [&](int side, const std::vector<std::uint64_t> &hashes,
                              std::vector<std::uint32_t> &out) {
        out.resize(hashes.size());
        for (std::size_t line = 0; line < hashes.size(); ++line) {
            if ((line & 0xFFFF) == 0 && stop.stop_requested())
                return false;
            out[line] = table.classOf(side, std::uint32_t(line), hashes[line]);
        }
        return true;
    };
    if (!classify(0, inputHashes, classes.input))
        return std::nullopt;
    inputHashes = {};
    if (!classify(1, resultHashes, classes.result))
        return std::nullopt;
    classes.classes = table.classes();
    return classes;
}

std::size_t ComparisonMemory(std::size_t inputLines, std::size_t resultLines)
{
    // Per line: its hash (8) and class (4); the table of classes, a slot of 24 bytes for each
    // line at worst, doubled while it grows; the comparison's flags (2), kept classes (4) and
    // their places (8), and the two arrays of the search (16).
    constexpr std::size_t kPerLine = 8 + 4 + 48 + 2 + 4 + 8 + 16;
    return (inputLines + resultLines) * kPerLine + (std::size_t(1) << 20);
}

} // namespace olvenar
