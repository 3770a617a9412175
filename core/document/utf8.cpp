/*
 * Converts between a document's UTF-8 bytes and UTF-16, counts the UTF-16 units a text reads as,
 * maps a unit count back to a byte offset, tests whether bytes are well formed, and finds where a
 * character starts. Each forward pass skips eight ASCII bytes at a time and otherwise asks
 * characterLength how many bytes the character at hand takes. A length of 1 on a non-ASCII byte
 * means no well-formed sequence starts there: decoding writes one U+FFFD for that byte and
 * counting gives it one unit.
 */
#include "core/document/utf8.h"

#include <cstdint>
#include <cstring>

namespace olvenar::utf8 {

namespace {

inline unsigned char byteAt(const char *data, std::size_t i)
{
    return static_cast<unsigned char>(data[i]);
}

// Eight bytes at once that are all ASCII: the common case in every pass over a text.
inline bool eightAscii(const char *data)
{
    std::uint64_t word;
    // memcpy reads the eight bytes without any alignment need; the mask keeps the top bit of each
    // byte, and a byte is ASCII only when that bit is clear.
    std::memcpy(&word, data, sizeof word);
    return (word & 0x8080808080808080ULL) == 0;
}

// The code point of a well-formed sequence of `length` bytes.
char32_t codePoint(const char *data, std::size_t length)
{
    const unsigned char lead = byteAt(data, 0);
    // The lead keeps 5, 4 or 3 payload bits and each continuation byte 6. For example, E3 81 82
    // gives 3<<12 | 1<<6 | 2 = U+3042.
    switch (length) {
    case 2:
        return char32_t(lead & 0x1F) << 6 | (byteAt(data, 1) & 0x3F);
    case 3:
        return char32_t(lead & 0x0F) << 12 | char32_t(byteAt(data, 1) & 0x3F) << 6 |
               (byteAt(data, 2) & 0x3F);
    case 4:
        return char32_t(lead & 0x07) << 18 | char32_t(byteAt(data, 1) & 0x3F) << 12 |
               char32_t(byteAt(data, 2) & 0x3F) << 6 | (byteAt(data, 3) & 0x3F);
    default:
        return lead;
    }
}

constexpr char16_t kReplacement = 0xFFFD;

} // namespace

char16_t *decodeInto(std::string_view bytes, char16_t *out)
{
    const char *data = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        if (i + 8 <= n && eightAscii(data + i)) {
            for (std::size_t k = 0; k < 8; ++k)
                *out++ = char16_t(byteAt(data, i + k));
            i += 8;
            continue;
        }
        const unsigned char lead = byteAt(data, i);
        if (lead < 0x80) {
            *out++ = char16_t(lead);
            ++i;
            continue;
        }
        // Reached only for a lead of 0x80 or more, so a length of 1 here is a malformed byte.
        const std::size_t length = characterLength(data + i, n - i);
        if (length == 1) {
            *out++ = kReplacement;
        } else {
            const char32_t c = codePoint(data + i, length);
            // Above the BMP, the character is written as a surrogate pair. For example, U+1F600
            // less 0x10000 is 0xF600: 0xF600>>10 = 0x3D gives D83D, and 0xF600&0x3FF = 0x200 gives
            // DE00.
            if (c >= 0x10000) {
                *out++ = char16_t(0xD800 + ((c - 0x10000) >> 10));
                *out++ = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                *out++ = char16_t(c);
            }
        }
        i += length;
    }
    return out;
}

void appendUtf16(std::string_view bytes, std::u16string &out)
{
    const std::size_t before = out.size();
    // No character yields more units than it has bytes (four bytes give two units), so
    // bytes.size() is enough room. The string is then cut back to what was written.
    out.resize(before + bytes.size());
    char16_t *end = decodeInto(bytes, out.data() + before);
    out.resize(std::size_t(end - out.data()));
}

