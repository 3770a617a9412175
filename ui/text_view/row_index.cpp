#include "ui/text_view/row_index.h"

#include <QStringView>

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Longest row in characters. Beyond it a line is cut into several rows: shaping and
// hit-testing a row costs time in its length, and a single 100 MB line must still show at
// once.
constexpr qsizetype kMaxRowLength = 4096;

// Calls onNewline(offset) for every '\n' in data[0, n), in order. This is the one pass over
// the whole text when a result arrives, so on x86 it compares sixteen characters at a time.
template <typename OnNewline>
void forEachNewline(const char16_t *data, qsizetype n, OnNewline &&onNewline)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i newline = _mm_set1_epi16(u'\n');
    for (; i + 16 <= n; i += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i + 8));
        const __m128i hits =
            _mm_packs_epi16(_mm_cmpeq_epi16(low, newline), _mm_cmpeq_epi16(high, newline));
        for (unsigned mask = unsigned(_mm_movemask_epi8(hits)); mask != 0; mask &= mask - 1)
            onNewline(i + std::countr_zero(mask));
    }
#endif
    for (; i < n; ++i) {
        if (data[i] == u'\n')
            onNewline(i);
    }
}

// Appends the rows of one line, [lineStart, end), `end` being its '\n' or the end of the
// text. `lineStart` may also be where an earlier cut of the same line fell: cuts depend only
// on the characters from there on.
inline void appendLineRows(const char16_t *data, qsizetype lineStart, qsizetype end,
                           bool endsInNewline, std::vector<qsizetype> &starts, qsizetype &longest)
{
    qsizetype contentEnd = end;
    if (endsInNewline && contentEnd > lineStart && data[contentEnd - 1] == u'\r')
        --contentEnd;
    qsizetype rowStart = lineStart;
    while (contentEnd - rowStart > kMaxRowLength) {
        qsizetype cut = rowStart + kMaxRowLength;
        // Never part a surrogate pair: each half alone would draw as garbage.
        if (QChar::isLowSurrogate(data[cut]) && QChar::isHighSurrogate(data[cut - 1]))
            --cut;
        starts.push_back(rowStart);
        longest = std::max(longest, cut - rowStart);
        rowStart = cut;
    }
    starts.push_back(rowStart);
    longest = std::max(longest, contentEnd - rowStart);
}

} // namespace

RowIndex buildRowIndex(const QString &text)
{
    RowIndex index;
    const qsizetype n = text.size();
    if (n == 0)
        return index;
    const char16_t *data = reinterpret_cast<const char16_t *>(text.constData());

    // Guess the row count from a sample so the vector rarely regrows on big texts without
    // reserving far more than needed.
    const qsizetype sample = std::min<qsizetype>(n, 1 << 16);
    const qsizetype sampleLines = std::count(data, data + sample, u'\n');
    const qsizetype guess = std::max(sampleLines * (n / sample) + sampleLines, n / kMaxRowLength);
    index.starts.reserve(size_t(guess + 16));

    qsizetype longest = 0;
    qsizetype lineStart = 0;
    forEachNewline(data, n, [&](qsizetype newline) {
        appendLineRows(data, lineStart, newline, true, index.starts, longest);
        lineStart = newline + 1;
    });
    if (lineStart < n)
        appendLineRows(data, lineStart, n, false, index.starts, longest);
    index.longestRow = longest;
    return index;
}

RowSplice spliceRowIndex(RowIndex &index, const QString &text, qsizetype position,
                         qsizetype removedLength, qsizetype insertedLength)
{
    std::vector<qsizetype> &starts = index.starts;
    const char16_t *data = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    const qsizetype delta = insertedLength - removedLength;
    const qsizetype editEnd = position + insertedLength; // in the text after the edit

    // Rows are laid anew from the one holding the edit's start. When that row begins at a cut
    // of a long line, the edit may move the cut itself, so the row before it is laid anew as
    // well; the cut before that one lies a whole row further back and cannot move.
    RowSplice splice;
    if (!starts.empty()) {
        const auto after = std::upper_bound(starts.begin(), starts.end(), position);
        splice.first = std::max<qsizetype>(0, qsizetype(after - starts.begin()) - 1);
        if (splice.first > 0 && data[starts[size_t(splice.first)] - 1] != u'\n')
            --splice.first;
    }
    const qsizetype scanFrom = starts.empty() ? 0 : starts[size_t(splice.first)];

    // Through the end of the line holding the edit's end: the line after it starts at a '\n'
    // the edit left alone, so from there on the old rows hold, moved by delta.
    std::vector<qsizetype> rows;
    qsizetype longest = index.longestRow;
    qsizetype lineStart = scanFrom;
    qsizetype resume = -1; // where the old rows take over again, in the text after the edit
    const QStringView all(text);
    while (lineStart < n) {
        const qsizetype newline = all.indexOf(u'\n', lineStart);
        if (newline < 0) {
            appendLineRows(data, lineStart, n, false, rows, longest);
            break;
        }
        appendLineRows(data, lineStart, newline, true, rows, longest);
        lineStart = newline + 1;
        if (newline >= editEnd) {
            resume = lineStart;
            break;
        }
    }

    auto removedEnd = starts.end();
    if (resume >= 0)
        removedEnd = std::lower_bound(starts.begin() + splice.first, starts.end(), resume - delta);
    const auto removedBegin = starts.begin() + splice.first;
    splice.removedRows = qsizetype(removedEnd - removedBegin);
    splice.insertedRows = qsizetype(rows.size());

    // Overwrite in place where the row count stays, so that ordinary typing moves no rows.
    const qsizetype common = std::min(splice.removedRows, splice.insertedRows);
    std::copy_n(rows.begin(), common, removedBegin);
    if (splice.removedRows > common)
        starts.erase(removedBegin + common, removedEnd);
    else if (splice.insertedRows > common)
        starts.insert(removedEnd, rows.begin() + common, rows.end());
    if (delta != 0) {
        for (auto it = starts.begin() + splice.first + splice.insertedRows; it != starts.end();
             ++it)
            *it += delta;
    }
    index.longestRow = longest;
    return splice;
}
