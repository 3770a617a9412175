#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/document/text_buffer.h"

namespace olvenar {

// A text as the text areas hold it: its UTF-8 bytes (see utf8.h for how they read), as a table
// of pieces of shared, unchanging buffers. Loading a file or a result makes one buffer; an
// edit splits pieces and adds a small buffer for what was typed, so that it costs time in the
// number of pieces, never in the size of the text. Copying a document copies its table only:
// a run takes a copy as it is at the click, Move up hands the result's copy to the input area,
// and an undo step keeps the piece it took out, all without copying a byte.
//
// Offsets are in bytes. Every offset given to or taken from a document is where a character
// starts (or the end), and the document keeps each piece boundary at such a place, so that the
// pieces read as the whole text does, also when its bytes are not UTF-8.
class TextDocument
{
public:
    TextDocument() = default;
    explicit TextDocument(TextBufferPtr buffer);
    static TextDocument fromUtf8(std::string_view bytes);
    static TextDocument fromUtf16(std::u16string_view text);

    std::size_t size() const { return m_offsets.empty() ? 0 : m_offsets.back(); }
    bool empty() const { return size() == 0; }
    std::size_t newlineCount() const { return m_lines.empty() ? 0 : m_lines.back(); }
    // How many UTF-16 units the whole text reads as.
    std::size_t units() const { return m_units.empty() ? 0 : m_units.back(); }

    // Where line `line` starts (line 0 at 0, line n after the n-th '\n'); `line` is at most
    // newlineCount().
    std::size_t lineStart(std::size_t line) const;
    // The line that holds `offset`: how many '\n' come before it.
    std::size_t lineOf(std::size_t offset) const;
    // The first '\n' at or after `from`, or size() when there is none.
    std::size_t nextNewline(std::size_t from) const;

    unsigned char byteAt(std::size_t offset) const;
    // [from, from + length) as bytes, and as UTF-16.
    std::string bytes(std::size_t from, std::size_t length) const;
    std::u16string utf16(std::size_t from, std::size_t length) const;
    std::string utf8() const { return bytes(0, size()); }
    // Calls `visit(std::string_view)` for the bytes of [from, from + length), a piece at a time.
    template <typename Visit>
    void forEachSpan(std::size_t from, std::size_t length, Visit &&visit) const;

    // UTF-16 units that [0, offset) reads as, and back: the offset after `units` units (a
    // character of two units is not split).
    std::size_t unitsBefore(std::size_t offset) const;
    std::size_t offsetOfUnits(std::size_t units) const;
    // The start of the character that holds `offset`.
    std::size_t characterStart(std::size_t offset) const;

    // [from, from + length) as a document of its own, sharing the bytes.
    TextDocument slice(std::size_t from, std::size_t length) const;
    // Puts `inserted` in place of [from, from + length) and returns what was there: replacing
    // it back with the returned document undoes the edit exactly.
    TextDocument replace(std::size_t from, std::size_t length, const TextDocument &inserted);

    // The buffer that this document is, whole and alone; null after any edit.
    const TextBuffer *soleBuffer() const;
    TextBufferPtr soleBufferShared() const;
    std::size_t pieceCount() const { return m_pieces.size(); }
    // Calls `visit(const TextBufferPtr &buffer, std::size_t start, std::size_t length)` for
    // each piece in order: which bytes of which buffer the document is made of.
    template <typename Visit> void forEachPiece(Visit &&visit) const
    {
        for (const Piece &piece : m_pieces)
            visit(piece.buffer, piece.start, piece.length);
    }

    bool operator==(const TextDocument &other) const;
    // The same pieces of the same buffers: the very bytes, not a copy of them.
    bool sharesBytesWith(const TextDocument &other) const;

private:
    struct Piece
    {
        TextBufferPtr buffer;
        std::size_t start = 0;
        std::size_t length = 0;
        std::size_t newlines = 0;
        std::size_t units = 0;
    };
    static Piece makePiece(TextBufferPtr buffer, std::size_t start, std::size_t length);
    std::size_t pieceAt(std::size_t offset) const; // the piece holding it; the last at the end
    // How many newlines or UTF-16 units come before `offset`: the count before its piece
    // (`before`) plus what the buffer counts inside the piece up to it.
    std::size_t countBefore(std::size_t offset, const std::vector<std::size_t> &before,
                            std::size_t (TextBuffer::*inBuffer)(std::size_t) const) const;
    // Splits so that a piece starts at `offset`; returns that piece's index.
    std::size_t splitAt(std::size_t offset);
    void recount(std::size_t fromPiece);
    TextDocument replaceRaw(std::size_t from, std::size_t length, const TextDocument &inserted);
    void healJunction(std::size_t offset);

    std::vector<Piece> m_pieces;
    // Before each piece and at the end: bytes, newlines and UTF-16 units.
    std::vector<std::size_t> m_offsets;
    std::vector<std::size_t> m_lines;
    std::vector<std::size_t> m_units;
};

template <typename Visit>
void TextDocument::forEachSpan(std::size_t from, std::size_t length, Visit &&visit) const
{
    if (length == 0)
        return;
    for (std::size_t i = pieceAt(from); i < m_pieces.size() && length > 0; ++i) {
        const Piece &piece = m_pieces[i];
        const std::size_t inPiece = from - m_offsets[i];
        const std::size_t take = std::min(length, piece.length - inPiece);
        visit(std::string_view(piece.buffer->data() + piece.start + inPiece, take));
        from += take;
        length -= take;
    }
}

} // namespace olvenar