std::size_t utf16Length(std::string_view bytes)
{
    const char *data = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t units = 0;
    std::size_t i = 0;
    while (i < n) {
        if (i + 8 <= n && eightAscii(data + i)) {
            units += 8;
            i += 8;
            continue;
        }
        const std::size_t length = characterLength(data + i, n - i);
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units;
}

std::size_t utf16LengthOfWellFormed(std::string_view bytes)
{
    // Every byte but a continuation byte starts a character, and a four-byte one takes two
    // units. Additive over any split of the bytes, so blocks can be counted on their own.
    const char *data = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t units = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        if (eightAscii(data + i)) {
            units += 8;
            continue;
        }
        for (std::size_t k = 0; k < 8; ++k) {
            const unsigned char b = byteAt(data, i + k);
            // A lead of F0 or above begins a four-byte character and counts a second unit. For
            // example, F0 9F 98 80 counts 1+1+0+0+0 = 2.
            units += (isContinuation(b) ? 0 : 1) + (b >= 0xF0 ? 1 : 0);
        }
    }
    for (; i < n; ++i) {
        const unsigned char b = byteAt(data, i);
        units += (isContinuation(b) ? 0 : 1) + (b >= 0xF0 ? 1 : 0);
    }
    return units;
}

std::size_t byteOffsetOfUnits(std::string_view bytes, std::size_t units)
{
    const char *data = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n && units > 0) {
        // units >= 8 keeps the ASCII skip from passing the target.
        if (units >= 8 && i + 8 <= n && eightAscii(data + i)) {
            units -= 8;
            i += 8;
            continue;
        }
        const std::size_t length = characterLength(data + i, n - i);
        const std::size_t width = length == 4 ? 2 : 1;
        // A four-byte character needs two units. With one unit left, the scan stops at its start
        // instead of splitting the pair.
        if (width > units)
            break;
        units -= width;
        i += length;
    }
    return i;
}

bool isWellFormed(std::string_view bytes)
{
    const char *data = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        if (i + 8 <= n && eightAscii(data + i)) {
            i += 8;
            continue;
        }
        if (byteAt(data, i) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = characterLength(data + i, n - i);
        if (length == 1)
            return false;
        i += length;
    }
    return true;
}

void appendUtf8(std::u16string_view text, std::string &out)
{
    // At least one byte per unit, so this is a lower bound on what is appended.
    out.reserve(out.size() + text.size());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        char32_t c = text[i];
        if (c < 0x80) {
            out.push_back(char(c));
            continue;
        }
        // A high surrogate followed by a low one is combined. For example, D83D DE00 gives 0x10000
        // + (0x3D<<10) + 0x200 = U+1F600. A lone or reversed surrogate becomes U+FFFD.
        if (c >= 0xD800 && c <= 0xDFFF) {
            const bool pair = c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 &&
                              text[i + 1] <= 0xDFFF;
            if (pair) {
                c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                ++i;
            } else {
                c = kReplacement;
            }
        }
        if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        }
        // Every multi-byte form ends with this last continuation byte, which holds the low six
        // bits.
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

std::size_t characterStart(std::string_view bytes, std::size_t offset)
{
    // A byte that is no continuation byte always starts a character; a continuation byte may
    // belong to a sequence led at most three bytes before it.
    if (offset >= bytes.size() || !isContinuation(static_cast<unsigned char>(bytes[offset])))
        return offset;
    const std::size_t earliest = offset >= 3 ? offset - 3 : 0;
    for (std::size_t start = offset; start > earliest;) {
        --start;
        if (isContinuation(static_cast<unsigned char>(bytes[start])))
            continue;
        const std::size_t length = characterLength(bytes.data() + start, bytes.size() - start);
        // If the sequence led at `start` reaches past `offset`, then `offset` lies inside it. For
        // example, with E3 81 82 and offset 2: 0 + 3 > 2 gives 0. Otherwise `offset` is a stray
        // continuation byte that stands as its own character.
        return start + length > offset ? start : offset;
    }
    // No lead byte was found within three bytes, so the continuation byte counts as a character of
    // its own.
    return offset;
}

} // namespace olvenar::utf8
