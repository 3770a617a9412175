// "ファイル" → "結果を保存…" in the real window: what lands on the disk in each encoding and
// line end, the question before a file is replaced, and a full disk or a read-only folder,
// which leave a file that was there as it was and say so.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "support/message_boxes.h"
#include "support/rerun_in_child.h"
#include "support/run_window.h"
#include "support/test_folders.h"
#include "ui/main_window/main_window.h"
#include "ui/run/status_line.h"
#include "ui/text_view/input_area.h"
#include "ui/text_view/text_view.h"

namespace {

class SaveResultTest : public ::testing::Test
{
protected:
    // Each test builds its own window, so enabled states and chosen encodings from one test cannot
    // carry over into the next.
    void SetUp() override { w = std::make_unique<olvenar_test::RunWindow>(); }
    void TearDown() override
    {
        // The window goes before the leftover message boxes are collected, so boxes raised while
        // it closes are collected too.
        w.reset();
        olvenar_test::takeMessageBoxes();
    }

    // Looked up by object name on every call; any test that needs the action depends on that name
    // staying "SaveResult".
    QAction *saveAction() const
    {
        return w->window->findChild<QAction *>(QStringLiteral("SaveResult"));
    }
    QString target(const char *name) const
    {
        return QDir(folder.path()).filePath(QString::fromUtf8(name));
    }

    // Opens the dialog from the menu; null when it did not open.
    QFileDialog *openDialog()
    {
        saveAction()->trigger();
        // Null when no file dialog with this name is a child of the window after the trigger.
        return w->window->findChild<QFileDialog *>(QStringLiteral("SaveResultDialog"));
    }
    // Fills the dialog as the user does and confirms it; empty choices keep the defaults.
    void confirm(QFileDialog *dialog, const QString &path, const char *encoding = nullptr,
                 const char *lineEnds = nullptr)
    {
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(path);
        if (encoding) {
            auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("SaveEncoding"));
            // findText returns -1 for a name the combo does not list, and index -1 leaves the
            // combo with no choice; the assertion below turns a misspelt encoding into a failure.
            combo->setCurrentIndex(combo->findText(QString::fromUtf8(encoding)));
            ASSERT_GE(combo->currentIndex(), 0) << encoding;
        }
        if (lineEnds) {
            auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("SaveLineEnds"));
            // Unlike the encoding, an unknown line-end name is not caught here.
            combo->setCurrentIndex(combo->findText(QString::fromUtf8(lineEnds)));
        }
        static_cast<QDialog *>(dialog)->accept(); // as the Save button does
    }
    bool waitForSaveEnd()
    {
        // A save counts as finished once the action is enabled again, so callers must not check
        // the file before this returns true.
        return olvenar_test::waitUntil([&] { return saveAction()->isEnabled(); });
    }
    QStringList folderEntries() const
    {
        // Hidden files are listed too, so a temporary file left beside the target shows up when
        // the list is compared.
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir folder;
    std::unique_ptr<olvenar_test::RunWindow> w;
};

TEST_F(SaveResultTest, TheFileHoldsTheChosenEncodingAndLineEnds)
{
    // All cases save this same text, each to a file of its own name, so no replace question
    // interrupts the loop.
    w->result->resetText(QStringLiteral("日本～①\nb\n"));
    struct Case
    {
        const char *name;
        const char *encoding; // as the dialog lists it; null for the default
        const char *lineEnds;
        QByteArray bytes;
    };
    // The UTF-16 bytes are given with an explicit length of 16 because they hold NUL bytes, which
    // would end a plain C string early.
    const Case cases[] = {
        {"default.txt", nullptr, nullptr,
         QByteArray("\xE6\x97\xA5\xE6\x9C\xAC\xEF\xBD\x9E\xE2\x91\xA0\nb\n")},
        {"sjis.txt", "Shift-JIS", "CR LF", QByteArray("\x93\xFA\x96\x7B\x81\x60\x87\x40\r\nb\r\n")},
        {"utf16.txt", "UTF-16LE (BOM付き)", "LF",
         QByteArray("\xFF\xFE\xE5\x65\x2C\x67\x5E\xFF\x60\x24\n\0b\0\n\0", 16)},
    };
    for (const Case &c : cases) {
        confirm(openDialog(), target(c.name), c.encoding, c.lineEnds);
        ASSERT_TRUE(waitForSaveEnd());
        // The bytes are compared as spaced hex, so a failure prints the two byte runs side by
        // side.
        EXPECT_EQ(olvenar_test::fileBytes(target(c.name)).toHex(' ').toStdString(),
                  c.bytes.toHex(' ').toStdString())
            << c.name;
        EXPECT_TRUE(w->status->message().contains(QStringLiteral("結果を保存しました")));
    }
    // None of the three saves may raise a message box.
    EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty());
}

