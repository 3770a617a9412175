/*
 * Saves the result area's text to a file the user chooses, through a chain of steps that each may
 * stop. The action or Ctrl+S calls askForFile(), which first asks about a result that may be cut
 * short; chooseFile() opens SaveResultDialog; confirmAndSave() asks before replacing an existing
 * file; save() hands the write to a worker through QtConcurrent. m_saveUnderWay is set in save()
 * and cleared in onSaved(), and while it is set the action is disabled and any further save
 * returns at once. A failure for unencodable characters leads to a question that, if accepted,
 * saves again to the same path and format with replacement on.
 */
#include "ui/save/result_saver.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QtConcurrent>

#include "core/settings/remembered_folders.h"
#include "platform/run/exchange_text.h"
#include "ui/exchange/exchange_controller.h"
#include "ui/exchange/unencodable_question.h"
#include "ui/folder_pane/folder_pane.h"
#include "ui/messages/encoding_messages.h"
#include "ui/messages/failure_text.h"
#include "ui/messages/run_messages.h"
#include "ui/panes/panes_controller.h"
#include "ui/run/run_record.h"
#include "ui/save/save_result_dialog.h"
#include "ui/text_view/text_view.h"
#include "ui/window/window_host.h"

ResultSaver::ResultSaver(WindowHost &host, PanesController &panes, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_panes(panes)
{
    setObjectName(QStringLiteral("ResultSaver"));
    m_action = new QAction(QStringLiteral("結果を保存…"), this);
    m_action->setObjectName(QStringLiteral("SaveResult"));
    m_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_action->setShortcutContext(Qt::WindowShortcut);
    m_host.windowWidget()->addAction(m_action); // the key works with the menu closed
    m_host.addAction(MenuSection::FileSave, m_action);
    connect(m_action, &QAction::triggered, this, &ResultSaver::askForFile);
    // The action follows the result text: it is enabled only while the area holds some.
    connect(m_host.controls().result, &TextView::textChanged, this, &ResultSaver::updateAction);
    // onSaved() runs on the window's thread when the worker's future finishes.
    connect(&m_saving, &QFutureWatcher<olvenar::Result<void>>::finished, this,
            &ResultSaver::onSaved);
    updateAction();
}

ResultSaver::~ResultSaver()
{
    // Waits for a write under way, so the worker's future does not outlive the watcher it is tied
    // to.
    m_saving.waitForFinished();
}

void ResultSaver::followRun(const RunRecord &record)
{
    // A run that loaded nothing changes neither the offered format nor the cut-short record.
    if (!record.loaded())
        return;
    m_resultFormat = record.format;
    // An empty document means nothing is suspect; otherwise the loaded document is kept, and
    // askForFile() compares by shared bytes, so text that no longer shares them skips the
    // question.
    m_cutShort = record.cutShort == WriteRoom::Enough ? olvenar::TextDocument()
                                                      : m_host.controls().result->document();
}

void ResultSaver::setResultIsPreview(bool preview)
{
    m_resultIsPreview = preview;
    updateAction();
}

void ResultSaver::updateAction()
{
    // Disabled for an empty result, a write under way or a preview.
    m_action->setEnabled(!m_host.controls().result->document().empty() && !m_saveUnderWay &&
                         !m_resultIsPreview);
}

void ResultSaver::askForFile()
{
    const olvenar::TextDocument &shown = m_host.controls().result->document();
    // The same conditions as updateAction(), checked again at the moment of the request.
    if (shown.empty() || m_saveUnderWay || m_resultIsPreview)
        return;
    // A result that may be cut short for want of room is saved only when the user says so.
    if (!m_cutShort.empty() && shown.sharesBytesWith(m_cutShort)) {
        Question question;
        question.text = saveIncompleteQuestion();
        question.objectName = QStringLiteral("SaveIncompleteQuestion");
        question.acceptText = QStringLiteral("保存する");
        question.acceptObjectName = QStringLiteral("SaveAnyway");
        question.warning = true;
        // The answer comes later through the callback; only a yes goes on to the file dialog.
        m_host.ask(question, [this](bool goOn) {
            if (goOn)
                chooseFile();
        });
        return;
    }
    chooseFile();
}

void ResultSaver::chooseFile()
{
    // The first save starts in the input pane's folder; later ones in the folder of the last save,
    // which save() sets even for a write that fails.
    const QString folder =
        m_lastFolder.isEmpty() ? m_panes.pane(olvenar::kInputPane)->folder() : m_lastFolder;
    // The dialog offers the format of the run that made the result as its default.
    auto *dialog = new SaveResultDialog(folder, m_resultFormat, m_host.windowWidget());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this,
            [this, dialog] { confirmAndSave(dialog->chosenPath(), dialog->chosenFormat()); });
    dialog->open();
}

