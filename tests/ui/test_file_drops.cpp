// Things dragged onto the real window from outside, as a file manager or another program
// drops them, through synthetic drag and drop events: a text goes in where it is dropped, a
// file is loaded into the input area as a click on it would load it, a script dropped on the
// script pane is picked as a click on it would pick it; and what cannot be opened is said,
// with nothing lost.
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "support/window_parts.h"
#include "support/message_boxes.h"
#include "ui/script/script_selection.h"
#include "ui/folder_pane/folder_pane.h"
#include "ui/main_window/main_window.h"
#include "ui/text_view/input_area.h"
#include "ui/text_view/text_view.h"

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

std::unique_ptr<QMimeData> textData(const QString &text)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    return data;
}

// Files as a file manager offers them: their URLs, and their paths as text besides.
std::unique_ptr<QMimeData> fileData(const QList<QUrl> &urls)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    QStringList paths;
    for (const QUrl &url : urls)
        paths << (url.isLocalFile() ? url.toLocalFile() : url.toString());
    data->setText(paths.join(QLatin1Char('\n')));
    return data;
}

struct DragOutcome
{
    bool enterAccepted = false;
    bool dropAccepted = false;
};

// Drags `data` over `target` to `at` and lets go, as the window system delivers it.
DragOutcome dragAndDrop(QWidget *target, QPoint at, const QMimeData &data)
{
    DragOutcome outcome;
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    outcome.enterAccepted = enter.isAccepted();
    if (!outcome.enterAccepted)
        return outcome;
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    outcome.dropAccepted = drop.isAccepted();
    QApplication::processEvents();
    return outcome;
}

class FileDropTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<MainWindow>(home.path(),
                                              home.filePath(QStringLiteral("settings.sqlite3")));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        input = window->controls().input;
        input->resetText(QStringLiteral("first row\nsecond row\n"));
    }
    void TearDown() override
    {
        window.reset();
        olvenar_test::takeMessageBoxes();
    }

    QString file(const char *name) const { return files.filePath(QString::fromUtf8(name)); }
    QUrl url(const char *name) const { return QUrl::fromLocalFile(file(name)); }

    // The point over the input area's text where row `row` begins.
    QPoint rowStart(int row) const
    {
        const int height = input->fontMetrics().lineSpacing();
        return {1, row * height + height / 2};
    }

    DragOutcome dropOnInput(const QMimeData &data)
    {
        return dragAndDrop(input->viewport(), rowStart(1), data);
    }

    QTemporaryDir home;
    QTemporaryDir files;
    std::unique_ptr<MainWindow> window;
    InputArea *input = nullptr;
};

TEST_F(FileDropTest, ATextGoesInWhereItIsDroppedAsOneStep)
{
    const DragOutcome outcome = dropOnInput(*textData(QStringLiteral("dropped\r\nline ")));
    EXPECT_TRUE(outcome.enterAccepted);
    EXPECT_TRUE(outcome.dropAccepted);
    // One kind of line end, as a paste keeps.
    EXPECT_EQ(input->text(), QStringLiteral("first row\ndropped\nline second row\n"));
    input->undo();
    EXPECT_EQ(input->text(), QStringLiteral("first row\nsecond row\n"));
    EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty());
}

TEST_F(FileDropTest, TheResultAreaTakesNothing)
{
    TextView *result = window->controls().result;
    result->resetText(QStringLiteral("result\n"));
    writeFile(file("a.txt"), "a\n");
    for (const auto &data : {textData(QStringLiteral("x")), fileData({url("a.txt")})}) {
        const DragOutcome outcome = dragAndDrop(result->viewport(), {1, 1}, *data);
        EXPECT_FALSE(outcome.enterAccepted);
    }
    EXPECT_EQ(result->text(), QStringLiteral("result\n"));
    EXPECT_EQ(input->text(), QStringLiteral("first row\nsecond row\n"));
}

TEST_F(FileDropTest, AFileIsLoadedAsAClickLoadsItAndUndoBringsTheTextBack)
{
    // Not UTF-8: the file's encoding is found as for a click. Its path, which a file manager
    // adds as text, is not typed in.
    writeFile(file("latin.txt"), "caf\xe9 cr\xe8me\n");
    const DragOutcome outcome = dropOnInput(*fileData({url("latin.txt")}));
    EXPECT_TRUE(outcome.dropAccepted);
    EXPECT_EQ(input->text(), QStringLiteral("café crème\n"));
    input->undo();
    EXPECT_EQ(input->text(), QStringLiteral("first row\nsecond row\n"));
    EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty());
}

TEST_F(FileDropTest, AnRtfDocumentShowsItsText)
{
    writeFile(file("letter.rtf"), "{\\rtf1\\ansi\\deff0 Dear {\\b reader}\\par}");
    dropOnInput(*fileData({url("letter.rtf")}));
    EXPECT_TRUE(input->text().startsWith(QStringLiteral("Dear reader")))
        << input->text().toStdString();
}

// What is dropped and cannot be opened: the message names it, and the input area keeps its
// text (or shows the one file that could be opened).
struct Refused
{
    const char *what;
    std::function<QList<QUrl>(const QTemporaryDir &)> urls;
    const char *inputAfter;
    std::vector<const char *> said;
};

class RefusedDropTest : public FileDropTest, public ::testing::WithParamInterface<Refused>
{
};

void PrintTo(const Refused &r, std::ostream *out)
{
    *out << r.what;
}

const char *const kBefore = "first row\nsecond row\n";

QUrl local(const QTemporaryDir &dir, const char *name)
{
    return QUrl::fromLocalFile(dir.filePath(QString::fromUtf8(name)));
}