TEST_F(SaveResultTest, TheDialogOffersTheEncodingOfTheRunThatMadeTheResult)
{
    // The encoding and line ends chosen for the run are set before the run, and the dialog must
    // start on them.
    w->window->findChild<QAction *>(QStringLiteral("EncodingEucJp"))->trigger();
    w->window->findChild<QAction *>(QStringLiteral("LineEndsCrLf"))->trigger();
    w->input->resetText(QStringLiteral("東京\n"));
    ASSERT_TRUE(w->runToEnd("cat"));
    QFileDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QComboBox *>(QStringLiteral("SaveEncoding"))->currentText(),
              QStringLiteral("EUC-JP"));
    EXPECT_EQ(dialog->findChild<QComboBox *>(QStringLiteral("SaveLineEnds"))->currentText(),
              QStringLiteral("CR LF"));
    // No choices are passed here, so the file is written in the preselected EUC-JP and CR LF.
    confirm(dialog, target("tokyo.txt"));
    ASSERT_TRUE(waitForSaveEnd());
    EXPECT_EQ(olvenar_test::fileBytes(target("tokyo.txt")), QByteArray("\xC5\xEC\xB5\xFE\r\n"));
}

TEST_F(SaveResultTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysSoAndWhole)
{
    const QString path = target("kept.txt");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old text\n");
    }
    w->result->resetText(QStringLiteral("new text\n"));
    // The same file is used twice: the first pass cancels the question, the second replaces the
    // file.
    for (const bool replace : {false, true}) {
        confirm(openDialog(), path);
        auto *box = w->window->findChild<QMessageBox *>(QStringLiteral("ReplaceConfirmation"));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->text().contains(QDir::toNativeSeparators(path)));
        if (replace)
            QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("Replace")),
                              Qt::LeftButton);
        else
            box->button(QMessageBox::Cancel)->click();
        ASSERT_TRUE(waitForSaveEnd());
        // This pause gives a cancelled save time to touch the file if it wrongly went on.
        QTest::qWait(50);
        EXPECT_EQ(olvenar_test::fileBytes(path),
                  replace ? QByteArray("new text\n") : QByteArray("old text\n"));
    }
    // Nothing is left beside it: the temporary file became the file.
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("kept.txt")});
}

TEST_F(SaveResultTest, AFullDiskLeavesTheOldFileAndSaysSo)
{
    constexpr long kLimit = 1 << 20;
    // Only the rerun child goes past this point; the parent process returns without checking
    // anything.
    if (!olvenar_test::inChild()) {
        olvenar_test::rerunInChild(olvenar_test::withFileSizeLimit(kLimit));
        return;
    }
    const QString path = target("kept.txt");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old text\n");
    }
    // 2 × 1048576 'x' plus a newline is 2097153 characters, and each is one byte in Shift-JIS, so
    // the file would need twice the size limit.
    w->result->resetText(QString(2 * kLimit, QLatin1Char('x')) + QLatin1Char('\n'));
    confirm(openDialog(), path, "Shift-JIS");
    auto *box = w->window->findChild<QMessageBox *>(QStringLiteral("ReplaceConfirmation"));
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("Replace")), Qt::LeftButton);
    ASSERT_TRUE(waitForSaveEnd());
    ASSERT_TRUE(olvenar_test::waitUntil(
        [&] { return w->window->findChild<QMessageBox *>(QStringLiteral("FailureMessage")); }));
    // The message must carry the system's EFBIG text and the note that the original file is
    // unchanged.
    EXPECT_TRUE(olvenar_test::oneMessageSaying(
        QStringLiteral("結果を保存できませんでした。"),
        {QString::fromLocal8Bit(strerror(EFBIG)), QStringLiteral("元のファイルは変更されていません")}));
    EXPECT_EQ(olvenar_test::fileBytes(path), QByteArray("old text\n"));
    // The failed write leaves no temporary file behind.
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("kept.txt")});
}

