#include "core/document/text_buffer.h"

#include "core/document/utf8.h"

#include <algorithm>
#include <new>
#include <bit>
#include <cstring>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace olvenar {

namespace {

// Blocks of the UTF-16 count: a position's count is its block's plus a scan of at most this.
constexpr std::size_t kBlockBytes = 16384;

// How much indexing reads before it tells that it has read past it.
constexpr std::size_t kReadPastStep = std::size_t(16) << 20;

// Below this a text is indexed on one thread: starting another costs more than it saves.
constexpr std::size_t kParallelFrom = std::size_t(8) << 20;

// Newline offsets as the buffer keeps them: 32 bits wherever the bytes allow, so that the
// index is never built in a wider form first and copied.
struct Newlines
{
    bool narrow = true;
    std::vector<std::uint32_t> offsets32;
    std::vector<std::uint64_t> offsets64;

    void reserve(std::size_t count)
    {
        // Pages of the reserve that no newline fills are never touched and cost no memory.
        if (narrow)
            offsets32.reserve(count);
        else
            offsets64.reserve(count);
    }
    void push(std::size_t offset)
    {
        if (narrow)
            offsets32.push_back(std::uint32_t(offset));
        else
            offsets64.push_back(offset);
    }
    std::size_t size() const { return narrow ? offsets32.size() : offsets64.size(); }
    std::size_t bytesPerOffset() const { return narrow ? 4 : 8; }
    std::size_t capacity() const { return narrow ? offsets32.capacity() : offsets64.capacity(); }
};

struct Scan
{
    Newlines newlines;
    std::size_t units = 0;
    bool nonAscii = false;
};

#if defined(__SSE2__)
// The sum of sixteen bytes that are each 0 or 1.
std::size_t byteSum(__m128i ones)
{
    const __m128i sums = _mm_sad_epu8(ones, _mm_setzero_si128());
    return std::size_t(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}
#endif

// The first byte in [from, to) that is not ASCII, or `to`: the check of well-formed UTF-8
// steps over the ASCII between characters sixteen bytes at a time.
std::size_t nextNonAscii(const char *data, std::size_t from, std::size_t to)
{
    std::size_t i = from;
#if defined(__SSE2__)
    for (; i + 16 <= to; i += 16) {
        const unsigned high = unsigned(
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i))));
        if (high != 0)
            return i + std::size_t(std::countr_zero(high));
    }
#endif
    while (i < to && static_cast<unsigned char>(data[i]) < 0x80)
        ++i;
    return i;
}

// Finds the '\n' in [from, to) and counts UTF-16 units as well-formed text reads. This is the
// one pass over every byte of a loaded text, so on x86 it takes sixteen bytes at a time.
void scanSegment(const char *data, std::size_t from, std::size_t to, Scan &scan)
{
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i continuationBelow = _mm_set1_epi8(char(0xC0)); // signed: 0x80..0xBF < 0xC0
    const __m128i fourByteFrom = _mm_set1_epi8(char(0xEF));      // signed: 0xF0..0xFF > 0xEF
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi8(1);
    for (; i + 16 <= to; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        const unsigned high = unsigned(_mm_movemask_epi8(v));
        for (unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, newline))); mask != 0;
             mask &= mask - 1)
            scan.newlines.push(i + std::size_t(std::countr_zero(mask)));
        if (high == 0) {
            scan.units += 16;
            continue;
        }
        scan.nonAscii = true;
        // Counted in the vector registers: a portable build has no popcount instruction, and
        // the library call costs more than the rest of the step.
        const __m128i continuation = _mm_and_si128(_mm_cmplt_epi8(v, continuationBelow), one);
        const __m128i fourByte = _mm_and_si128(
            _mm_and_si128(_mm_cmpgt_epi8(v, fourByteFrom), _mm_cmplt_epi8(v, zero)), one);
        scan.units += 16 - byteSum(continuation) + byteSum(fourByte);
    }
