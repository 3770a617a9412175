// What the user reads when a file cannot be loaded, the text editor cannot be opened or a
// folder pane cannot go where it was sent: the facts that the readers, the file loading, the
// editor launcher and the panes report, in the window's words.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

#include "platform/desktop/editor_launcher.h"
#include "platform/files/input_file.h"
#include "platform/files/text_file.h"
#include "ui/messages/failure_text.h"

// Defined at global scope, beside QString, so that googletest finds it when it prints a QString in
// a failed expectation: the value appears quoted and in UTF-8 rather than as raw bytes.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using olvenar::Failure;
using olvenar::FailureKind;
using olvenar::Operation;

// Each case pairs a Failure with the exact text failureText must return. Subjects and system
// messages holding "%1" or "%2" come out unchanged, and a Failure with no subject gets a text of
// its own (NotFound, NoDrive).
TEST(FailureText, EachFailureReadsAsTheWindowSaysIt)
{
    // An unnamed struct, so the cases need no type declared outside the test.
    const struct
    {
        // Shown by SCOPED_TRACE, so a failing case can be told apart from the others.
        const char *what;
        // Built with designated initializers; fields left unnamed keep their defaults, and those
        // defaults pick the wording (for example, Operation::Start selects the editor text).
        Failure failure;
        // The whole expected text, compared exactly, punctuation and spacing included.
        QString text;
    } cases[] = {
        {"a file that cannot be opened",
         {.kind = FailureKind::System,
          .subject = "/home/aiko/資料/入力.txt",
          .systemMessage = "No such file or directory"},
         "/home/aiko/資料/入力.txt: No such file or directory"},
        {"a file that cannot be read",
         {.kind = FailureKind::System,
          .subject = "/mnt/usb/data.txt",
          .systemMessage = "Input/output error",
          .operation = Operation::Read},
         "/mnt/usb/data.txt: Input/output error"},
        {"a file too large, its name holding a placeholder",
         {.kind = FailureKind::TooLarge,
          .subject = "/tmp/100%1 log.txt",
          .size = 536870913,
          .limit = 536870912},
         "/tmp/100%1 log.txt: "
         "ファイルが大きすぎて読み込めません (536870913 バイト、上限 536870912 バイト)。"
         "上限は、いま使えるメモリの半分です。"},
        {"a file cut short while read",
         {.kind = FailureKind::Shrank, .subject = "/tmp/log.txt", .size = 100, .limit = 4096},
         "/tmp/log.txt: 読み込みの途中でファイルが短くなりました (4096 バイトのはずが 100 "
         "バイト)。もう一度読み込んでください。"},
        {"a file holding NUL",
         {.kind = FailureKind::NotText, .subject = "/tmp/image.png", .character = U'\0'},
         "/tmp/image.png: テキストファイルではないため読み込めません (NUL 文字を含みます)"},
        {"a file holding another character no text holds",
         {.kind = FailureKind::NotText, .subject = "/tmp/a.bin", .character = U'\x1f'},
         "/tmp/a.bin: テキストファイルではないため読み込めません (U+001F 文字を含みます)"},
        {"a file that is not RTF",
         {.kind = FailureKind::NotRtf, .subject = "/tmp/memo.rtf"},
         "/tmp/memo.rtf: RTF 文書ではありません"},
        {"no file selected",
         {.kind = FailureKind::NothingSelected},
         "ファイルが選択されていません。編集するファイルを一覧から選んでください。"},
        {"no text editor",
         {.kind = FailureKind::NoProgram},
         "テキストエディターが見つかりません。"
         "テキストファイルを開く既定のアプリケーションを設定するか、"
         "テキストエディター（gedit、kate、mousepad など）をインストールしてください。"},
        {"an editor that cannot start",
         {.kind = FailureKind::System,
          .subject = "/usr/bin/ed %2",
          .systemMessage = "Permission denied %1",
          .operation = Operation::Start},
         "テキストエディター「/usr/bin/ed %2」を起動できませんでした: Permission denied %1"},
        {"a folder that is gone",
         {.kind = FailureKind::NotFound, .subject = "/data/日報"},
         "フォルダー「/data/日報」が見つかりません。削除されたか、取り外された可能性があります。"},
        {"no folder named", {.kind = FailureKind::NotFound}, "フォルダーが指定されていません。"},
        {"a file where a folder was expected",
         {.kind = FailureKind::NotAFolder, .subject = "/data/a.txt"},
         "「/data/a.txt」はフォルダーではありません。"},
        {"a folder the user may not open",
         {.kind = FailureKind::AccessDenied, .subject = "/root"},
         "フォルダー「/root」を開く権限がありません。"},
        {"a path on no drive",
         {.kind = FailureKind::NoDrive, .subject = "relative/path"},
         "「relative/path」を含むドライブが見つかりません。"},
        {"no drive named", {.kind = FailureKind::NoDrive}, "ドライブが見つかりません。"},
        {"a pipe",
         {.kind = FailureKind::NotAPlainFile,
          .subject = "/tmp/log.fifo",
          .special = olvenar::SpecialFile::Pipe},
         "/tmp/log.fifo: パイプ（FIFO）は読み込めません。通常のファイルではなく、終わりのない"
         "データや、書き込まれるまで待ち続けるデータを読むおそれがあるため、拒否しました。"},
        {"a device",
         {.kind = FailureKind::NotAPlainFile,
          .subject = "/dev/zero",
          .special = olvenar::SpecialFile::CharacterDevice},
         "/dev/zero: キャラクターデバイスは読み込めません。通常のファイルではなく、終わりのない"
         "データや、書き込まれるまで待ち続けるデータを読むおそれがあるため、拒否しました。"},
        {"memory refused",
         {.kind = FailureKind::OutOfMemory, .subject = "/tmp/big.txt", .size = 2147483648},
         "/tmp/big.txt: メモリが足りないため読み込めません (2147483648 バイト)。"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case is checked even after one fails, because EXPECT_EQ does not stop the loop.
        EXPECT_EQ(failureText(c.failure), c.text);
    }
}

// The platform's facts and the window's words together give the texts users have always read.
TEST(FailureText, RealFailuresReadAsBefore)
{
    // Removed with everything in it when the test ends, so the files made here never outlive it.
    QTemporaryDir dir;
    // Never created, so opening it must fail.
    const QString missing = dir.filePath(QStringLiteral("消えた.txt"));
    // This open fails on purpose. Its errorString is the platform's own wording for a missing
    // file, so the expected text holds whatever message and language the system gives, not a fixed
    // string.
    QFile unopened(missing);
    unopened.open(QIODevice::ReadOnly);
    EXPECT_EQ(failureText(loadTextFile(missing).failure()),
              missing + QStringLiteral(": ") + unopened.errorString());

    const QString binary = dir.filePath(QStringLiteral("image.bin"));
    QFile file(binary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length 16 is passed explicitly because the literal holds NUL bytes, where a plain
    // C-string constructor would stop. The count is the 8 signature bytes, then "\0\0\0\r" (4),
    // then "IHDR" (4).
    file.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    file.close();
    // A NUL byte among the contents makes readInputFile report NotText, which reads as "NUL
    // 文字を含みます".
    EXPECT_EQ(failureText(readInputFile(binary).failure()),
              binary + QStringLiteral(": テキストファイルではないため読み込めません "
                                      "(NUL 文字を含みます)"));
    // With a limit of 15 the 16-byte file is reported as too large (16 against 15), not as
    // not-text, so loadTextFile checks the size before the contents.
    EXPECT_EQ(failureText(loadTextFile(binary, 15).failure()),
              binary + QStringLiteral(": ファイルが大きすぎて読み込めません "
                                      "(16 バイト、上限 15 バイト)。"
                                      "上限は、いま使えるメモリの半分です。"));

    // An empty path gives NothingSelected, the text that asks the user to pick a file from the
    // list.
    EXPECT_EQ(failureText(openInTextEditor(QString()).failure()),
              QStringLiteral("ファイルが選択されていません。"
                             "編集するファイルを一覧から選んでください。"));
}

} // namespace
