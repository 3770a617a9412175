// Selecting a file in either pane, and the hint window: an input file is loaded into the input
// area; a script becomes the selected script, fills the command field by its extension and
// its header fills the function label, the parameter fields and their captions.
//
// Files are read and decoded whole before anything is applied, so a header read and a hint
// read never interleave, and no file stays open while events are processed. A large input
// file is read, decoded and measured on a worker, so that the window does not freeze while
// it loads; only the finished text is handed to the input area.
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QtConcurrent>

#include "core/script/script_command.h"
#include "core/script/script_header.h"
#include "core/settings/remembered_folders.h"
#include "platform/desktop/script_files.h"
#include "platform/files/input_file.h"
#include "platform/files/text_limit.h"
#include "platform/files/text_file.h"
#include "ui/folder_pane/folder_pane.h"
#include "ui/main_window/hint_window.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/status_line.h"
#include "ui/main_window/status_location.h"
#include "ui/messages/failure_text.h"
#include "ui/text_view/input_area.h"

namespace {

const QString kNoCaption = QStringLiteral("なし");

} // namespace

void MainWindow::onFileClicked(int index)
{
    const FolderPane *pane = m_panes[index];
    QWidget *list = m_ui.fileLists[index];
    const QString name = pane->selectedFileName();
    if (name.isEmpty())
        return;
    // Disabling a list passes the focus on to the next control. Keyboard browsing goes on in
    // the list, so the focus comes back to it, unless something else has taken it meanwhile.
    QWidget *const window = list->window();
    const bool listHadFocus = window->focusWidget() == list;
    list->setEnabled(false);
    QWidget *const focusPassedTo = window->focusWidget();
    const QString fullPath = QString::fromStdString(olvenar::ComposeFullPath(
        QDir::toNativeSeparators(pane->folder()).toStdString(), name.toStdString(),
        platformPathSeparator()));
    if (index == olvenar::kInputPane)
        loadInputFile(fullPath);
    else
        selectScript(fullPath);
    list->setEnabled(true);
    if (listHadFocus && window->focusWidget() == focusPassedTo)
        list->setFocus(Qt::OtherFocusReason);
}

// What a worker hands back for one input file: its text with the rows measured, or why it
// could not be read. The worker holds nothing of the window's.
struct LoadedInputFile
{
    quint64 serial = 0;
    QString path;
    std::optional<olvenar::Result<olvenar::TextDocument>> document;
    RowIndex rows;
};

void MainWindow::loadInputFile(const QString &path)
{
    const quint64 serial = ++m_inputLoadSerial; // any load still under way is now stale
    // A file past the size limit is refused at once, before anything is read: only a file that
    // will be read takes the worker.
    const qint64 size = QFileInfo(path).size();
    if (size <= m_largestInstantInput || size > largestLoadableText()) {
        const olvenar::Result<olvenar::TextDocument> loaded = readInputDocument(path);
        if (!loaded) {
            showMessage(failureText(loaded.failure())); // the input area keeps what it held
            return;
        }
        showInputFile(path, *loaded, nullptr);
        return;
    }
    m_status->showMessage(QStringLiteral("読み込み中… %1").arg(QDir::toNativeSeparators(path)));
    m_inputLoading.setFuture(QtConcurrent::run([serial, path] {
        auto loaded = std::make_shared<LoadedInputFile>();
        loaded->serial = serial;
        loaded->path = path;
        loaded->document = readInputDocument(path);
        if (*loaded->document)
            loaded->rows = buildRowIndex(**loaded->document);
        return loaded;
    }));
}

void MainWindow::showInputFile(const QString &path, const olvenar::TextDocument &document,
                               RowIndex *measured)
{
    if (measured)
        m_ui.input->replaceText(document, std::move(*measured));
    else
        m_ui.input->replaceText(document);
    m_location->showInputFile(path);
}

void MainWindow::onInputFileLoaded()
{
    // Taken once, and never waited for: a report may still arrive from a future that the
    // watcher has since left, or after the one it watches has been handled.
    const QFuture<std::shared_ptr<LoadedInputFile>> future = m_inputLoading.future();
    if (!future.isFinished() || future.resultCount() == 0)
        return;
    const std::shared_ptr<LoadedInputFile> loaded = future.result();
    m_inputLoading.setFuture(QFuture<std::shared_ptr<LoadedInputFile>>());
    if (!loaded)
        return;
    if (loaded->serial != m_inputLoadSerial) {
        // A file loaded at once since has taken its place (a newer load on a worker would have
        // taken the watcher, and this one would never have been reported).
        m_status->showMessage(QString());
        return;
    }
    const QString shownPath = QDir::toNativeSeparators(loaded->path);
    if (!*loaded->document) {
        m_status->showMessage(QStringLiteral("読み込めませんでした: %1").arg(shownPath));
        showMessage(failureText(loaded->document->failure())); // the input area keeps its text
        return;
    }
    showInputFile(loaded->path, **loaded->document, &loaded->rows);
    m_status->showMessage(QStringLiteral("読み込みました: %1").arg(shownPath));
}

void MainWindow::selectScript(const QString &path)
{
    m_scriptPath = path;
    if (const auto command =
            olvenar::ScriptCommand(path.toStdString(), platformCommandInterpreter())) {
        m_ui.command->setText(QString::fromStdString(*command));
        // Remembered with the command in the history while the field holds it.
        m_pickedCommand = m_ui.command->text();
        m_pickedScript = path;
    }

    const olvenar::Result<DecodedText> script = loadTextFile(path);
    if (!script) {
        // The label, the fields and the captions keep what the previous script gave them.
        showMessage(failureText(script.failure()));
        return;
    }
    noteScriptEncoding(path, script->encodingName);
    QLabel *function = m_ui.function;
    for (int k = 0; k < 3; ++k)
        setCaption(k, kNoCaption);
    function->clear();

    olvenar::SelectionReader reader;
    for (const std::string &line : olvenar::SplitScriptLines(script->text.toStdString())) {
        const olvenar::HeaderLineEffects effects = reader.ReadLine(line);
        if (effects.functionText)
            function->setText(QString::fromStdString(*effects.functionText));
        if (effects.defaultValue)
            m_ui.parameters[effects.defaultValue->field]->setText(
                QString::fromStdString(effects.defaultValue->text));
        for (const olvenar::FieldText &caption : effects.captions)
            setCaption(caption.field, QString::fromStdString(caption.text));
    }
}

void MainWindow::setCaption(int field, const QString &caption)
{
    m_ui.parameterCaptions[field]->setText(caption);
    // The field is named by the caption that stands above it.
    m_ui.parameters[field]->setAccessibleName(caption);
}

QString MainWindow::hintTextOfSelectedScript() const
{
    if (m_scriptPath.isEmpty())
        return QStringLiteral("スクリプトが選択されていません。バッチプログラムの一覧でスクリプトを選んでから、もう一度「ヒント」を押してください。");
    const olvenar::Result<DecodedText> script = loadTextFile(m_scriptPath);
    if (!script)
        return QStringLiteral("スクリプトを読めません。\n") + failureText(script.failure());
    QString hints = QString::fromStdString(olvenar::ReadHintText(script->text.toStdString()));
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
