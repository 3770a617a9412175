/*
 * Holds a text as a table of pieces, each a byte range of a shared TextBuffer whose newline and
 * UTF-16 counts come from that buffer's index. Running totals before each piece (m_offsets,
 * m_lines, m_units, one entry more than the pieces) let a query find its piece by binary search
 * and finish in the buffer. Edits split pieces at their ends, splice the table and recount from
 * the first changed piece. replace then heals both junctions, so every piece boundary stays at a
 * character start.
 */
#include "core/document/text_document.h"

#include "core/document/utf8.h"

#include <algorithm>

namespace olvenar {

TextDocument::TextDocument(TextBufferPtr buffer)
{
    if (!buffer || buffer->size() == 0)
        return;
    const std::size_t size = buffer->size();
    m_pieces.push_back(makePiece(std::move(buffer), 0, size));
    recount(0);
}

TextDocument TextDocument::fromUtf8(std::string_view bytes)
{
    return TextDocument(TextBuffer::copyOf(bytes));
}

TextDocument TextDocument::fromUtf16(std::u16string_view text)
{
    std::string bytes;
    utf8::appendUtf8(text, bytes);
    return fromUtf8(bytes);
}

// Counts are differences of the buffer's running totals. For a buffer "a\nb\nc" and a piece from 2
// of length 3, newlinesBefore(5) − newlinesBefore(2) = 2 − 1 = 1. Both ends must be character
// starts, as unitsBefore requires.
TextDocument::Piece TextDocument::makePiece(TextBufferPtr buffer, std::size_t start,
                                            std::size_t length)
{
    Piece piece;
    piece.start = start;
    piece.length = length;
    piece.newlines = buffer->newlinesBefore(start + length) - buffer->newlinesBefore(start);
    piece.units = buffer->unitsBefore(start + length) - buffer->unitsBefore(start);
    piece.buffer = std::move(buffer);
    return piece;
}

// Only the totals after piece fromPiece are rewritten, so callers pass the first piece they
// changed. The last entry of each array is the whole text's total.
void TextDocument::recount(std::size_t fromPiece)
{
    const std::size_t n = m_pieces.size();
    if (n == 0) {
        m_offsets.clear();
        m_lines.clear();
        m_units.clear();
        return;
    }
    m_offsets.resize(n + 1);
    m_lines.resize(n + 1);
    m_units.resize(n + 1);
    if (fromPiece == 0)
        m_offsets[0] = m_lines[0] = m_units[0] = 0;
    for (std::size_t i = fromPiece; i < n; ++i) {
        m_offsets[i + 1] = m_offsets[i] + m_pieces[i].length;
        m_lines[i + 1] = m_lines[i] + m_pieces[i].newlines;
        m_units[i + 1] = m_units[i] + m_pieces[i].units;
    }
}

// upper_bound over all but the last total finds the last piece starting at or before `offset`.
// With lengths 3 and 5, offsets are {0, 3, 8}: offset 3 gives piece 1, and so does 8, the end. An
// empty table gives 0.
std::size_t TextDocument::pieceAt(std::size_t offset) const
{
    if (m_pieces.empty())
        return 0;
    const auto after = std::upper_bound(m_offsets.begin(), m_offsets.end() - 1, offset);
    return std::min(std::size_t(after - m_offsets.begin()) - 1, m_pieces.size() - 1);
}

std::size_t TextDocument::lineStart(std::size_t line) const
{
    if (line == 0 || m_pieces.empty())
        return 0;
    if (line > newlineCount())
        return size();
    // The piece that holds the line-th '\n'.
    const auto holder = std::lower_bound(m_lines.begin() + 1, m_lines.end(), line);
    const std::size_t i = std::size_t(holder - m_lines.begin()) - 1;
    const Piece &piece = m_pieces[i];
    const std::size_t first = piece.buffer->newlinesBefore(piece.start);
    const std::size_t newline = piece.buffer->newlineAt(first + (line - m_lines[i]) - 1);
    return m_offsets[i] + (newline - piece.start) + 1;
}

// Shared by lineOf and unitsBefore: the total before the offset's piece, plus the buffer's count
// at the offset less its count at the piece's start. An offset past the end reads as the end.
std::size_t TextDocument::countBefore(std::size_t offset, const std::vector<std::size_t> &before,
                                      std::size_t (TextBuffer::*inBuffer)(std::size_t) const) const
{
    if (m_pieces.empty())
        return 0;
    offset = std::min(offset, size());
    const std::size_t i = pieceAt(offset);
    const Piece &piece = m_pieces[i];
    const TextBuffer &buffer = *piece.buffer;
    return before[i] + (buffer.*inBuffer)(piece.start + (offset - m_offsets[i])) -
           (buffer.*inBuffer)(piece.start);
}

std::size_t TextDocument::lineOf(std::size_t offset) const
{
    return countBefore(offset, m_lines, &TextBuffer::newlinesBefore);
}

// lineOf counts only the '\n' before `from`, so when `from` is itself a '\n', that one is the
// next. Without a later '\n' the answer is size().
std::size_t TextDocument::nextNewline(std::size_t from) const
{
    const std::size_t line = lineOf(from);
    if (line >= newlineCount())
        return size();
    return lineStart(line + 1) - 1;
}

// `offset` must be below size().
unsigned char TextDocument::byteAt(std::size_t offset) const
{
    const std::size_t i = pieceAt(offset);
    const Piece &piece = m_pieces[i];
    return static_cast<unsigned char>(piece.buffer->data()[piece.start + offset - m_offsets[i]]);
}

std::string TextDocument::bytes(std::size_t from, std::size_t length) const
{
    from = std::min(from, size());
    length = std::min(length, size() - from);
    std::string out;
    out.reserve(length);
    forEachSpan(from, length, [&out](std::string_view span) { out.append(span); });
    return out;
}

// Room for one unit per byte is enough, since well-formed UTF-8 never takes fewer bytes than
// UTF-16 units (a four-byte character reads as two). The string then shrinks to what was decoded.
std::u16string TextDocument::utf16(std::size_t from, std::size_t length) const
{
    from = std::min(from, size());
    length = std::min(length, size() - from);
    std::u16string out;
    out.resize(length);
    char16_t *end = out.data();
    // Piece boundaries are character starts, so each piece reads on its own.
    forEachSpan(from, length, [&end](std::string_view span) { end = utf8::decodeInto(span, end); });
    out.resize(std::size_t(end - out.data()));
    return out;
}

std::size_t TextDocument::unitsBefore(std::size_t offset) const
{
    return countBefore(offset, m_units, &TextBuffer::unitsBefore);
}

std::size_t TextDocument::offsetOfUnits(std::size_t units) const
{
    if (m_pieces.empty() || units >= this->units())
        return size();
    const auto after = std::upper_bound(m_units.begin(), m_units.end() - 1, units);
    const std::size_t i = std::size_t(after - m_units.begin()) - 1;
    const Piece &piece = m_pieces[i];
    // The buffer is asked in its own count, from the piece's start, and the answer is kept within
    // the piece.
    const std::size_t inBuffer =
        piece.buffer->offsetOfUnits(piece.buffer->unitsBefore(piece.start) + (units - m_units[i]));
    return m_offsets[i] + (std::min(inBuffer, piece.start + piece.length) - piece.start);
}

std::size_t TextDocument::characterStart(std::size_t offset) const
{
    if (offset == 0 || offset >= size())
        return std::min(offset, size());
    // A character is at most four bytes, so three bytes back reach its start. The window is read
    // through bytes() so it can cross pieces: offset 10 reads [7, 14).
    const std::size_t from = offset >= 3 ? offset - 3 : 0;
    const std::string around = bytes(from, std::min<std::size_t>(7, size() - from));
    return from + utf8::characterStart(around, offset - from);
}

// Returns the index of the piece that starts at `offset`, or the piece count for an offset at or
// past the end. An offset already at a boundary changes nothing.
std::size_t TextDocument::splitAt(std::size_t offset)
{
    if (offset >= size())
        return m_pieces.size();
    const std::size_t i = pieceAt(offset);
    const std::size_t inPiece = offset - m_offsets[i];
    if (inPiece == 0)
        return i;
    const Piece whole = m_pieces[i];
    const std::size_t at = whole.start + inPiece;
    std::vector<Piece> parts;
    // The start is judged in the whole buffer, because the buffer's unit counts hold only at its
    // own character starts.
    const std::size_t characterStart = utf8::characterStart(whole.buffer->bytes(), at);
    if (characterStart == at) {
        parts.push_back(makePiece(whole.buffer, whole.start, inPiece));
        parts.push_back(makePiece(whole.buffer, at, whole.length - inPiece));
    } else {
        // Undo puts bytes back where an edit had joined them into one character: the halves
        // of that character become small buffers of their own, so that every piece still
        // starts and ends where its buffer's characters do.
        const std::size_t characterEnd =
            characterStart + utf8::characterLength(whole.buffer->data() + characterStart,
                                                   whole.buffer->size() - characterStart);
        const std::string_view bytes = whole.buffer->bytes();
        if (characterStart > whole.start)
            parts.push_back(makePiece(whole.buffer, whole.start, characterStart - whole.start));
        const auto head = TextBuffer::copyOf(bytes.substr(characterStart, at - characterStart));
        parts.push_back(makePiece(head, 0, head->size()));
        const auto tail = TextBuffer::copyOf(bytes.substr(at, characterEnd - at));
        parts.push_back(makePiece(tail, 0, tail->size()));
        if (characterEnd < whole.start + whole.length)
            parts.push_back(
                makePiece(whole.buffer, characterEnd, whole.start + whole.length - characterEnd));
    }
    m_pieces.erase(m_pieces.begin() + std::ptrdiff_t(i));
    m_pieces.insert(m_pieces.begin() + std::ptrdiff_t(i), parts.begin(), parts.end());
    recount(i);
    return pieceAt(offset);
}

TextDocument TextDocument::slice(std::size_t from, std::size_t length) const
{
    TextDocument part;
    from = std::min(from, size());
    length = std::min(length, size() - from);
    if (length == 0)
        return part;
    // The table is copied and split only when the range does not already start and end at piece
    // boundaries; the result shares the buffers.
    const bool whole = [&] {
        const std::size_t first = pieceAt(from);
        const std::size_t last = pieceAt(from + length - 1);
        return m_offsets[first] == from && m_offsets[last + 1] == from + length;
    }();
    TextDocument cut = *this;
    if (!whole) {
        cut.splitAt(from + length);
        cut.splitAt(from);
    }
    const std::size_t first = cut.pieceAt(from);
    // A range that reaches the end takes every piece from `first` on, since pieceAt would give the
    // last piece rather than one past it.
    const std::size_t end =
        from + length >= cut.size() ? cut.m_pieces.size() : cut.pieceAt(from + length);
    part.m_pieces.assign(cut.m_pieces.begin() + std::ptrdiff_t(first),
                         cut.m_pieces.begin() + std::ptrdiff_t(end));
    part.recount(0);
    return part;
}

TextDocument TextDocument::replaceRaw(std::size_t from, std::size_t length,
                                      const TextDocument &inserted)
{
    from = std::min(from, size());
    length = std::min(length, size() - from);
    TextDocument taken = slice(from, length);
    const std::size_t first = splitAt(from);
    // This split changes only pieces from `first` on, and the piece starting at `from` keeps its
    // index, so `first` stays valid.
    const std::size_t end = splitAt(from + length);
    m_pieces.erase(m_pieces.begin() + std::ptrdiff_t(first),
                   m_pieces.begin() + std::ptrdiff_t(end));
    m_pieces.insert(m_pieces.begin() + std::ptrdiff_t(first), inserted.m_pieces.begin(),
                    inserted.m_pieces.end());
    recount(first);
    return taken;
}

TextDocument TextDocument::replace(std::size_t from, std::size_t length,
                                   const TextDocument &inserted)
{
    // A copy of the table: `inserted` may be this very document.
    const TextDocument incoming = inserted;
    TextDocument taken = replaceRaw(from, length, incoming);
    healJunction(from + incoming.size());
    healJunction(from);
    return taken;
}

void TextDocument::healJunction(std::size_t offset)
{
    // Bytes that are not UTF-8 on either side of a new junction may now form one character
    // across it; that character moves into a piece of its own, so that every piece boundary
    // stays where a character starts.
    if (offset == 0 || offset >= size())
        return;
    const std::size_t start = characterStart(offset);
    if (start == offset)
        return;
    const std::size_t from = start;
    // Four bytes hold the longest character. Its own bytes go back as a one-character buffer, so
    // the text and its size stay the same while the boundaries move to the character's edges.
    const std::string around = bytes(from, std::min<std::size_t>(4, size() - from));
    const std::size_t length = utf8::characterLength(around.data(), around.size());
    replaceRaw(from, length, fromUtf8(std::string_view(around.data(), length)));
}

// Non-null only when the one piece covers its whole buffer. Indexes built for all of that buffer's
// bytes, such as its long lines, then describe exactly this text.
const TextBuffer *TextDocument::soleBuffer() const
{
    if (m_pieces.size() != 1)
        return nullptr;
    const Piece &piece = m_pieces.front();
    return piece.start == 0 && piece.length == piece.buffer->size() ? piece.buffer.get() : nullptr;
}

TextBufferPtr TextDocument::soleBufferShared() const
{
    return soleBuffer() ? m_pieces.front().buffer : nullptr;
}

// Compares contents, not sharing, with sizes checked before the bytes.
bool TextDocument::operator==(const TextDocument &other) const
{
    return size() == other.size() && utf8() == other.utf8();
}

} // namespace olvenar

namespace olvenar {

// True only when both tables hold the same pieces in order, with the same buffer, start and
// length. Equal bytes in different buffers do not count, and two empty documents do.
bool TextDocument::sharesBytesWith(const TextDocument &other) const
{
    return std::equal(m_pieces.begin(), m_pieces.end(), other.m_pieces.begin(),
                      other.m_pieces.end(), [](const Piece &a, const Piece &b) {
                          return a.buffer == b.buffer && a.start == b.start && a.length == b.length;
                      });
}

} // namespace olvenar
