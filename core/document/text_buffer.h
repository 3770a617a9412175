#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace olvenar {

// A line longer than TextBuffer::kLongLineBytes, which the views cut into rows of at most that
// many bytes.
struct LongLine
{
    std::size_t line = 0;   // the line's number in the text, from 0
    std::size_t length = 0; // its bytes without "\n" or "\r\n"
    // How many rows the long lines before it add to one row per line (RowIndex); 0 where no
    // rows are counted.
    std::size_t rowsBefore = 0;
    bool operator==(const LongLine &) const = default;
};

// Bytes of a text that never change once made, read as UTF-8 (see utf8.h), with an index of
// where its lines end and of how many UTF-16 units it reads as up to any point. Made once
// for a loaded file, a command's result or a pasted text, and shared by every document and
// snapshot that shows any of it: a text is never copied to be shown, run or undone.
//
// Safe to read from any thread.
class TextBuffer
{
public:
    // Something that keeps the bytes alive (an allocation, a Qt byte array...).
    using Owner = std::shared_ptr<const void>;

    // Lines whose bytes (without their line end) are longer than this are listed, for the
    // views that cut them into rows.
    static constexpr std::size_t kLongLineBytes = 4096;

    // Told, from the indexing threads, of stretches of a few megabytes that indexing has read
    // and will not read again: bytes mapped from a file can give their pages back as it goes,
    // so that indexing never holds the whole text in memory at once.
    using ReadPast = std::function<void(const char *data, std::size_t bytes)>;

    // Indexes `size` bytes at `data`, kept alive by `owner`. With `threads` above 1, parts of
    // the bytes are indexed side by side. The index may take at most `indexBudget` bytes of
    // memory: a text of very short lines needs far more than its usual twentieth of the
    // bytes, and is then given up as soon as it passes the budget, with std::bad_alloc.
    static std::shared_ptr<const TextBuffer> make(const char *data, std::size_t size, Owner owner,
                                                  unsigned threads = 1,
                                                  const ReadPast &readPast = {},
                                                  std::size_t indexBudget = SIZE_MAX);
    static std::shared_ptr<const TextBuffer> copyOf(std::string_view bytes);

    const char *data() const { return m_data; }
    std::size_t size() const { return m_size; }
    std::string_view bytes() const { return {m_data, m_size}; }
    bool isWellFormed() const { return m_wellFormed; }

    std::size_t newlineCount() const;
    // How many '\n' lie in [0, offset).
    std::size_t newlinesBefore(std::size_t offset) const;
    // Where the `index`-th '\n' (from 0) lies.
    std::size_t newlineAt(std::size_t index) const;

    // UTF-16 units that [0, offset) reads as; `offset` is where a character starts.
    std::size_t unitsBefore(std::size_t offset) const;
    std::size_t units() const { return m_units; }
    // The offset after `units` UTF-16 units (see utf8::byteOffsetOfUnits).
    std::size_t offsetOfUnits(std::size_t units) const;

    // In the order of the lines; rowsBefore is left 0 (see RowIndex).
    const std::vector<LongLine> &longLines() const { return m_longLines; }
    // The longest line's number and length, as for LongLine; {0, 0} without bytes.
    LongLine longestLine() const { return m_longest; }

    TextBuffer(const TextBuffer &) = delete;
    TextBuffer &operator=(const TextBuffer &) = delete;

private:
    TextBuffer() = default;
    void index(unsigned threads, const ReadPast &readPast, std::size_t indexBudget);

    struct Block
    {
        std::size_t start; // first character start at or after the block's nominal start
        std::size_t units; // UTF-16 units before `start`
    };
    std::size_t blockOf(std::size_t offset) const;
    // Whether a block holds ASCII only, so that its offsets and units are counted alike and
    // need no scan: most texts are largely ASCII, and asking for every row's offsets (as
    // assistive technology does) would otherwise scan a block each time.
    bool blockIsAscii(std::size_t block) const;

    const char *m_data = nullptr;
    std::size_t m_size = 0;
    Owner m_owner;
    bool m_wellFormed = true;
    std::size_t m_units = 0;
    // Newline offsets: 32 bits where the bytes allow, as they nearly always do.
    std::vector<std::uint32_t> m_newlines32;
    std::vector<std::uint64_t> m_newlines64;
    std::vector<Block> m_blocks;
    std::vector<LongLine> m_longLines;
    LongLine m_longest;
};

using TextBufferPtr = std::shared_ptr<const TextBuffer>;

} // namespace olvenar
