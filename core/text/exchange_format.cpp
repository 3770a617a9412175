/*
 * Converts between the exchange-format enums and stored numbers, names them for display, and works
 * out one run's format from the menu's choice and the script's encoding.
 */
#include "core/text/exchange_format.h"

namespace olvenar {

std::string_view ExchangeEncodingName(ExchangeEncoding encoding)
{
    switch (encoding) {
    case ExchangeEncoding::PlatformDefault:
#ifdef _WIN32
        return "既定 (ANSI)";
#else
        return "既定 (UTF-8)";
#endif
    case ExchangeEncoding::Utf8:
        return "UTF-8";
    case ExchangeEncoding::ShiftJis:
        return "Shift-JIS";
    case ExchangeEncoding::EucJp:
        return "EUC-JP";
    case ExchangeEncoding::Utf16LeBom:
        return "UTF-16LE (BOM付き)";
    }
    // Reached only by a value outside the listed enumerators, such as one cast from 7, which then
    // has no name.
    return "";
}

std::optional<ExchangeEncoding> ExchangeEncodingOf(std::int32_t number)
{
    // Checking against the listed encodings keeps a number such as 5 or -1 from becoming an enum
    // value that names nothing.
    for (const ExchangeEncoding encoding : kAllExchangeEncodings)
        if (static_cast<std::int32_t>(encoding) == number)
            return encoding;
    return std::nullopt;
}

std::optional<LineEnds> LineEndsOf(std::int32_t number)
{
    if (number == static_cast<std::int32_t>(LineEnds::Lf))
        return LineEnds::Lf;
    if (number == static_cast<std::int32_t>(LineEnds::CrLf))
        return LineEnds::CrLf;
    return std::nullopt;
}

std::optional<ExchangeEncoding> ScriptExchangeEncoding(std::string_view decodedAs)
{
    if (decodedAs == "Shift_JIS")
        return ExchangeEncoding::ShiftJis;
    if (decodedAs == "EUC-JP")
        return ExchangeEncoding::EucJp;
    return std::nullopt;
}

ExchangeChoice ExchangeFormatForRun(const ExchangeFormat &chosen,
                                    std::optional<ExchangeEncoding> scriptEncoding,
                                    bool scriptFollowsMenu)
{
    ExchangeChoice choice{chosen, false};
    // Example: the menu has UTF-8 with CRLF and the script was decoded as Shift_JIS. The run uses
    // Shift-JIS with CRLF and sets followsScript. Once the user picks in the menu, UTF-8 applies
    // again.
    if (scriptEncoding && !scriptFollowsMenu) {
        choice.format.encoding = *scriptEncoding;
        choice.followsScript = true;
    }
    return choice;
}

} // namespace olvenar
