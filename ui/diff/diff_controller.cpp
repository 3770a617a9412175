/*
 * Wires the diff into the window: it builds the show, save and copy actions and the F8 shortcuts,
 * lays a DiffView over the result area and puts a ChangeSummary in the status area. followRunStart
 * sets m_inputKept and followInput clears it, and followRun compares the two areas' documents on
 * m_job only if the mark lasted to the end of a loaded run. takeComparison stores the answer and
 * refreshes the summary, view and actions. forget cancels the job and drops everything whenever
 * either text changes. Saving runs on m_saveJob with its own shared copies, and copying builds the
 * text on the calling thread under a size cap.
 */
#include "ui/diff/diff_controller.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QShortcut>

#include "core/diff/unified_diff.h"
#include "platform/files/encoded_writing.h"
#include "platform/files/text_limit.h"
#include "ui/diff/change_summary.h"
#include "ui/diff/diff_view.h"
#include "ui/messages/diff_messages.h"
#include "ui/run/run_record.h"
#include "ui/text_view/input_area.h"
#include "ui/text_view/text_change.h"
#include "ui/window/window_host.h"

namespace {

// The names that the diff's header lines give the two texts.
constexpr std::string_view kInputName = "入力";
constexpr std::string_view kResultName = "結果";

// The largest diff put on the clipboard: more is no text to paste anywhere, and making it
// would hold up the window; a file takes any size.
constexpr std::size_t kLargestCopied = std::size_t(4) << 20;

} // namespace

DiffController::DiffController(WindowHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("DiffController"));
    QWidget *window = m_host.windowWidget();

    // Checkable, and toggling only reruns updateView, so a checked item with no comparison leaves
    // the result area showing.
    m_show = new QAction(QStringLiteral("差分を表示"), this);
    m_show->setObjectName(QStringLiteral("ShowDiff"));
    m_show->setCheckable(true);
    m_show->setShortcut(QKeySequence(Qt::Key_F7));
    m_show->setShortcutContext(Qt::WindowShortcut);
    window->addAction(m_show); // the key works with the menu closed
    m_host.addAction(MenuSection::View, m_show);
    connect(m_show, &QAction::toggled, this, [this] { updateView(); });

    m_save = new QAction(QStringLiteral("差分を保存…"), this);
    m_save->setObjectName(QStringLiteral("SaveDiff"));
    m_host.addAction(MenuSection::FileSave, m_save);
    connect(m_save, &QAction::triggered, this, &DiffController::chooseFile);
    m_copy = new QAction(QStringLiteral("差分をコピー"), this);
    m_copy->setObjectName(QStringLiteral("CopyDiff"));
    m_host.addAction(MenuSection::FileSave, m_copy);
    connect(m_copy, &QAction::triggered, this, &DiffController::copyToClipboard);

    // The view stands over the result area's rectangle, wherever the layout puts it.
    TextView *result = m_host.controls().result;
    // A sibling of the result area, so the result's geometry is in the same coordinates and covers
    // it exactly; the event filter repeats this on every move and resize.
    m_view = new DiffView(result->parentWidget());
    m_view->hide();
    result->installEventFilter(this);
    // forget costs little when nothing is held, because it returns before touching the view or the
    // summary.
    connect(result, &TextView::textChanged, this, [this] { forget(); });

    m_summary = new ChangeSummary(window);
    m_host.placeInStatusArea(StatusPlace::Location, m_summary);
    connect(m_summary, &ChangeSummary::nextRequested, m_view, &DiffView::showNextChange);
    connect(m_summary, &ChangeSummary::previousRequested, m_view, &DiffView::showPreviousChange);
    // Keeps the summary's position in step with every move of the view, including the reset that
    // setComparison emits.
    connect(m_view, &DiffView::currentChangeChanged, this, [this] {
        m_summary->setPosition(m_view->currentChange(), m_view->changeCount());
    });

    // Only while the change is shown: F8 is free otherwise.
    m_next = new QShortcut(QKeySequence(Qt::Key_F8), window);
    connect(m_next, &QShortcut::activated, m_view, &DiffView::showNextChange);
    m_previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8), window);
    connect(m_previous, &QShortcut::activated, m_view, &DiffView::showPreviousChange);
    // With no comparison yet, these calls start the shortcuts and the save and copy actions
    // disabled.
    updateView();
    updateActions();
}