void ResultSaver::confirmAndSave(const QString &path, const olvenar::ExchangeFormat &format)
{
    // An accept with no selected file does nothing.
    if (path.isEmpty())
        return;
    // The dialog does not confirm replacing a file, so the question is asked here before an
    // existing file is written.
    if (!QFileInfo::exists(path)) {
        save(path, format, false);
        return;
    }
    Question question;
    question.text = QStringLiteral("「%1」は既にあります。置き換えますか？")
                        .arg(QDir::toNativeSeparators(path));
    question.objectName = QStringLiteral("ReplaceConfirmation");
    question.acceptText = QStringLiteral("置き換える");
    question.acceptObjectName = QStringLiteral("Replace");
    m_host.ask(question, [this, path, format](bool replace) {
        if (replace)
            save(path, format, false);
    });
}

void ResultSaver::save(const QString &path, const olvenar::ExchangeFormat &format,
                       bool replaceUnencodable)
{
    // Only one write at a time; a second request while one runs is dropped.
    if (m_saveUnderWay)
        return;
    m_saveUnderWay = true;
    // Remembered before the write, so the next dialog opens in this folder whatever the outcome.
    m_lastFolder = QFileInfo(path).absolutePath();
    m_savingPath = path;
    m_savingFormat = format;
    // Checked before the write, so that a failure can tell whether a file that was there is left
    // as it was.
    m_savingOverFile = QFileInfo::exists(path);
    // The areas' bytes go as they are where they are what the format holds.
    const TextEncoding encoding = exchangeTextIsHeldBytes() && isPlatformExchangeFormat(format)
                                      ? TextEncoding{}
                                      : textEncodingOf(format, replaceUnencodable);
    const olvenar::TextDocument text = m_host.controls().result->document(); // shares the bytes
    m_host.say(QStringLiteral("結果を保存しています: %1").arg(QDir::toNativeSeparators(path)));
    // The worker gets its own copies of path, text and encoding, and the window stays usable while
    // it writes.
    m_saving.setFuture(QtConcurrent::run(
        [path, text, encoding] { return saveTextAtomically(path, text, encoding); }));
    // Disables the action until onSaved() clears the flag.
    updateAction();
}

void ResultSaver::onSaved()
{
    if (!m_saveUnderWay)
        return;
    m_saveUnderWay = false;
    const olvenar::Result<void> saved = m_saving.result();
    // Re-enabled before any message or question, so that the retry offered below can start a new
    // save().
    updateAction();
    const QString shownPath = QDir::toNativeSeparators(m_savingPath);
    if (saved) {
        m_host.say(QStringLiteral("結果を保存しました: %1").arg(shownPath));
        return;
    }
    if (saved.failure().kind == olvenar::FailureKind::Unencodable) {
        offerToSaveReplacing(saved.failure());
        return;
    }
    QString text =
        QStringLiteral("結果を保存できませんでした。\n\n") + failureText(saved.failure());
    // Said only when a file existed at the path before the attempt.
    if (m_savingOverFile)
        text += QStringLiteral("\n\n元のファイルは変更されていません。");
    m_host.say(QStringLiteral("結果を保存できませんでした: %1").arg(shownPath));
    m_host.showMessage(text);
}

void ResultSaver::offerToSaveReplacing(const olvenar::Failure &failure)
{
    const QString encoding = exchangeEncodingName(m_savingFormat);
    m_host.say(unencodableStatus(failure, encoding));
    m_host.ask(unencodableQuestion(failure, encoding, QStringLiteral("保存"),
                                   QStringLiteral("SaveReplacing")),
               [this](bool replace) {
                   // A yes repeats the failed write with the same path and format, this time
                   // letting unencodable characters be replaced.
                   if (replace)
                       save(m_savingPath, m_savingFormat, true);
               });
}
