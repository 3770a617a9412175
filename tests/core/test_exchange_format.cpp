// Which encoding a run exchanges its text in: the menu's choice, or the encoding a script is
// written in until the user picks in the menu for that script.
#include <gtest/gtest.h>
#include <optional>

#include "core/text/exchange_format.h"

namespace {

using olvenar::ExchangeEncoding;
using olvenar::ExchangeFormat;
using olvenar::ExchangeFormatForRun;
using olvenar::LineEnds;

TEST(ExchangeFormatForRun, AScriptOfItsOwnEncodingLeadsUntilTheMenuSpeaksForIt)
{
    const ExchangeFormat chosen{ExchangeEncoding::Utf8, LineEnds::CrLf};
    struct Case
    {
        std::optional<ExchangeEncoding> script;
        bool followsMenu;
        ExchangeEncoding encoding;
        bool followsScript;
    };
    const Case cases[] = {
        {std::nullopt, false, ExchangeEncoding::Utf8, false}, // a command typed by hand
        {ExchangeEncoding::ShiftJis, false, ExchangeEncoding::ShiftJis, true},
        {ExchangeEncoding::EucJp, false, ExchangeEncoding::EucJp, true},
        {ExchangeEncoding::ShiftJis, true, ExchangeEncoding::Utf8, false}, // the user picked
    };
    for (const Case &c : cases) {
        const auto run = ExchangeFormatForRun(chosen, c.script, c.followsMenu);
        EXPECT_EQ(run.format.encoding, c.encoding);
        EXPECT_EQ(run.followsScript, c.followsScript);
        EXPECT_EQ(run.format.lineEnds, LineEnds::CrLf) << "the line ends are always the menu's";
    }
    EXPECT_EQ(olvenar::ScriptExchangeEncoding("Shift_JIS"), ExchangeEncoding::ShiftJis);
    EXPECT_EQ(olvenar::ScriptExchangeEncoding("UTF-8"), std::nullopt);
}

} // namespace
