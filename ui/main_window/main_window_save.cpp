// "ファイル" → "結果を保存…" (Ctrl+S): the result area's text to a file that the user chooses,
// in the encoding and line ends chosen with it (by default those of the run that made the
// result). The write goes through a temporary file on a worker, so that neither a large text
// nor a failing disk holds up the window or harms a file that was there.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QtConcurrent>

#include "core/settings/remembered_folders.h"
#include "platform/run/exchange_text.h"
#include "ui/folder_pane/folder_pane.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/save_result_dialog.h"
#include "ui/main_window/status_line.h"
#include "ui/messages/encoding_messages.h"
#include "ui/messages/failure_text.h"
#include "ui/text_view/text_view.h"

// Puts the entry in the File menu and also on the window itself, so Ctrl+S works with the menu
// closed. Enabling follows the result area's text, and the end of each background write goes to
// onResultSaved.
void MainWindow::createResultSaving()
{
    m_saveResult = m_fileMenu->addAction(QStringLiteral("結果を保存…"));
    m_saveResult->setObjectName(QStringLiteral("SaveResult"));
    m_saveResult->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_saveResult->setShortcutContext(Qt::WindowShortcut);
    addAction(m_saveResult); // the key works with the menu closed
    connect(m_saveResult, &QAction::triggered, this, &MainWindow::onSaveResultTriggered);
    connect(m_ui.result, &TextView::textChanged, this, &MainWindow::updateSaveResultAction);
    connect(&m_resultSaving, &QFutureWatcher<olvenar::Result<void>>::finished, this,
            &MainWindow::onResultSaved);
    // Sets the starting state, so the action begins disabled while the result area is empty,
    // before any textChanged arrives.
    updateSaveResultAction();
}

void MainWindow::updateSaveResultAction()
{
    // Enabled only when there is text to save and no write is running. saveResult and
    // onResultSaved call this after changing m_saveUnderWay, so a second Ctrl+S cannot start
    // another write.
    m_saveResult->setEnabled(!m_ui.result->document().empty() && !m_saveUnderWay);
}

void MainWindow::onSaveResultTriggered()
{
    // Repeats the action's enabled conditions, so a trigger that arrives anyway opens no dialog.
    if (m_ui.result->document().empty() || m_saveUnderWay)
        return;
    // Starts in the folder of the last save, else the input pane's folder. saveResult sets
    // m_lastSaveFolder before writing, so even a failed write moves it.
    const QString folder =
        m_lastSaveFolder.isEmpty() ? m_panes[olvenar::kInputPane]->folder() : m_lastSaveFolder;
    auto *dialog = new SaveResultDialog(folder, m_resultFormat, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The chosen path and format are read inside the accepted handler, before WA_DeleteOnClose
    // removes the dialog.
    connect(dialog, &QDialog::accepted, this,
            [this, dialog] { confirmAndSaveResult(dialog->chosenPath(), dialog->chosenFormat()); });
    dialog->open();
}

void MainWindow::confirmAndSaveResult(const QString &path, const olvenar::ExchangeFormat &format)
{
    if (path.isEmpty())
        return;
    // A new file needs no confirmation. saveResult checks again whether the file exists, so a file
    // that appears meanwhile is still treated as an overwrite.
    if (!QFileInfo::exists(path)) {
        saveResult(path, format, false);
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                                QStringLiteral("「%1」は既にあります。置き換えますか？")
                                    .arg(QDir::toNativeSeparators(path)),
                                QMessageBox::Cancel, this);
    box->setObjectName(QStringLiteral("ReplaceConfirmation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *replace = box->addButton(QStringLiteral("置き換える"), QMessageBox::AcceptRole);
    replace->setObjectName(QStringLiteral("Replace"));
    box->button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
    // Cancel is the default, so pressing Enter does not replace the file.
    box->setDefaultButton(QMessageBox::Cancel);
    // Path and format are captured by value because the dialog that supplied them is already gone.
    // Any close other than the Replace button, such as Cancel, Esc or closing the box, saves
    // nothing.
    connect(box, &QMessageBox::finished, this, [this, box, replace, path, format] {
        if (box->clickedButton() == replace)
            saveResult(path, format, false);
    });
    box->open();
}

void MainWindow::saveResult(const QString &path, const olvenar::ExchangeFormat &format,
                            bool replaceUnencodable)
{
    // Only one write at a time. The watcher holds a single future, and the m_saving* members
    // describe that one write.
    if (m_saveUnderWay)
        return;
    m_saveUnderWay = true;
    m_lastSaveFolder = QFileInfo(path).absolutePath();
    m_savingPath = path;
    m_savingFormat = format;
    // Recorded before the write, because afterwards the file exists whatever happened.
    // onResultSaved uses this to add the note that the original file is unchanged.
    m_savingOverFile = QFileInfo::exists(path);
    // The areas' bytes go as they are where they are what the format holds.
    const TextEncoding encoding = exchangeTextIsHeldBytes() && isPlatformExchangeFormat(format)
                                      ? TextEncoding{}
                                      : textEncodingOf(format, replaceUnencodable);
    // The worker lambda captures path, text and encoding by value, so it touches none of the
    // window's members.
    const olvenar::TextDocument text = m_ui.result->document(); // shares the bytes
    m_status->showMessage(
        QStringLiteral("結果を保存しています: %1").arg(QDir::toNativeSeparators(path)));
    m_resultSaving.setFuture(QtConcurrent::run(
        [path, text, encoding] { return saveTextAtomically(path, text, encoding); }));
    // Disables the action now that m_saveUnderWay is set.
    updateSaveResultAction();
}

void MainWindow::onResultSaved()
{
    // A finished report with no save under way is ignored.
    if (!m_saveUnderWay)
        return;
    // Cleared before any failure handling, so the retry from offerToSaveAnyway is not turned away
    // by saveResult's own guard.
    m_saveUnderWay = false;
    const olvenar::Result<void> saved = m_resultSaving.result();
    updateSaveResultAction();
    const QString shownPath = QDir::toNativeSeparators(m_savingPath);
    if (saved) {
        m_status->showMessage(QStringLiteral("結果を保存しました: %1").arg(shownPath));
        return;
    }
    // A text the format cannot encode is not an error message yet. The user is offered a save with
    // replacements instead.
    if (saved.failure().kind == olvenar::FailureKind::Unencodable) {
        offerToSaveAnyway(saved.failure());
        return;
    }
    QString text =
        QStringLiteral("結果を保存できませんでした。\n\n") + failureText(saved.failure());
    if (m_savingOverFile)
        text += QStringLiteral("\n\n元のファイルは変更されていません。");
    m_status->showMessage(QStringLiteral("結果を保存できませんでした: %1").arg(shownPath));
    showMessage(text);
}

void MainWindow::offerToSaveAnyway(const olvenar::Failure &failure)
{
    // The retry reuses the path and format stored by the failed save, now with replaceUnencodable
    // set. Declining leaves the stored values until the next saveResult.
    askToReplaceUnencodable(failure, encodingNameOf(m_savingFormat), QStringLiteral("保存"),
                            QStringLiteral("SaveReplacing"), [this](bool replace) {
                                if (replace)
                                    saveResult(m_savingPath, m_savingFormat, true);
                            });
}