#endif
    for (; i < to; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        if (b == '\n')
            scan.newlines.push(i);
        if (b >= 0x80)
            scan.nonAscii = true;
        scan.units += (utf8::isContinuation(b) ? 0 : 1) + (b >= 0xF0 ? 1 : 0);
    }
}

// One part of the bytes, from a character start to the next part's.
struct Part
{
    std::size_t from = 0;
    std::size_t to = 0;
    Scan scan;
    bool wellFormed = true;
    std::vector<std::size_t> blockStarts; // blocks whose nominal start lies in the part
    std::vector<std::size_t> blockUnits;  // units from the part's start to each block start
    std::size_t budget = SIZE_MAX;        // bytes of newline offsets the part may hold
    bool overBudget = false;
};

void indexPart(const char *data, std::size_t size, Part &part,
               const TextBuffer::ReadPast &readPast)
{
    (void)size;
    for (std::size_t nominal = (part.from + kBlockBytes - 1) / kBlockBytes * kBlockBytes;
         nominal < part.to; nominal += kBlockBytes) {
        if (nominal > 0)
            part.blockStarts.push_back(nominal);
    }
    part.blockUnits.resize(part.blockStarts.size());
    // Scan between consecutive block starts, recording the count at each. Well-formed bytes
    // are checked a piece at a time, while the piece is in the cache.
    std::size_t position = part.from;
    std::size_t checkedTo = part.from;
    std::size_t toldTo = part.from;
    bool anyNonAscii = false;
    for (std::size_t b = 0; b <= part.blockStarts.size(); ++b) {
        const std::size_t end = b < part.blockStarts.size() ? part.blockStarts[b] : part.to;
        part.scan.nonAscii = false;
        scanSegment(data, position, end, part.scan);
        if (part.scan.nonAscii && part.wellFormed) {
            std::size_t i = std::max(checkedTo, position);
            while (i < end) {
                if (static_cast<unsigned char>(data[i]) < 0x80) {
                    i = nextNonAscii(data, i, end);
                    continue;
                }
                const std::size_t length = utf8::characterLength(data + i, part.to - i);
                if (length == 1) {
                    part.wellFormed = false;
                    break;
                }
                i += length;
            }
            checkedTo = i;
        } else {
            checkedTo = std::max(checkedTo, end);
        }
        anyNonAscii = anyNonAscii || part.scan.nonAscii;
        if (b < part.blockStarts.size()) {
            part.blockUnits[b] = part.scan.units;
            // A block starts at a character: continuation bytes count no unit, so stepping
            // over them leaves the count as it is. Done here, while the bytes are at hand;
            // bytes that are not UTF-8 place the starts again below.
            std::size_t &start = part.blockStarts[b];
            while (start < part.to && utf8::isContinuation(static_cast<unsigned char>(data[start])))
                ++start;
        }
        position = end;
        // Only the offsets held cost memory, not the room reserved for them; but where the
        // next block may fill that room, growing it holds them twice for a moment.
        const Newlines &found = part.scan.newlines;
        const bool mayGrow = found.size() + kBlockBytes > found.capacity();
        if (found.size() * found.bytesPerOffset() * (mayGrow ? 2 : 1) > part.budget) {
            part.overBudget = true;
            return;
        }
        if (readPast && (position - toldTo >= kReadPastStep || position == part.to)) {
            readPast(data + toldTo, position - toldTo);
            toldTo = position;
        }
    }
    part.scan.nonAscii = anyNonAscii;
    if (part.wellFormed)
        return;
    // Bytes that are not UTF-8 read sequence by sequence: count again from the part's start,
    // moving each block start to the next character start.
    std::size_t units = 0;
    std::size_t i = part.from;
    for (std::size_t b = 0; b <= part.blockStarts.size(); ++b) {
        const std::size_t end = b < part.blockStarts.size() ? part.blockStarts[b] : part.to;
        while (i < end) {
            const std::size_t length = utf8::characterLength(data + i, part.to - i);
            units += length == 4 ? 2 : 1;
            i += length;
        }
        if (b < part.blockStarts.size()) {
            part.blockStarts[b] = i;
            part.blockUnits[b] = units;
        }
    }
    part.scan.units = units;
}

