// Files that come from outside the window: named on the command line (a file manager's "Open
// with"), dropped on the input area, or dropped on the script pane. Each ends where a click in
// a pane would have led: the same reading, the same refusals and the same messages. The window
// holds one text at a time, so of several files only the first is opened and the others are
// named in a message, as are folders and URLs that are no file on this machine.
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>

#include "core/settings/remembered_folders.h"
#include "core/text/file_pattern.h"
#include "ui/folder_pane/folder_pane.h"
#include "ui/main_window/file_drop_target.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/outside_files.h"
#include "ui/messages/failure_text.h"
#include "ui/messages/opening_messages.h"
#include "ui/text_view/input_area.h"

namespace {

QString notOpenedText(const OutsideFiles &files)
{
    return notOpenedText(files.moreFiles, files.folders, files.notLocal);
}

} // namespace

void MainWindow::acceptFilesFromOutside()
{
    connect(m_ui.input, &TextView::filesDropped, this, &MainWindow::onInputAreaFilesDropped);
    const int script = olvenar::kScriptPane;
    auto *target =
        new FileDropTarget({m_ui.fileLists[script]->viewport(),
                            m_ui.folderLists[script]->viewport(), m_ui.driveLists[script]},
                           this);
    connect(target, &FileDropTarget::dropped, this, &MainWindow::onScriptPaneFilesDropped);
}

void MainWindow::openFiles(const QStringList &paths)
{
    const OutsideFiles files = sortOutsideFiles(urlsOfPaths(paths));
    if (!files.file.isEmpty()) {
        // As a file confirmed in the Open dialog: the input pane shows its folder, remembers
        // it, and later runs start their commands there. A file that is not there moves
        // nothing; its reading says what is wrong.
        if (QFileInfo::exists(files.file)) {
            QDir::setCurrent(QFileInfo(files.file).absolutePath());
            showInputPaneAt(files.file);
        }
        loadInputFile(files.file);
    }
    if (!files.allOpened())
        showMessage(notOpenedText(files));
}

void MainWindow::onInputAreaFilesDropped(const QList<QUrl> &urls)
{
    // Loaded as one step that Undo takes back; a file that is refused changes nothing.
    const OutsideFiles files = sortOutsideFiles(urls);
    if (!files.file.isEmpty())
        loadInputFile(files.file);
    if (!files.allOpened())
        showMessage(notOpenedText(files));
}

void MainWindow::onScriptPaneFilesDropped(const QList<QUrl> &urls)
{
    const OutsideFiles files = sortOutsideFiles(urls);
    if (!files.allOpened())
        showMessage(notOpenedText(files));
    if (files.file.isEmpty())
        return;
    FolderPane *pane = m_panes[olvenar::kScriptPane];
    const QFileInfo script(files.file);
    // Only what the pane would list can be picked, as only a listed file can be clicked.
    if (!olvenar::MatchesFilePattern(script.fileName().toStdString(),
                                     pane->pattern().toStdString())) {
        showMessage(notAScriptText(files.file, pane->pattern()));
        return;
    }
    // The pane shows the script where it lies and selects it; then it is picked as a click on
    // it picks it.
    if (const olvenar::Result<void> moved = pane->setFileName(files.file); !moved) {
        showMessage(failureText(moved.failure()));
        return;
    }
    selectScript(files.file);
}
