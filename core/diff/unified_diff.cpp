/*
 * Renders a TextComparison as a unified diff. walkUnifiedDiff makes one pass that groups changes
 * whose context would meet, emits the file and @@ headers, and hands each line to a template
 * emitter. Writing gathers those bytes and passes them to the sink in parts of about a megabyte.
 * Measuring only adds up the bytes the same pass would produce. UnifiedDiffText measures first so
 * that its string is reserved once, then writes into it.
 */
#include "core/diff/unified_diff.h"

#include <algorithm>

#include "core/diff/line_classes.h"

namespace olvenar {

namespace {

// Lines of unchanged context shown on each side of a change.
constexpr std::size_t kContext = 3;
constexpr std::string_view kNoNewline = "\\ No newline at end of file\n";
// Parts go to the sink in about this size.
constexpr std::size_t kPartBytes = std::size_t(1) << 20;

// A range of lines as the hunk headers of `diff -u` give it: "3,4" from line 3 (from 1) on
// for four lines, "3" for one, and for none the line before the place, "2,0".
std::string rangeText(std::size_t from, std::size_t count)
{
    // Examples: from 2 with count 4 gives "3,4"; from 2 with count 1 gives "3"; from 2 with count
    // 0 gives "2,0". An empty text at the start gives "0,0".
    if (count == 1)
        return std::to_string(from + 1);
    return std::to_string(count == 0 ? from : from + 1) + ',' + std::to_string(count);
}

bool endsWithoutNewline(const TextDocument &text, std::size_t line, std::size_t lines)
{
    // Only the last line can lack its '\n', and it does only when the text's final byte is not
    // '\n'.
    return line + 1 == lines && !text.empty() && text.byteAt(text.size() - 1) != '\n';
}

// Walks the diff once, telling `out` each piece of it: raw(text) for the headers, and
// line(prefix, text, line) for each line of either text.
template <typename Out>
bool walkUnifiedDiff(const TextDocument &input, const TextDocument &result,
                     const TextComparison &comparison, std::string_view inputName,
                     std::string_view resultName, Out &out)
{
    const std::vector<DiffHunk> &hunks = comparison.hunks;
    // Identical texts produce nothing at all, not even the two name lines.
    if (hunks.empty())
        return true;
    std::string header;
    header.append("--- ").append(inputName).append("\n+++ ").append(resultName).append("\n");
    if (!out.raw(header))
        return false;

    for (std::size_t first = 0; first < hunks.size();) {
        // The changes whose context would touch or overlap go in one hunk.
        std::size_t last = first;
        while (last + 1 < hunks.size()
               && hunks[last + 1].inputStart - (hunks[last].inputStart + hunks[last].inputCount)
                      <= 2 * kContext)
            ++last;
        const DiffHunk &head = hunks[first];
        const DiffHunk &tail = hunks[last];
        // The lines before a group's first change are common, and there are equally many on both
        // sides. So the result side backs up by the same count.
        const std::size_t before = std::min(kContext, head.inputStart);
        const std::size_t inputFrom = head.inputStart - before;
        const std::size_t resultFrom = head.resultStart - before;
        const std::size_t inputTail = tail.inputStart + tail.inputCount;
        const std::size_t resultTail = tail.resultStart + tail.resultCount;
        // The trailing context is also common, so the result side takes the same count, capped by
        // the input lines that remain.
        const std::size_t after = std::min(kContext, comparison.inputLines - inputTail);
        const std::size_t inputEnd = inputTail + after;
        const std::size_t resultEnd = resultTail + after;

        if (!out.raw("@@ -" + rangeText(inputFrom, inputEnd - inputFrom) + " +"
                     + rangeText(resultFrom, resultEnd - resultFrom) + " @@\n"))
            return false;
        std::size_t at = inputFrom;
        for (std::size_t k = first; k <= last; ++k) {
            const DiffHunk &hunk = hunks[k];
            // Context between changes is read from the input, since those lines are equal in both
            // texts.
            for (; at < hunk.inputStart; ++at)
                if (!out.line(' ', input, at, comparison.inputLines))
                    return false;
            for (std::size_t i = 0; i < hunk.inputCount; ++i)
                if (!out.line('-', input, hunk.inputStart + i, comparison.inputLines))
                    return false;
            for (std::size_t j = 0; j < hunk.resultCount; ++j)
                if (!out.line('+', result, hunk.resultStart + j, comparison.resultLines))
                    return false;
            // Continues after the removed lines, which is where the next common stretch starts.
            at = hunk.inputStart + hunk.inputCount;
        }
        for (; at < inputEnd; ++at)
            if (!out.line(' ', input, at, comparison.inputLines))
                return false;
        first = last + 1;
    }
    return true;
}

// Puts the diff's bytes together and hands them on a part at a time.
class Writing
{
public:
    explicit Writing(const ByteSink &sink) : m_sink(sink) {}

