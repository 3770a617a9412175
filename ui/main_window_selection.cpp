// Selecting a file in either pane, and the hint window: an input file is loaded into the input
// area; a script becomes the selected script, fills the command field by its extension and
// its header fills the function label, the parameter fields and their captions.
//
// Files are read and decoded whole before anything is applied, so a header read and a hint
// read never interleave, and no file stays open while events are processed.
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "logic/script_command.h"
#include "logic/script_header.h"
#include "platform/input_file.h"
#include "platform/script_files.h"
#include "platform/text_decoding.h"
#include "ui/folder_pane.h"
#include "ui/hint_window.h"
#include "ui/input_area.h"
#include "ui/main_window.h"

namespace {

const QString kNoCaption = QStringLiteral("なし");

} // namespace

void MainWindow::onFileClicked(int index)
{
    const FolderPane *pane = m_panes[index];
    QWidget *list = control(QStringLiteral("File1(%1)").arg(index));
    const QString name = pane->selectedFileName();
    if (name.isEmpty())
        return;
    list->setEnabled(false);
    const QString fullPath = QString::fromStdString(olvenar::ComposeFullPath(
        QDir::toNativeSeparators(pane->folder()).toStdString(), name.toStdString(),
        platformPathSeparator()));
    if (index == 0)
        loadInputFile(fullPath);
    else
        selectScript(fullPath);
    list->setEnabled(true);
}

void MainWindow::loadInputFile(const QString &path)
{
    const InputFile loaded = readInputFile(path);
    if (!loaded.ok) {
        showMessage(loaded.error); // the input area keeps what it held
        return;
    }
    m_input->replaceText(loaded.text);
}

void MainWindow::selectScript(const QString &path)
{
    m_scriptPath = path;
    if (const auto command = olvenar::ScriptCommand(path.toStdString(), platformCommandInterpreter()))
        m_command->setText(QString::fromStdString(*command));

    const LoadedFile script = loadTextFile(path);
    if (!script.ok) {
        // The label, the fields and the captions keep what the previous script gave them.
        showMessage(script.error);
        return;
    }
    auto *function = qobject_cast<QLabel *>(control(QStringLiteral("Label4")));
    for (int k = 0; k < 3; ++k)
        setCaption(k, kNoCaption);
    function->clear();

    olvenar::SelectionReader reader;
    for (const std::string &line : olvenar::SplitScriptLines(script.content.text.toStdString())) {
        const olvenar::HeaderLineEffects effects = reader.ReadLine(line);
        if (effects.functionText)
            function->setText(QString::fromStdString(*effects.functionText));
        if (effects.defaultValue)
            m_parameters[effects.defaultValue->field]->setText(
                QString::fromStdString(effects.defaultValue->text));
        for (const olvenar::FieldText &caption : effects.captions)
            setCaption(caption.field, QString::fromStdString(caption.text));
    }
}

void MainWindow::setCaption(int field, const QString &caption)
{
    qobject_cast<QLabel *>(control(QStringLiteral("PARM(%1)").arg(field)))->setText(caption);
    // The field is named by the caption that stands above it.
    m_parameters[field]->setAccessibleName(caption);
}

QString MainWindow::hintTextOfSelectedScript() const
{
    if (m_scriptPath.isEmpty())
        return QStringLiteral("スクリプトが選択されていません。バッチプログラムの一覧でスクリプトを選んでから、もう一度「ヒント」を押してください。");
    const LoadedFile script = loadTextFile(m_scriptPath);
    if (!script.ok)
        return QStringLiteral("スクリプトを読めません。\n") + script.error;
    QString hints = QString::fromStdString(olvenar::ReadHintText(script.content.text.toStdString()));
    // Each hint line ends in CR LF; the text box separates lines by LF alone.
    hints.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return hints;
}

void MainWindow::onHintClicked()
{
    // While the window is open a press only brings it to the front; it goes on showing the
    // hints of the script that was selected when it opened.
    if (!m_hint) {
        m_hint = new HintWindow;
        m_hint->setHintText(hintTextOfSelectedScript());
    }
    m_hint->show();
    m_hint->raise();
    m_hint->activateWindow();
}
