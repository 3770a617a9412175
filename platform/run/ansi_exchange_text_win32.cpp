/*
 * Converts text for the Windows exchange files: encoding puts a CR before each LF that lacks one,
 * then narrows to the ANSI code page; decoding widens and drops the CR of each CR LF pair.
 */
#include "platform/run/ansi_exchange_text_win32.h"

#include "platform/system/ansi_text_win32.h"

std::string encodeAnsiExchangeText(std::wstring_view text, bool *allHeld)
{
    std::wstring withCrLf;
    withCrLf.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r'))
            withCrLf += L'\r';
        withCrLf += text[i];
    }
    return ansiFromWide(withCrLf, allHeld);
}

std::wstring decodeAnsiExchangeText(std::string_view bytes)
{
    const std::wstring wide = wideFromAnsi(bytes);
    std::wstring text;
    text.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        // The CR is skipped and the LF kept; a CR at the very end stays.
        if (wide[i] == L'\r' && i + 1 < wide.size() && wide[i + 1] == L'\n')
            continue;
        text += wide[i];
    }
    return text;
}