    bool raw(std::string_view text)
    {
        m_part.append(text);
        // A refusal from the sink becomes the return value, which stops the walk.
        return m_part.size() < kPartBytes || flush();
    }
    bool line(char prefix, const TextDocument &text, std::size_t line, std::size_t lines)
    {
        m_part.push_back(prefix);
        const LineSpan span = LineSpanOf(text, line);
        text.forEachSpan(span.start, span.length,
                         [&](std::string_view part) { m_part.append(part); });
        // A last line without its '\n' gets one here, so the marker sits on a line of its own;
        // Measuring counts these same extra bytes.
        if (endsWithoutNewline(text, line, lines))
            m_part.append("\n").append(kNoNewline);
        return m_part.size() < kPartBytes || flush();
    }
    bool flush()
    {
        if (m_part.empty())
            return true;
        // The part is cleared whether or not the sink took it.
        const bool taken = m_sink(m_part);
        m_part.clear();
        return taken;
    }

private:
    const ByteSink &m_sink;
    std::string m_part;
};

// Counts the bytes that Writing would write.
class Measuring
{
public:
    bool raw(std::string_view text)
    {
        bytes += text.size();
        return true;
    }
    bool line(char, const TextDocument &text, std::size_t line, std::size_t lines)
    {
        // Counts the prefix and the line's length from LineSpanOf, without reading its bytes.
        bytes += 1 + LineSpanOf(text, line).length;
        if (endsWithoutNewline(text, line, lines))
            bytes += 1 + kNoNewline.size();
        return true;
    }
    std::size_t bytes = 0;
};

} // namespace

bool WriteUnifiedDiff(const TextDocument &input, const TextDocument &result,
                      const TextComparison &comparison, std::string_view inputName,
                      std::string_view resultName, const ByteSink &sink)
{
    Writing writing(sink);
    // The final flush hands on the last, smaller part, and it runs only when the walk succeeded.
    return walkUnifiedDiff(input, result, comparison, inputName, resultName, writing)
           && writing.flush();
}

std::string UnifiedDiffText(const TextDocument &input, const TextDocument &result,
                            const TextComparison &comparison, std::string_view inputName,
                            std::string_view resultName)
{
    std::string text;
    // The lambda always accepts, so the write cannot fail and the measured size is exact.
    text.reserve(UnifiedDiffSize(input, result, comparison, inputName, resultName));
    WriteUnifiedDiff(input, result, comparison, inputName, resultName,
                     [&](std::string_view part) {
                         text.append(part);
                         return true;
                     });
    return text;
}

std::size_t UnifiedDiffSize(const TextDocument &input, const TextDocument &result,
                            const TextComparison &comparison, std::string_view inputName,
                            std::string_view resultName)
{
    Measuring measuring;
    walkUnifiedDiff(input, result, comparison, inputName, resultName, measuring);
    return measuring.bytes;
}

} // namespace olvenar
