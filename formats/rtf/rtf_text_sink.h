#pragma once

#include <QString>
#include <string>

#include "formats/rtf/rtf_code_pages.h"

// Where the visible text of an RTF document collects. Bytes in a code page are held back
// until something else comes, so that a double-byte character split over "\'hh" escapes, or
// over an escape and a literal byte, is decoded whole; "\uN" halves of a surrogate pair are
// joined, and a half without its partner becomes U+FFFD, so the text is always valid.

namespace olvenar::rtf {

class TextSink
{
public:
    void addByte(char byte, int codePage);
    void addBytes(std::string_view bytes, int codePage);
    // One UTF-16 unit of "\uN"; may be half of a surrogate pair.
    void addUnit(char16_t unit);
    void addCharacter(char16_t character);
    // A line end right after a table cell (the end of its row) takes the place of the
    // cell's tab.
    void addLineEnd();
    // A page, column or section break: ends the line unless one has just ended.
    void addBreak();
    void addCellEnd();

    QString take();

private:
    void flushBytes();
    void flushPendingHalf();
    void settle(); // everything held back goes out before new text

    QString m_text;
    CodePageDecoder m_decoder;
    std::string m_bytes;
    int m_bytesCodePage = 0;
    char16_t m_highHalf = 0;
    bool m_endsWithCell = false;
};

} // namespace olvenar::rtf
