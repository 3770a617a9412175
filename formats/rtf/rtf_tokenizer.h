#pragma once

#include <QByteArrayView>
#include <cstdint>
#include <string_view>

// The RTF document cut into its pieces: braces, control words with their parameters, control
// symbols, "\'hh" bytes, runs of literal text and "\binN" data. Every piece is read once, in a
// single pass: the time is linear in the input whatever it holds.

namespace olvenar::rtf {

enum class TokenKind {
    End,
    GroupOpen,
    GroupClose,
    ControlWord,
    ControlSymbol,
    HexByte,
    Text,
    Binary,
};

struct Token
{
    TokenKind kind = TokenKind::End;
    // ControlWord: its letters; empty for a word longer than any the format defines, which
    // then matches nothing.
    std::string_view word;
    bool hasParameter = false;
    int32_t parameter = 0;  // clamped to the signed 32-bit range
    char symbol = 0;        // ControlSymbol: the character after the backslash; '\n' for a
                            // backslash before a line end
    unsigned char byte = 0; // HexByte
    QByteArrayView data;    // Text: the literal bytes; Binary: the raw bytes of "\binN"
};

class Tokenizer
{
public:
    explicit Tokenizer(QByteArrayView input);
    Token next();

private:
    Token readControl();
    Token readControlWord();
    Token readText();

    QByteArrayView m_input;
    qsizetype m_pos = 0;
};

} // namespace olvenar::rtf
