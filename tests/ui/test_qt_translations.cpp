// Qt's own texts in the user's language: the buttons of message boxes and the Open dialog come
// out in Japanese under a Japanese locale, in Qt's English elsewhere, and the window's own
// captions stay as they are either way.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

#include "support/rerun_in_child.h"
#include "support/run_window.h"
#include "ui/main_window/main_window.h"
#include "ui/program/qt_translations.h"

namespace {

// Takes the translator away again at the end of a test.
struct Installed
{
    explicit Installed(QTranslator *translator)
        : translator(translator)
    {
    }
    ~Installed()
    {
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
    QTranslator *translator;
};

QString cancelButtonText()
{
    QMessageBox box(QMessageBox::NoIcon, QString(), QStringLiteral("text"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    return box.button(QMessageBox::Cancel)->text();
}

QString openDialogAcceptText()
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    return buttons ? buttons->button(QDialogButtonBox::Open)->text() : QString();
}

void expectJapaneseQtTexts()
{
    EXPECT_EQ(cancelButtonText(), QStringLiteral("キャンセル"));
    EXPECT_EQ(openDialogAcceptText(), QStringLiteral("開く(&O)"));
}

TEST(QtTranslations, JapaneseComesFromWhereQtKeepsItsTranslations)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    ASSERT_TRUE(QFile::exists(folder + QStringLiteral("/qtbase_ja.qm")))
        << "Qt's Japanese translation is missing in " << folder.toStdString()
        << " (package qt6-translations-l10n)";
    const Installed japanese(installQtTranslations(QLocale(QLocale::Japanese, QLocale::Japan)));
    ASSERT_NE(japanese.translator, nullptr);
    expectJapaneseQtTexts();
}

TEST(QtTranslations, TheWindowsOwnCaptionsStayAsTheyAre)
{
    const Installed japanese(installQtTranslations(QLocale(QLocale::Japanese, QLocale::Japan)));
    olvenar_test::RunWindow run;
    EXPECT_EQ(run.window->controls().clear->text(), QStringLiteral("Clear"));
    EXPECT_EQ(run.window->controls().run->text(), QStringLiteral("実行"));
    EXPECT_EQ(run.window->windowTitle(), QStringLiteral("Olvenar Ver1.0 By K.Ostrade(Quendrell)"));
}

TEST(QtTranslations, EnglishStaysEnglish)
{
    const Installed english(
        installQtTranslations(QLocale(QLocale::English, QLocale::UnitedStates)));
    EXPECT_EQ(cancelButtonText(), QStringLiteral("Cancel"));
}

// The locale comes from the environment the program starts in, as a desktop session sets it.
TEST(QtTranslations, FollowTheUsersLocale)
{
    if (!olvenar_test::inChild()) {
        olvenar_test::ChildSetup japanese;
        japanese.what = "a process under a Japanese locale";
        japanese.environment = {{"LANG", "ja_JP.UTF-8"},
                                {"LC_ALL", "ja_JP.UTF-8"},
                                {"LC_MESSAGES", "ja_JP.UTF-8"},
                                {"LANGUAGE", "ja"}};
        olvenar_test::rerunInChild(japanese);
        return;
    }
    ASSERT_EQ(QLocale().language(), QLocale::Japanese);
    const Installed users(installQtTranslations());
    ASSERT_NE(users.translator, nullptr);
    expectJapaneseQtTexts();
}

} // namespace
