#pragma once

#include <string_view>

// What the reader does with each control word it knows. Every other word is formatting or a
// feature the plain text does not show, and is passed over.

namespace olvenar::rtf {

enum class WordAction {
    Character, // puts `character` into the text
    LineEnd,   // ends a paragraph or a line
    Break,     // a page, column or section break: ends the line unless it has ended
    CellEnd,
    SkipDestination, // a group whose content is not text the user reads
    FontTable,
    Font,                 // \fN: the current font, or in the font table the font being defined
    FontCharset,          // \fcharsetN
    FontCodePage,         // \cpgN
    DefaultFont,          // \deffN
    DocumentCodePage,     // \ansicpgN
    DocumentCharacterSet, // \ansi, \mac, \pc, \pca: `value` is their code page
    Unicode,              // \uN
    FallbackLength,       // \ucN
    Plain,                // \plain: character formatting back to the document's default
    Hidden,               // \v, \v0
};

struct WordMeaning
{
    WordAction action;
    int value = 0; // Character: the character; DocumentCharacterSet: the code page
};

// nullptr for a word the reader does not know.
const WordMeaning *lookUpControlWord(std::string_view word);

} // namespace olvenar::rtf
