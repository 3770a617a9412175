/*
 * Builds the status line's two elided labels side by side and sets their text and tooltips. One
 * label shows the input's source: a file name, a Move up note, or nothing. The other shows the
 * folder in which commands start, as a native path. The tooltips carry the full path or the full
 * explanation because the labels may be cut short.
 */
#include "ui/input/status_location.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>

#include "ui/widgets/elided_label.h"

StatusLocation::StatusLocation(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("StatusLocation"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    // A file's name tells most at its end; a folder's path at both ends.
    m_input = new ElidedLabel(Qt::ElideMiddle, this);
    m_input->setObjectName(QStringLiteral("InputSource"));
    m_input->setAccessibleDescription(QStringLiteral("テキストエリアの内容の出どころ"));
    m_folder = new ElidedLabel(Qt::ElideMiddle, this);
    m_folder->setObjectName(QStringLiteral("StartFolder"));
    m_folder->setAccessibleDescription(QStringLiteral("コマンドを実行するフォルダー"));
    // Equal stretch factors of 1 split the row's spare width evenly between the two labels.
    layout->addWidget(m_input, 1);
    layout->addWidget(m_folder, 1);
}

void StatusLocation::showInputFile(const QString &path)
{
    // The label shows only the file name, so that a long path does not crowd it. The full native
    // path goes in the tooltip.
    m_input->setFullText(QStringLiteral("入力: ") + QFileInfo(path).fileName());
    m_input->setToolTip(
        QStringLiteral(
            "テキストエリアはこのファイルから読み込みました (編集すると表示は消えます):\n") +
        QDir::toNativeSeparators(path));
}

void StatusLocation::showMovedUp()
{
    m_input->setFullText(QStringLiteral("入力: 上に移動した結果 (Ctrl+Z で前の入力に戻せます)"));
    m_input->setToolTip(
        QStringLiteral("テキストエリアで Ctrl+Z を押すと、上に移動する前の入力に戻ります。"));
}

void StatusLocation::forgetInput()
{
    // Clearing both the text and the tooltip leaves the label blank, with no hover text either.
    m_input->setFullText(QString());
    m_input->setToolTip(QString());
}

void StatusLocation::showStartFolder(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    m_folder->setFullText(QStringLiteral("実行フォルダー: ") + native);
    m_folder->setToolTip(
        QStringLiteral("コマンドはこのフォルダーで実行されます。「ファイル」→「開く」でファイルを選"
                       "ぶと、そのファイルのフォルダーに変わります:\n") +
        native);
}

// Returns the text as it was set, not the shortened text the label draws.
QString StatusLocation::inputText() const
{
    return m_input->fullText();
}

QString StatusLocation::folderText() const
{
    return m_folder->fullText();
}