const Refused kRefused[] = {
    {"several files: the first is opened, the others named",
     [](const QTemporaryDir &d) {
         return QList<QUrl>{local(d, "one.txt"), local(d, "two.txt"), local(d, "three.txt")};
     },
     "one\n",
     {"一度に開けるファイルは一つです", "two.txt", "three.txt"}},
    {"a URL that is not a local file",
     [](const QTemporaryDir &) {
         return QList<QUrl>{QUrl(QStringLiteral("https://example.com/notes.txt"))};
     },
     kBefore,
     {"このコンピューター上のファイルではない", "https://example.com/notes.txt"}},
    {"a folder",
     [](const QTemporaryDir &d) { return QList<QUrl>{QUrl::fromLocalFile(d.path())}; },
     kBefore,
     {"フォルダーは開けません"}},
    {"a file larger than half of the memory",
     [](const QTemporaryDir &d) { return QList<QUrl>{local(d, "huge.txt")}; },
     kBefore,
     {"huge.txt", "ファイルが大きすぎて読み込めません (1099511627776 バイト",
      "上限は、いま使えるメモリの半分です"}},
    {"a binary file",
     [](const QTemporaryDir &d) { return QList<QUrl>{local(d, "binary.bin")}; },
     kBefore,
     {"binary.bin", "テキストファイルではないため読み込めません"}},
};

TEST_P(RefusedDropTest, IsSaidAndNothingIsLost)
{
    writeFile(file("one.txt"), "one\n");
    writeFile(file("two.txt"), "two\n");
    writeFile(file("three.txt"), "three\n");
    writeFile(file("binary.bin"), QByteArray("\x7f"
                                             "ELF\0\0\0",
                                             7));
    {
        // A sparse file of a terabyte, more than any machine that runs this has memory for:
        // as large as it says, without taking the disk.
        QFile huge(file("huge.txt"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(qint64(1) << 40));
    }
    dropOnInput(*fileData(GetParam().urls(files)));
    const QStringList messages = olvenar_test::takeMessageBoxes();
    EXPECT_EQ(input->text(), QString::fromUtf8(GetParam().inputAfter));
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    for (const char *piece : GetParam().said)
        EXPECT_TRUE(messages[0].contains(QString::fromUtf8(piece)))
            << piece << " not in: " << messages[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Drops, RefusedDropTest, ::testing::ValuesIn(kRefused));

TEST_F(FileDropTest, AScriptDroppedOnTheScriptPaneIsPickedAsAClickPicksIt)
{
    QDir(files.path()).mkdir(QStringLiteral("scripts"));
    const QString script = files.filePath(QStringLiteral("scripts/cut.pl"));
    writeFile(script,
              "#!/usr/bin/perl\n#FUNC 列を切り出します\n#PARM 開始列 終了列\n#PDEF=1\n#PDEF=8\n");
    auto *list = window->findChild<QListWidget *>(QStringLiteral("File1(1)"));
    const DragOutcome outcome =
        dragAndDrop(list->viewport(), {5, 5}, *fileData({QUrl::fromLocalFile(script)}));
    EXPECT_TRUE(outcome.enterAccepted);
    EXPECT_TRUE(outcome.dropAccepted);
    EXPECT_TRUE(olvenar_test::takeMessageBoxes().isEmpty());

    EXPECT_EQ(olvenar_test::scriptOf(*window).scriptPath(), script);
    EXPECT_EQ(window->findChild<QLineEdit *>(QStringLiteral("Text2"))->text(),
              QStringLiteral(" perl ") + script);
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("Label4"))->text(),
              QStringLiteral(" 列を切り出します"));
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("PARM(1)"))->text(),
              QStringLiteral("終了列"));
    EXPECT_EQ(window->findChild<QLineEdit *>(QStringLiteral("p1(1)"))->text(), QStringLiteral("8"));
    // The pane shows the script where it lies, selected.
    EXPECT_EQ(olvenar_test::paneOf(*window, 1)->folder(), files.filePath(QStringLiteral("scripts")));
    EXPECT_EQ(olvenar_test::paneOf(*window, 1)->selectedFileName(), QStringLiteral("cut.pl"));
    // The input area is not the script pane's business.
    EXPECT_EQ(input->text(), QStringLiteral("first row\nsecond row\n"));
}

TEST_F(FileDropTest, AFileThatIsNoScriptIsNotPicked)
{
    writeFile(file("notes.txt"), "#FUNC not a script\n");
    const QString folderBefore = olvenar_test::paneOf(*window, 1)->folder();
    auto *folders = window->findChild<QListWidget *>(QStringLiteral("Dir1(1)"));
    dragAndDrop(folders->viewport(), {5, 5}, *fileData({url("notes.txt")}));
    EXPECT_TRUE(olvenar_test::oneMessageSaying(
        QString(), {QStringLiteral("notes.txt"), QStringLiteral("スクリプトではないため選べません")}));
    EXPECT_TRUE(olvenar_test::scriptOf(*window).scriptPath().isEmpty());
    EXPECT_TRUE(window->findChild<QLineEdit *>(QStringLiteral("Text2"))->text().isEmpty());
    EXPECT_EQ(olvenar_test::paneOf(*window, 1)->folder(), folderBefore);
}

TEST_F(FileDropTest, TheScriptPaneRefusesAText)
{
    auto *list = window->findChild<QListWidget *>(QStringLiteral("File1(1)"));
    EXPECT_FALSE(
        dragAndDrop(list->viewport(), {5, 5}, *textData(QStringLiteral("sort"))).enterAccepted);
}

} // namespace
