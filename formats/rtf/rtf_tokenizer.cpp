#include "formats/rtf/rtf_tokenizer.h"

#include <algorithm>
#include <limits>

namespace olvenar::rtf {

namespace {

// The longest control word the format defines has 32 letters, its parameter 10 digits.
constexpr qsizetype kLongestWord = 32;
constexpr int kLongestParameter = 10;

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Line ends carry nothing in RTF (a paragraph is "\par"); NUL bytes are never text.
bool isIgnoredByte(char c)
{
    return c == '\r' || c == '\n' || c == '\0';
}

} // namespace

Tokenizer::Tokenizer(QByteArrayView input)
    : m_input(input)
{
}

Token Tokenizer::next()
{
    while (m_pos < m_input.size()) {
        const char c = m_input[m_pos];
        if (c == '{' || c == '}') {
            ++m_pos;
            Token token;
            token.kind = c == '{' ? TokenKind::GroupOpen : TokenKind::GroupClose;
            return token;
        }
        if (c == '\\')
            return readControl();
        if (isIgnoredByte(c)) {
            ++m_pos;
            continue;
        }
        return readText();
    }
    return Token{};
}

Token Tokenizer::readText()
{
    const qsizetype start = m_pos;
    while (m_pos < m_input.size()) {
        const char c = m_input[m_pos];
        if (c == '\\' || c == '{' || c == '}' || isIgnoredByte(c))
            break;
        ++m_pos;
    }
    Token token;
    token.kind = TokenKind::Text;
    token.data = m_input.sliced(start, m_pos - start);
    return token;
}

Token Tokenizer::readControl()
{
    ++m_pos; // the backslash
    if (m_pos >= m_input.size())
        return Token{};
    const char c = m_input[m_pos];
    if (isLetter(c))
        return readControlWord();

    ++m_pos;
    Token token;
    if (c == '\'') {
        int value = 0;
        int digits = 0;
        while (digits < 2 && m_pos < m_input.size() && hexValue(m_input[m_pos]) >= 0) {
            value = value * 16 + hexValue(m_input[m_pos]);
            ++m_pos;
            ++digits;
        }
        // A single digit is no byte; the escape is passed over rather than guessed at.
        if (digits == 2) {
            token.kind = TokenKind::HexByte;
            token.byte = static_cast<unsigned char>(value);
            return token;
        }
    }
    token.kind = TokenKind::ControlSymbol;
    token.symbol = (c == '\r' || c == '\n') ? '\n' : c;
    return token;
}

Token Tokenizer::readControlWord()
{
    Token token;
    token.kind = TokenKind::ControlWord;

    const qsizetype start = m_pos;
    while (m_pos < m_input.size() && isLetter(m_input[m_pos]))
        ++m_pos;
    // A longer run of letters is no word at all: it is passed over whole, so that it cannot
    // turn into text or be read again in pieces.
    if (m_pos - start <= kLongestWord)
        token.word = std::string_view(m_input.data() + start, size_t(m_pos - start));

    bool negative = false;
    if (m_pos + 1 < m_input.size() && m_input[m_pos] == '-' && isDigit(m_input[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    int64_t value = 0;
    int digits = 0;
    while (m_pos < m_input.size() && isDigit(m_input[m_pos])) {
        // Digits past the longest parameter are passed over; the value is clamped below.
        if (digits < kLongestParameter)
            value = value * 10 + (m_input[m_pos] - '0');
        ++digits;
        ++m_pos;
    }
    if (digits > 0) {
        token.hasParameter = true;
        if (negative)
            value = -value;
        value = std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                    std::numeric_limits<int32_t>::max());
        token.parameter = static_cast<int32_t>(value);
    }
    if (m_pos < m_input.size() && m_input[m_pos] == ' ')
        ++m_pos; // the space that ends a control word belongs to it

    // "\binN" is followed by N raw bytes that may hold anything, braces and backslashes too.
    if (token.word == "bin") {
        const qsizetype wanted = token.hasParameter ? std::max<int32_t>(token.parameter, 0) : 0;
        const qsizetype length = std::min(wanted, m_input.size() - m_pos);
        token.kind = TokenKind::Binary;
        token.data = m_input.sliced(m_pos, length);
        m_pos += length;
    }
    return token;
}

} // namespace olvenar::rtf