// Where a part ends near `wanted`: just after a '\n' if one lies soon after it, else at a
// character start.
std::size_t partBoundary(const char *data, std::size_t size, std::size_t wanted)
{
    constexpr std::size_t kLookAhead = std::size_t(1) << 20;
    const std::size_t limit = std::min(size, wanted + kLookAhead);
    if (const void *hit = std::memchr(data + wanted, '\n', limit - wanted))
        return std::size_t(static_cast<const char *>(hit) - data) + 1;
    return utf8::characterStart(std::string_view(data, size), wanted);
}

} // namespace

std::shared_ptr<const TextBuffer> TextBuffer::make(const char *data, std::size_t size, Owner owner,
                                                   unsigned threads, const ReadPast &readPast,
                                                   std::size_t indexBudget)
{
    std::shared_ptr<TextBuffer> buffer(new TextBuffer);
    buffer->m_data = size == 0 ? "" : data;
    buffer->m_size = size;
    buffer->m_owner = std::move(owner);
    buffer->index(size >= kParallelFrom ? std::max(1u, threads) : 1u, readPast, indexBudget);
    return buffer;
}

std::shared_ptr<const TextBuffer> TextBuffer::copyOf(std::string_view bytes)
{
    auto copy = std::make_shared<std::string>(bytes);
    const char *data = copy->data();
    const std::size_t size = copy->size();
    return make(data, size, std::move(copy));
}

void TextBuffer::index(unsigned threads, const ReadPast &readPast, std::size_t indexBudget)
{
    const bool narrow = m_size <= UINT32_MAX;
    std::vector<Part> parts(threads);
    std::size_t from = 0;
    for (unsigned k = 0; k < threads; ++k) {
        parts[k].budget = indexBudget / threads;
        parts[k].from = from;
        parts[k].to = k + 1 == threads
                          ? m_size
                          : std::max(from, partBoundary(m_data, m_size, m_size / threads * (k + 1)));
        parts[k].scan.newlines.narrow = narrow;
        // Room for lines of 32 bytes on average, so that the list seldom moves as it grows;
        // the first part's list has room for the whole text's, as the others join it.
        parts[k].scan.newlines.reserve((k == 0 ? m_size : parts[k].to - parts[k].from) / 32 + 16);
        from = parts[k].to;
    }
    if (threads == 1) {
        indexPart(m_data, m_size, parts[0], readPast);
    } else {
        std::vector<std::thread> workers;
        for (unsigned k = 1; k < threads; ++k)
            workers.emplace_back(
                [this, &parts, &readPast, k] { indexPart(m_data, m_size, parts[k], readPast); });
        indexPart(m_data, m_size, parts[0], readPast);
        for (std::thread &worker : workers)
            worker.join();
    }

    std::size_t newlines = 0;
    std::size_t held = 0;
    for (const Part &part : parts) {
        if (part.overBudget)
            throw std::bad_alloc();
        newlines += part.scan.newlines.size();
        held += part.scan.newlines.size() * part.scan.newlines.bytesPerOffset();
    }
    // Joining the parts makes the first one's list larger where it has too little room.
    const std::size_t joined = newlines * parts[0].scan.newlines.bytesPerOffset();
    if (newlines > parts[0].scan.newlines.capacity() && held + joined > indexBudget)
        throw std::bad_alloc();
    // The first part's list becomes the index; the others' are added to it.
    m_newlines32 = std::move(parts[0].scan.newlines.offsets32);
    m_newlines64 = std::move(parts[0].scan.newlines.offsets64);
    if (narrow)
        m_newlines32.reserve(newlines);
    else
        m_newlines64.reserve(newlines);
    std::size_t units = 0;
    m_blocks.push_back({0, 0});
    for (Part &part : parts) {
        if (&part != &parts[0]) {
            const Newlines &found = part.scan.newlines;
            m_newlines32.insert(m_newlines32.end(), found.offsets32.begin(), found.offsets32.end());
            m_newlines64.insert(m_newlines64.end(), found.offsets64.begin(), found.offsets64.end());
        }
        part.scan.newlines = {};
        for (std::size_t b = 0; b < part.blockStarts.size(); ++b) {
            if (part.blockStarts[b] > m_blocks.back().start)
                m_blocks.push_back({part.blockStarts[b], units + part.blockUnits[b]});
        }
        units += part.scan.units;
        m_wellFormed = m_wellFormed && part.wellFormed;
    }
    m_units = units;

    // Line lengths from the newlines: the long lines for views that cut them, and the longest.
    std::size_t lineStart = 0;
    const auto noteLine = [&](std::size_t line, std::size_t end, bool endsInNewline) {
        std::size_t length = end - lineStart;
        // A line end of "\r\n" only shortens a line: one that could be neither listed nor the
        // longest needs no look at its bytes, which would touch the whole text once more.
        if (length <= kLongLineBytes && length <= m_longest.length)
            return;
        if (endsInNewline && length > 0 && m_data[end - 1] == '\r')
            --length;
        if (length > kLongLineBytes)
            m_longLines.push_back({line, length, 0});
        if (length > m_longest.length)
            m_longest = {line, length, 0};
    };
    for (std::size_t line = 0; line < newlines; ++line) {
        const std::size_t end = newlineAt(line);
        noteLine(line, end, true);
        lineStart = end + 1;
    }
    if (lineStart < m_size)
        noteLine(newlines, m_size, false);
}

