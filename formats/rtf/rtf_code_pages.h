#pragma once

#include <QString>
#include <string_view>
#include <vector>

struct UConverter;

// The code pages of RTF's "\'hh" bytes: a document names one ("\ansicpgN"), and each font may
// name its own through a character set ("\fcharsetN") or directly ("\cpgN"). Windows code page
// numbers throughout.

namespace olvenar::rtf {

inline constexpr int kWesternCodePage = 1252;

// The code page a font's character set stands for; 0 when the set names none of its own (the
// "default" set, or one this reader does not know), so that the document's code page applies.
int codePageOfCharset(int charset);

// Decodes byte runs with ICU's converters, one per code page, opened once per document.
// A code page ICU cannot read is read as Western (1252); bytes that mean nothing in their
// code page, and a double-byte character cut short, become U+FFFD.
class CodePageDecoder
{
public:
    CodePageDecoder() = default;
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder &) = delete;
    CodePageDecoder &operator=(const CodePageDecoder &) = delete;

    void decode(int codePage, std::string_view bytes, QString &out);

private:
    UConverter *converterFor(int codePage);

    struct Opened
    {
        int codePage;
        UConverter *converter; // may be shared with other code pages; closed once
    };
    std::vector<Opened> m_opened;
    std::vector<UConverter *> m_owned;
    std::vector<char16_t> m_buffer;
};

} // namespace olvenar::rtf
