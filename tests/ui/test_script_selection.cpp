// The picked script as its own feature, with a host of the test's own: what its tag lines fill
// in, and parameters that it leaves behind once the command is no longer its command.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/fake_host.h"
#include "ui/panes/panes_controller.h"
#include "ui/script/script_selection.h"
#include "ui/window/command_script.h"

namespace {

using olvenar_test::FakeHost;

class ScriptSelectionTest : public ::testing::Test
{
protected:
    QString write(const char *name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(QString::fromUtf8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    const MainWindowControls &ui() const { return host.controls(); }
    QAction *clearParameters() const
    {
        for (QAction *item : host.actionsIn(MenuSection::FileParameters))
            if (item->objectName() == QLatin1String("ClearParameters"))
                return item;
        return nullptr;
    }
    bool tinted(int field) const { return ui().parameters[field]->property("leftover").toBool(); }

    QTemporaryDir folder;
    FakeHost host;
    PanesController panes{host, host.store()};
    CommandScript commandScript;
    ScriptSelection selection{host, panes, commandScript};
};

TEST_F(ScriptSelectionTest, ParametersLeftByTheScriptStandOutOnceTheCommandIsAnother)
{
    const QString script = write("cut.pl", "#FUNC 列を切り出す\r\n#PDEF=foo\r\n#PDEF=3\r\n");
    QSignalSpy leftover(&selection, &ScriptSelection::leftoverParametersChanged);
    selection.select(script);
    EXPECT_EQ(ui().command->text(), QStringLiteral(" perl ") + script);
    EXPECT_EQ(ui().function->text(), QStringLiteral(" 列を切り出す"));
    EXPECT_FALSE(tinted(0));
    EXPECT_EQ(commandScript.scriptOf(ui().command->text()), script);

    // An option added keeps the command the script's.
    ui().command->setText(QStringLiteral(" perl ") + script + QStringLiteral(" -n"));
    EXPECT_FALSE(tinted(0));
    EXPECT_EQ(ui().function->text(), QStringLiteral(" 列を切り出す"));

    // A command typed by hand: the script's parameters would be passed to it.
    ui().command->setText(QStringLiteral("sort -rn"));
    EXPECT_TRUE(tinted(0) && tinted(1));
    EXPECT_FALSE(tinted(2)) << "an empty field passes nothing";
    ASSERT_FALSE(leftover.isEmpty());
    EXPECT_EQ(leftover.last().first().toStringList(),
              (QStringList{QStringLiteral("foo"), QStringLiteral("3")}));
    EXPECT_TRUE(ui().function->text().isEmpty()) << "the label no longer speaks for the command";
    EXPECT_TRUE(ui().parameters[0]->toolTip().contains(QStringLiteral("前のスクリプトの引数")));
    EXPECT_TRUE(ui().parameters[0]->toolTip().contains(QStringLiteral("省略したいときは/を入力")));

    // A parameter the user types anew is the user's own.
    ui().parameters[1]->setText(QStringLiteral("4"));
    EXPECT_FALSE(tinted(1));
    EXPECT_EQ(leftover.last().first().toStringList(), QStringList{QStringLiteral("foo")});

    // Back to the script's command: nothing is left over, and the label speaks again.
    ui().command->setText(QStringLiteral(" perl ") + script);
    EXPECT_FALSE(tinted(0));
    EXPECT_EQ(ui().function->text(), QStringLiteral(" 列を切り出す"));
    EXPECT_TRUE(leftover.last().first().toStringList().isEmpty());

    // One action empties all three fields.
    ui().command->setText(QStringLiteral("sort"));
    QAction *clear = clearParameters();
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->text(), QStringLiteral("引数を消去"));
    clear->trigger();
    for (QLineEdit *field : ui().parameters)
        EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(tinted(0));
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(ScriptSelectionTest, ACaptionTooLongForItsLabelShowsWholeInASmallerFont)
{
    const QFont before = ui().parameterCaptions[0]->font();
    const QString script = write("wide.pl", "#PARM 並べ替えに使う列の番号と向き 短い\r\n");
    selection.select(script);
    QLabel *wide = ui().parameterCaptions[0];
    const QString caption = QStringLiteral("並べ替えに使う列の番号と向き");
    EXPECT_EQ(wide->text(), caption);
    EXPECT_LT(wide->font().pointSizeF(), before.pointSizeF());
    EXPECT_LE(QFontMetricsF(wide->font()).horizontalAdvance(caption), wide->contentsRect().width());
    EXPECT_EQ(wide->toolTip(), caption);
    EXPECT_EQ(wide->geometry().size(), QSize(141, 15)) << "the rectangle stays the layout's";
    EXPECT_EQ(ui().parameterCaptions[1]->font().pointSizeF(), before.pointSizeF());
}

} // namespace
