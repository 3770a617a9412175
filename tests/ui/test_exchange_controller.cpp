// How runs exchange their text, as its own feature with a host of the test's own: the corner
// of the status area always says what the next run will use.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <gtest/gtest.h>

#include "support/fake_host.h"
#include "ui/exchange/exchange_controller.h"
#include "ui/widgets/elided_label.h"
#include "ui/window/command_script.h"

namespace {

using olvenar_test::FakeHost;

class ExchangeControllerTest : public ::testing::Test
{
protected:
    QString shown()
    {
        return host.windowWidget()
            ->findChild<ElidedLabel *>(QStringLiteral("ExchangeState"))
            ->fullText();
    }
    void choose(const char *item)
    {
        for (QAction *entry : host.actionsIn(MenuSection::FileRunOptions))
            if (entry->menu())
                for (QAction *choice : entry->menu()->actions())
                    if (choice->objectName() == QLatin1String(item))
                        choice->trigger();
    }

    FakeHost host;
    CommandScript script;
    ExchangeController exchange{host, script};
};

TEST_F(ExchangeControllerTest, TheStatusAreaSaysTheEncodingOfTheNextRunAndWhyItIsThatOne)
{
    EXPECT_EQ(shown(), QStringLiteral("既定 (UTF-8) / LF"));

    // A Shift-JIS script in the command field: its runs go in Shift-JIS.
    const QString path = QStringLiteral("/scripts/sjis.pl");
    const QString command = QStringLiteral(" perl /scripts/sjis.pl");
    exchange.noteScript(path, QStringLiteral("Shift_JIS"));
    script.filledByPick(command, path);
    host.controls().command->setText(command);
    EXPECT_EQ(shown(), QStringLiteral("Shift-JIS / LF（スクリプトに合わせました）"));
    EXPECT_EQ(exchange.formatForRun(path).format.encoding, olvenar::ExchangeEncoding::ShiftJis);

    // A command typed by hand goes in the menu's choice.
    host.controls().command->setText(QStringLiteral("sort"));
    EXPECT_EQ(shown(), QStringLiteral("既定 (UTF-8) / LF"));

    // Picking in the menu while the script is in the field is the user's word for it.
    host.controls().command->setText(command);
    choose("EncodingEucJp");
    EXPECT_EQ(shown(), QStringLiteral("EUC-JP / LF"));
    EXPECT_FALSE(exchange.formatForRun(path).followsScript);

    choose("LineEndsCrLf");
    EXPECT_EQ(shown(), QStringLiteral("EUC-JP / CR LF"));
    // Remembered for the next start.
    ExchangeController next(host, script);
    EXPECT_EQ(next.chosen().encoding, olvenar::ExchangeEncoding::EucJp);
}

} // namespace