DiffController::~DiffController()
{
    // Undoes the constructor's installEventFilter so the result area stops routing events to this
    // object.
    m_host.controls().result->removeEventFilter(this);
}

void DiffController::followRunStart()
{
    // followInput clears this if the input changes while the run is under way, and followRun then
    // skips the comparison.
    m_inputKept = true;
}

void DiffController::followInput(const TextChange &)
{
    m_inputKept = false;
    forget();
}

void DiffController::followRun(const RunRecord &record)
{
    // Reads and resets the mark in one step, so a second run end without a new start compares
    // nothing. Example: start, edit the input, end gives false and no comparison.
    const bool inputKept = std::exchange(m_inputKept, false);
    if (!record.loaded() || !inputKept)
        return;
    const MainWindowControls &ui = m_host.controls();
    compare(ui.input->document(), ui.result->document());
}

void DiffController::compare(olvenar::TextDocument input, olvenar::TextDocument result)
{
    // Drops any earlier comparison and cancels its job before this one is marked as under way.
    forget();
    m_comparing = true;
    m_summary->showComparing();
    // With no limit set and the available memory unknown (negative), the limit stays at the
    // largest size_t. Example: 8,000,000,000 bytes available gives 6,000,000,000.
    std::size_t limit = std::size_t(-1);
    if (m_memoryLimit) {
        limit = *m_memoryLimit;
    } else if (const qint64 available = availableMemoryBytes(); available >= 0) {
        // What the window and the texts need besides stays free.
        limit = std::size_t(available) / 4 * 3;
    }
    // Kept here as well: takeComparison hands them to the view, and save and copy read them beside
    // m_comparison.
    m_input = input;
    m_result = result;
    // The worker reads its own copies of the texts, which share their bytes.
    m_job.start(
        [input = std::move(input), result = std::move(result), limit](std::stop_token stop) {
            Compared compared;
            auto outcome = olvenar::CompareTexts(input, result, limit, stop);
            if (!outcome)
                return compared; // stopped: the answer is dropped
            if (!outcome->ok()) {
                compared.refused = outcome->failure();
                return compared;
            }
            compared.comparison = std::move(outcome->value());
            // The row index is built on the worker too, so the view receives it ready and shares
            // it read-only.
            compared.rows = std::make_shared<olvenar::DiffRows>(compared.comparison.hunks,
                                                                compared.comparison.resultLines);
            return compared;
        },
        [this](Compared answer) { takeComparison(std::move(answer)); });
}

void DiffController::takeComparison(Compared answer)
{
    m_comparing = false;
    if (answer.refused) {
        // A refusal leaves m_comparison null, so the texts are let go and updateActions keeps save
        // and copy disabled.
        m_input = m_result = olvenar::TextDocument();
        m_summary->showRefusal(comparisonRefusedStatus(),
                               comparisonRefusedDetails(*answer.refused));
    } else {
        // Shared and const, so a save job can keep reading it after a later forget resets this
        // pointer.
        m_comparison =
            std::make_shared<const olvenar::TextComparison>(std::move(answer.comparison));
        m_summary->showComparison(*m_comparison);
        m_view->setComparison(m_input, m_result, std::move(answer.rows));
    }
    updateView();
    updateActions();
    emit compared();
}

void DiffController::forget()
{
    m_job.cancel();
    // m_comparing counts as held, so cancelling a job that is under way still clears the summary's
    // waiting state.
    const bool had = m_comparing || m_comparison;
    m_comparing = false;
    m_comparison.reset();
    m_input = m_result = olvenar::TextDocument();
    if (!had)
        return;
    m_view->clearComparison();
    m_summary->clear();
    updateView();
    updateActions();
}