TEST_F(SaveResultTest, AReadOnlyFolderIsSaid)
{
    // When needsUnprivilegedChild() holds, the test reruns as the user asUnprivilegedUser() gives,
    // and this process checks nothing.
    if (olvenar_test::needsUnprivilegedChild()) {
        olvenar_test::rerunInChild(olvenar_test::asUnprivilegedUser());
        return;
    }
    const QString path = target("new.txt");
    // With only read and execute for the owner, the folder can be listed but no entry can be
    // created in it.
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
    w->result->resetText(QStringLiteral("text\n"));
    confirm(openDialog(), path);
    ASSERT_TRUE(waitForSaveEnd());
    ASSERT_TRUE(olvenar_test::waitUntil(
        [&] { return w->window->findChild<QMessageBox *>(QStringLiteral("FailureMessage")); }));
    EXPECT_TRUE(olvenar_test::oneMessageSaying(QStringLiteral("結果を保存できませんでした。"),
                                               {QDir::toNativeSeparators(path)}));
    EXPECT_FALSE(QFile::exists(path));
    // Owner write is given back so the temporary folder is writable again for its removal at the
    // end of the test.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(SaveResultTest, WhatTheEncodingCannotHoldIsAskedAboutFirst)
{
    // The emoji is the first character of the second line, and Shift-JIS has no code for it.
    w->result->resetText(QStringLiteral("a\n😀b\n"));
    const QString path = target("sjis.txt");
    confirm(openDialog(), path, "Shift-JIS");
    ASSERT_TRUE(olvenar_test::waitUntil(
        [&] { return w->window->findChild<QMessageBox *>(QStringLiteral("UnencodableMessage")); }));
    auto *box = w->window->findChild<QMessageBox *>(QStringLiteral("UnencodableMessage"));
    EXPECT_TRUE(box->text().contains(QStringLiteral("2 行目 1 文字目")));
    // Nothing is written while the question is still open.
    EXPECT_FALSE(QFile::exists(path));
    QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("SaveReplacing")),
                      Qt::LeftButton);
    // The file appears only after the user chooses to save with replacement characters.
    ASSERT_TRUE(olvenar_test::waitUntil([&] { return QFile::exists(path); }));
    ASSERT_TRUE(waitForSaveEnd());
    // The literal is split because "\xACb" would read the b as a further hex digit of the escape.
    EXPECT_EQ(olvenar_test::fileBytes(path), QByteArray("a\n\x81\xAC"
                                                        "b\n"));
}

TEST_F(SaveResultTest, TheEntryWaitsForAResultAndCtrlSOpensIt)
{
    // Before any run there is no result to save, so the entry starts disabled.
    EXPECT_FALSE(saveAction()->isEnabled());
    w->input->resetText(QStringLiteral("x\n"));
    ASSERT_TRUE(w->runToEnd("cat"));
    EXPECT_TRUE(saveAction()->isEnabled());
    // Ctrl+S is sent to the window itself, not to any one control, and must open the same dialog
    // as the menu entry.
    QTest::keyClick(w->window.get(), Qt::Key_S, Qt::ControlModifier);
    auto *dialog = w->window->findChild<QFileDialog *>(QStringLiteral("SaveResultDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    dialog->reject();
    // Clearing the result disables the entry again.
    w->click(w->controls().clear); // Clear
    EXPECT_FALSE(saveAction()->isEnabled());
}

} // namespace