std::size_t TextBuffer::newlineCount() const
{
    return m_newlines32.size() + m_newlines64.size();
}

std::size_t TextBuffer::newlinesBefore(std::size_t offset) const
{
    if (!m_newlines64.empty())
        return std::size_t(std::lower_bound(m_newlines64.begin(), m_newlines64.end(), offset) -
                           m_newlines64.begin());
    if (offset > UINT32_MAX)
        return m_newlines32.size();
    return std::size_t(std::lower_bound(m_newlines32.begin(), m_newlines32.end(),
                                        std::uint32_t(offset)) -
                       m_newlines32.begin());
}

std::size_t TextBuffer::newlineAt(std::size_t index) const
{
    return m_newlines64.empty() ? m_newlines32[index] : m_newlines64[index];
}

std::size_t TextBuffer::blockOf(std::size_t offset) const
{
    const auto after = std::upper_bound(m_blocks.begin(), m_blocks.end(), offset,
                                        [](std::size_t o, const Block &b) { return o < b.start; });
    return std::size_t(after - m_blocks.begin()) - 1;
}

bool TextBuffer::blockIsAscii(std::size_t block) const
{
    // Well-formed bytes read as one unit each only where every one of them is ASCII.
    if (!m_wellFormed)
        return false;
    const std::size_t end = block + 1 < m_blocks.size() ? m_blocks[block + 1].start : m_size;
    const std::size_t endUnits = block + 1 < m_blocks.size() ? m_blocks[block + 1].units : m_units;
    return end - m_blocks[block].start == endUnits - m_blocks[block].units;
}

std::size_t TextBuffer::unitsBefore(std::size_t offset) const
{
    if (offset >= m_size)
        return m_units;
    const std::size_t at = blockOf(offset);
    const Block &block = m_blocks[at];
    if (blockIsAscii(at))
        return block.units + (offset - block.start);
    const std::string_view between(m_data + block.start, offset - block.start);
    return block.units + (m_wellFormed ? utf8::utf16LengthOfWellFormed(between)
                                       : utf8::utf16Length(between));
}

std::size_t TextBuffer::offsetOfUnits(std::size_t units) const
{
    if (units >= m_units)
        return m_size;
    const auto after = std::upper_bound(m_blocks.begin(), m_blocks.end(), units,
                                        [](std::size_t u, const Block &b) { return u < b.units; });
    const Block &block = *(after - 1);
    if (blockIsAscii(std::size_t(after - m_blocks.begin()) - 1))
        return block.start + (units - block.units);
    return block.start + utf8::byteOffsetOfUnits(
                             std::string_view(m_data + block.start, m_size - block.start),
                             units - block.units);
}

} // namespace olvenar