void DiffController::updateView()
{
    // F8 and the navigation buttons follow the same rule as the view: the item must be checked and
    // a comparison must be present.
    const bool shown = m_show->isChecked() && m_comparison;
    m_next->setEnabled(shown);
    m_previous->setEnabled(shown);
    m_summary->showNavigation(shown);
    m_summary->setPosition(m_view->currentChange(), m_view->changeCount());
    // When visibility stays the same, only the navigation and the position are refreshed.
    if (shown == m_view->isVisible())
        return;
    TextView *result = m_host.controls().result;
    if (shown) {
        placeView();
        m_view->raise();
        m_view->show();
        if (result->hasFocus())
            m_view->setFocus(Qt::OtherFocusReason);
    } else {
        // Read before hiding, because hiding a focused widget moves the focus elsewhere.
        const bool hadFocus = m_view->hasFocus();
        m_view->hide();
        if (hadFocus)
            result->setFocus(Qt::OtherFocusReason);
    }
}

void DiffController::updateActions()
{
    // Identical texts have no diff to write, so both actions stay disabled; saving also waits for
    // a save under way to end.
    const bool changed = m_comparison && !m_comparison->identical();
    m_save->setEnabled(changed && !m_saving);
    m_copy->setEnabled(changed);
}

void DiffController::placeView()
{
    m_view->setGeometry(m_host.controls().result->geometry());
}

bool DiffController::eventFilter(QObject *watched, QEvent *event)
{
    // Only moves and resizes of the result area matter, and the event is always passed on.
    if (watched == m_host.controls().result
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeView();
    return QObject::eventFilter(watched, event);
}

void DiffController::chooseFile()
{
    // The menu item is disabled in these cases, and this check also covers direct calls.
    if (!m_comparison || m_saving)
        return;
    // Opened with open() and deleted on close; saveTo runs only when a file is accepted. It starts
    // in the folder of the last save, or else in the home folder.
    auto *dialog = new QFileDialog(m_host.windowWidget(), QStringLiteral("差分を保存"),
                                   m_lastFolder.isEmpty() ? QDir::homePath() : m_lastFolder,
                                   QStringLiteral("差分 (*.diff *.patch);;すべてのファイル (*)"));
    dialog->setObjectName(QStringLiteral("SaveDiffDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("diff"));
    dialog->selectFile(QStringLiteral("差分.diff"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, &DiffController::saveTo);
    dialog->open();
}

void DiffController::saveTo(const QString &path)
{
    // saveTo is public, so the states that disable the menu item are checked again here.
    if (!m_comparison || m_saving)
        return;
    m_saving = true;
    // Remembered even if the save later fails.
    m_lastFolder = QFileInfo(path).absolutePath();
    updateActions();
    m_saveJob.start(
        [input = m_input, result = m_result, comparison = m_comparison,
         path](std::stop_token) {
            return saveBytesAtomically(path, [&](const BytePartSink &sink) {
                return olvenar::WriteUnifiedDiff(input, result, *comparison, kInputName,
                                                 kResultName, sink);
            });
        },
        [this, path](olvenar::Result<void> saved) {
            // m_saving is cleared before the status line, the message or the signal, so the action
            // is enabled again when they run.
            m_saving = false;
            updateActions();
            if (saved)
                m_host.say(QStringLiteral("差分を保存しました: %1").arg(QDir::toNativeSeparators(path)));
            else
                m_host.showMessage(diffNotSavedMessage(saved.failure()));
            emit this->saved();
        });
}

void DiffController::copyToClipboard()
{
    if (!m_comparison || m_comparison->identical())
        return;
    // Measured first, so an oversized diff is refused without building its text. Example:
    // 5,242,880 bytes exceeds 4 << 20 = 4,194,304, and only the message shows.
    const std::size_t size =
        olvenar::UnifiedDiffSize(m_input, m_result, *m_comparison, kInputName, kResultName);
    if (size > kLargestCopied) {
        m_host.showMessage(diffTooLargeToCopyMessage(size, kLargestCopied));
        return;
    }
    const std::string text =
        olvenar::UnifiedDiffText(m_input, m_result, *m_comparison, kInputName, kResultName);
    // The diff text is UTF-8; passing the size explicitly converts the whole string.
    QApplication::clipboard()->setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
    m_host.say(QStringLiteral("差分をクリップボードにコピーしました"));
}
