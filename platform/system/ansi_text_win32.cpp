/*
 * Converts between UTF-16 and byte strings in UTF-8 or the ANSI code page. Each conversion asks
 * the system for the length with a null buffer, then fills a string of that size. Empty input
 * returns early, because the system functions refuse a length of zero.
 */
#include "platform/system/ansi_text_win32.h"

#include <windows.h>

namespace {

std::wstring toWide(UINT codePage, std::string_view bytes)
{
    if (bytes.empty())
        return {};
    const int length = MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), wide.data(), length);
    return wide;
}

} // namespace

std::wstring wideFromUtf8(std::string_view utf8)
{
    return toWide(CP_UTF8, utf8);
}

std::string utf8FromWide(std::wstring_view wide)
{
    if (wide.empty())
        return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(std::size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), length, nullptr,
                        nullptr);
    return utf8;
}

std::wstring wideFromAnsi(std::string_view ansi)
{
    return toWide(CP_ACP, ansi);
}

std::string ansiFromWide(std::wstring_view wide, bool *allHeld)
{
    if (allHeld)
        *allHeld = true;
    if (wide.empty())
        return {};
    // UTF-7 and UTF-8 refuse these flags; a system whose ANSI code page is UTF-8 holds every
    // character anyway.
    const bool utf8 = GetACP() == CP_UTF8;
    // Without WC_NO_BEST_FIT_CHARS, a missing character could become a look-alike; with it, such a
    // character becomes the "?" fallback and is counted.
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char *fallback = utf8 ? nullptr : "?";
    BOOL usedFallback = FALSE;
    // For UTF-8 a null is passed and `usedFallback` stays FALSE, so `allHeld` stays true.
    BOOL *used = utf8 ? nullptr : &usedFallback;
    const int length = WideCharToMultiByte(CP_ACP, flags, wide.data(), int(wide.size()), nullptr,
                                           0, fallback, used);
    std::string ansi(std::size_t(length), '\0');
    WideCharToMultiByte(CP_ACP, flags, wide.data(), int(wide.size()), ansi.data(), length,
                        fallback, used);
    if (allHeld)
        *allHeld = !usedFallback;
    return ansi;
}
