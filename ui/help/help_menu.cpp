/*
 * Builds the help menu's three items. Each item is a QAction that opens a rich-text message box,
 * and the box's contents come from a text function. addHelpMenu passes each caption, object name
 * and function to addItem. addItem registers the action in the host's Help section and connects it
 * to a box. The text functions run each time an item is triggered, so the keys table shows the
 * running platform's native shortcut names and the version box shows the loaded Qt library.
 */
#include "ui/help/help_menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMessageBox>
#include <QStringList>

#include "ui/program/program_version.h"
#include "ui/window/window_host.h"

namespace {

// Scripts trip most often over the two tags that look alike: "#PARM" takes every caption on
// one line, "#PDEF=" one value per line.
QString tagLinesText()
{
    return QStringLiteral(
        "<p>スクリプトは、自分の中のタグ行で Olvenar に説明を伝えます。タグは行の先頭（1 "
        "文字目）から書きます。"
        "タグ行はスクリプトのどこにあってもかまいません。Perl、awk、シェルでは # "
        "で始まる行はコメントなので、"
        "スクリプトの動きは変わりません。</p>"
        "<table cellspacing='4'>"
        "<tr><td><tt>#FUNC 説明</tt></td><td>「機能：」の横に出る説明。最後の #FUNC "
        "行が使われます。</td></tr>"
        "<tr><td><tt>#PARM 見出し1 見出し2 見出し3</tt></td>"
        "<td>引数欄の見出し。<b>すべての見出しを 1 行に</b>、空白で区切って書きます。</td></tr>"
        "<tr><td><tt>#PDEF=値</tt></td>"
        "<td>引数欄の初期値。<b>1 行に値を 1 つ</b>書き、最初の 3 行が引数1、2、3 に順に入ります。"
        "値の中の空白もそのまま入ります。</td></tr>"
        "<tr><td><tt>#HINT 説明</tt></td>"
        "<td>「ヒント」で出る説明の 1 行。大文字の #HINT "
        "を行の先頭に書きます。何行でも書けます。</td></tr>"
        "</table>"
        "<p>スクリプトは入力エリアのテキストを標準入力から読み、結果を標準出力に書きます。"
        "引数欄の値はスクリプトの引数になります。/ だけの欄も / という引数として渡るので、"
        "省略の意味に取るかどうかはスクリプトが決めます。</p>"
        "<p>「バッチプログラム」の一覧には、名前が .pl（Perl）、.awk（awk）、.bat、"
        ".sh（シェル）で終わるファイルが出ます。スクリプトの文字コードは UTF-8、"
        "Shift-JIS、EUC-JP のどれでもかまいません。Shift-JIS や EUC-JP で書いたスクリプトは、"
        "同じ文字コードでテキストと引数を受け取ります（「ファイル」→「文字コード」で変えられます）。</p>"
        "<p>awk は、-f のあとに続く引数を読み込むファイルの名前として扱います。"
        "引数を値として使うには、コマンド欄で <tt>awk -v 列=3 -f スクリプト</tt> のように "
        "-v で渡すか、スクリプトの BEGIN の中で ARGV から取り出して消してください。</p>"
        "<p>例（引数1 から引数2 までの列を切り出す Perl スクリプト）:</p>"
        "<pre>#!/usr/bin/perl\n"
        "#FUNC 指定した範囲の列を切り出します\n"
        "#PARM 開始列 終了列\n"
        "#PDEF=1\n"
        "#PDEF=8\n"
        "#HINT 引数1に最初の列、引数2に最後の列の番号を入れます\n"
        "my ($from, $to) = @ARGV;\n"
        "while (&lt;STDIN&gt;) {\n"
        "    chomp;\n"
        "    print substr($_, $from - 1, $to - $from + 1), \"\\n\";\n"
        "}</pre>");
}

// Names a standard shortcut as this platform writes it. The name is HTML-escaped because it is
// placed inside a rich-text table cell.
QString keyName(QKeySequence::StandardKey key)
{
    return QKeySequence(key).toString(QKeySequence::NativeText).toHtmlEscaped();
}

QString keysText()
{
    // Rows for standard actions take their key names from keyName so that they match the
    // platform's bindings. The other rows write their keys out as fixed text.
    const QStringList rows = {
        QStringLiteral("<tr><td>Ctrl+Enter、F5</td><td>どこからでも「実行」を押す</td></tr>"),
        QStringLiteral("<tr><td>Esc</td><td>実行中のコマンドを止める。ヒントのウィンドウでは、"
                       "それを閉じる</td></tr>"),
        QStringLiteral("<tr><td>Alt+↑</td><td>「↑上に移動」を押す</td></tr>"),
        QStringLiteral("<tr><td>↑、↓</td><td>コマンド欄で、前や次に実行したコマンドを出す</td></tr>"),
        QStringLiteral("<tr><td>Ctrl+R</td><td>コマンド欄で、コマンド履歴の一覧を開く</td></tr>"),
        QStringLiteral("<tr><td>Ctrl+Shift+Delete</td><td>引数欄を3つとも消す</td></tr>"),
        QStringLiteral("<tr><td>%1</td><td>結果を保存する</td></tr>")
            .arg(keyName(QKeySequence::Save)),
        QStringLiteral("<tr><td>%1</td><td>入力エリアか結果エリアで、文字列を検索する</td></tr>")
            .arg(keyName(QKeySequence::Find)),
        QStringLiteral("<tr><td>F3、Shift+F3</td><td>次を検索、前を検索</td></tr>"),
        QStringLiteral("<tr><td>F7</td><td>実行で変わったところを結果エリアに表示する、"
                       "元に戻す</td></tr>"),
        QStringLiteral("<tr><td>F8、Shift+F8</td><td>差分の表示中に、次の変更、前の変更へ"
                       "移る</td></tr>"),
        QStringLiteral("<tr><td>Ctrl+Shift+L</td><td>「自動実行」を切り替える（入力に合わせて"
                       "サンドボックスの中でプレビューする）</td></tr>"),
        QStringLiteral("<tr><td>Alt+F、Alt+V、Alt+H、F10</td><td>「ファイル」「表示」「ヘルプ」の"
                       "メニューを開く</td></tr>"),
        QStringLiteral("<tr><td>Tab、Shift+Tab</td><td>次の欄、前の欄へ移る</td></tr>"),
        QStringLiteral(
            "<tr><td>Space</td><td>フォーカスのあるボタンを押す（起動時は「実行」）</td></tr>"),
        QStringLiteral(
            "<tr><td>Enter</td><td>フォルダーの一覧で、選んだフォルダーを開く</td></tr>"),
        QStringLiteral("<tr><td>↑、↓</td><td>ファイルの一覧で、ファイルを選んで読み込む</td></tr>"),
        QStringLiteral(
            "<tr><td>%1</td><td>元に戻す（ファイルの読み込みや「↑上に移動」も戻せます。"
            "結果エリアでは前の結果に戻ります）</td></tr>")
            .arg(keyName(QKeySequence::Undo)),
        QStringLiteral("<tr><td>%1</td><td>やり直し</td></tr>").arg(keyName(QKeySequence::Redo)),
        QStringLiteral("<tr><td>%1、%2、%3</td><td>切り取り、コピー、貼り付け</td></tr>")
            .arg(keyName(QKeySequence::Cut), keyName(QKeySequence::Copy),
                 keyName(QKeySequence::Paste)),
        QStringLiteral("<tr><td>%1</td><td>すべて選択</td></tr>")
            .arg(keyName(QKeySequence::SelectAll)),
    };
    // The rows are joined with no separator because the table markup needs none between them.
    return QStringLiteral("<table cellspacing='4'>") + rows.join(QString()) +
           QStringLiteral("</table><p>ファイルはファイルマネージャーから入力エリアに、"
                          "スクリプトはバッチプログラムの一覧にドロップしても開けます。</p>");
}

QString versionText()
{
    // The program version and qVersion() are both read as Latin-1 byte strings.
    return QStringLiteral("<p>Olvenar バージョン %1</p><p>Qt %2</p>")
        .arg(QString::fromLatin1(kProgramVersion), QString::fromLatin1(qVersion()));
}

// `name` becomes the action's object name, and the box's object name with "Box" appended, so that
// each can be found by name. `text` is called again on every trigger.
void addItem(WindowHost &host, const char *name, const QString &caption, QString (*text)())
{
    QWidget *window = host.windowWidget();
    // The action is parented to the window, so it lives as long as the window does.
    auto *item = new QAction(caption, window);
    item->setObjectName(QString::fromLatin1(name));
    host.addAction(MenuSection::Help, item);
    // The lambda copies the caption, the name pointer and the function pointer. The string
    // literals passed by addHelpMenu outlive every trigger.
    QObject::connect(item, &QAction::triggered, window, [=] {
        // The box is parented to the window so that it stays over it.
        auto *box = new QMessageBox(QMessageBox::NoIcon, caption, text(), QMessageBox::Ok, window);
        box->setObjectName(QString::fromLatin1(name) + QStringLiteral("Box"));
        box->setTextFormat(Qt::RichText);
        // The box's text can be selected with the mouse, so the example script or a key name can
        // be copied out of it.
        box->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Each box frees itself when it closes, so repeated triggers leave no boxes behind.
        box->setAttribute(Qt::WA_DeleteOnClose);
        // open() shows the box window-modal and returns at once, without running a nested event
        // loop as exec() would.
        box->open();
    });
}

} // namespace

void addHelpMenu(WindowHost &host)
{
    addItem(host, "TagLinesHelp", QStringLiteral("タグ行の書き方"), tagLinesText);
    addItem(host, "KeysHelp", QStringLiteral("キーボード操作"), keysText);
    addItem(host, "VersionHelp", QStringLiteral("バージョン情報"), versionText);
}
