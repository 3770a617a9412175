#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace olvenar {

// How the exchange files hold text: the encoding that "tmp1.txt" is written in and
// "tmp2.txt" is read in, and the line ends. The same choice describes a saved result.

enum class ExchangeEncoding : std::int32_t {
    PlatformDefault = 0, // UTF-8 on POSIX, the ANSI code page on Windows
    Utf8 = 1,
    ShiftJis = 2, // as Windows code page 932 writes it, NEC and IBM rows included
    EucJp = 3,
    Utf16LeBom = 4, // little-endian, starting with a byte-order mark
};

enum class LineEnds : std::int32_t {
    Lf = 0,   // lines as the areas hold them
    CrLf = 1, // every LF that has no CR before it gets one; CR LF reads back as LF
};

struct ExchangeFormat
{
    ExchangeEncoding encoding = ExchangeEncoding::PlatformDefault;
    LineEnds lineEnds = PlatformLineEnds();
    bool operator==(const ExchangeFormat &) const = default;

    static constexpr LineEnds PlatformLineEnds()
    {
#ifdef _WIN32
        return LineEnds::CrLf;
#else
        return LineEnds::Lf;
#endif
    }
};

inline constexpr ExchangeEncoding kAllExchangeEncodings[] = {
    ExchangeEncoding::PlatformDefault, ExchangeEncoding::Utf8, ExchangeEncoding::ShiftJis,
    ExchangeEncoding::EucJp, ExchangeEncoding::Utf16LeBom};

// The encoding's name as menus and the status line show it ("Shift-JIS").
std::string_view ExchangeEncodingName(ExchangeEncoding encoding);

// A stored number as an encoding or line end; nothing for a number that names none.
std::optional<ExchangeEncoding> ExchangeEncodingOf(std::int32_t number);
std::optional<LineEnds> LineEndsOf(std::int32_t number);

// The encoding that a script's own bytes were read as, when its runs should exchange text in
// it too: Shift_JIS and EUC-JP; nothing for UTF-8, ASCII and anything else.
std::optional<ExchangeEncoding> ScriptExchangeEncoding(std::string_view decodedAs);

// The format of one run's exchange files: the menu's choice, or the script's own encoding for
// a script written in one (ScriptExchangeEncoding), with the menu's line ends, until the user
// picks in the menu while that script is in the command field (`scriptFollowsMenu`).
struct ExchangeChoice
{
    ExchangeFormat format;
    bool followsScript = false; // the encoding is the script's, not the menu's
};
ExchangeChoice ExchangeFormatForRun(const ExchangeFormat &chosen,
                                    std::optional<ExchangeEncoding> scriptEncoding,
                                    bool scriptFollowsMenu);

} // namespace olvenar
