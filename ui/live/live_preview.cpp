#include "ui/live/live_preview.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "core/command/command_line.h"
#include "core/document/leading_lines.h"
#include "core/settings/run_options.h"
#include "ui/live/preview_mark.h"
#include "ui/live/preview_words.h"
#include "ui/messages/failure_text.h"
#include "ui/run/run_controller.h"
#include "ui/text_view/input_area.h"
#include "ui/widgets/elided_label.h"
#include "ui/window/window_host.h"

LivePreview::LivePreview(WindowHost &host, RunController &run, const QString &exchangeParent,
                         QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_run(run)
{
    setObjectName(QStringLiteral("LivePreview"));
    m_runner = new PreviewRunner(exchangeParent, this);
    connect(m_runner, &PreviewRunner::ended, this, &LivePreview::onPreviewEnded);
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kQuietMs);
    connect(&m_quiet, &QTimer::timeout, this, &LivePreview::startPreview);

    const MainWindowControls &ui = m_host.controls();
    m_switch = new QAction(QStringLiteral("自動実行"), this);
    m_switch->setObjectName(QStringLiteral("AutoRun"));
    m_switch->setCheckable(true);
    m_switch->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    m_switch->setShortcutContext(Qt::WindowShortcut);
    m_host.addAction(MenuSection::FileRunOptions, m_switch);
    const QString lack = sandboxLackText(m_runner->sandbox());
    if (!lack.isEmpty()) {
        m_switch->setEnabled(false);
        m_switch->setToolTip(lack);
        m_switch->setStatusTip(lack);
        // A menu hides its items' tooltips unless told otherwise.
        for (QObject *holder : m_switch->associatedObjects()) {
            if (auto *menu = qobject_cast<QMenu *>(holder))
                menu->setToolTipsVisible(true);
        }
    }

    m_state = new QLabel(QStringLiteral("自動実行"));
    m_state->setObjectName(QStringLiteral("AutoRunState"));
    m_state->setToolTip(QStringLiteral("コマンドや引数を変えると、サンドボックスの中で"
                                       "プレビューします (Ctrl+Shift+L で切り替え)"));
    m_state->hide();
    m_host.placeInStatusArea(StatusPlace::Corner, m_state);
    m_note = new ElidedLabel(Qt::ElideRight);
    m_note->setObjectName(QStringLiteral("PreviewNote"));
    m_note->hide();
    m_host.placeInStatusArea(StatusPlace::BesideRunLine, m_note);
    m_mark = new PreviewMark(ui.result);

    connect(ui.command, &QLineEdit::textChanged, this, &LivePreview::followEdit);
    for (QLineEdit *parameter : ui.parameters)
        connect(parameter, &QLineEdit::textChanged, this, &LivePreview::followEdit);
    connect(ui.result, &TextView::textChanged, this, &LivePreview::followResult);
    // "実行" is the real thing: a preview under way or waiting gives way to it.
    connect(&m_run.cycle(), &RunCycle::phaseChanged, this, [this](RunCycle::Phase phase) {
        if (phase == RunCycle::Phase::Saving)
            followRunStart();
    });

    const bool remembered = olvenar::ReadOptionSwitch(m_host.settings(), olvenar::kAutoRunValue);
    m_switch->setChecked(remembered && m_switch->isEnabled());
    setOn(m_switch->isChecked());
    connect(m_switch, &QAction::toggled, this, [this](bool on) {
        olvenar::StoreOptionSwitch(m_host.settings(), olvenar::kAutoRunValue, on);
        setOn(on);
    });
}

LivePreview::~LivePreview()
{
    // The runner ends its preview with everything it started as it goes.
    delete m_runner;
    m_runner = nullptr;
}

void LivePreview::setOn(bool on)
{
    m_state->setVisible(on);
    if (on) {
        // What the fields hold now is shown at once, after the same quiet.
        followEdit();
        return;
    }
    m_quiet.stop();
    m_startWhenIdle = false;
    m_runner->cancel();
    setNote(QString());
}

void LivePreview::followEdit()
{
    if (!m_switch->isChecked())
        return;
    // A newer edit makes the preview under way stale: it ends now, with all it started, and
    // the next starts once the fields are left alone.
    m_runner->cancel();
    m_startWhenIdle = false;
    m_quiet.start();
}

void LivePreview::followRunStart()
{
    m_quiet.stop();
    m_startWhenIdle = false;
    m_runner->cancel();
    setNote(QString()); // it spoke of a preview; the run's own line takes over
}

void LivePreview::startPreview()
{
    if (!m_switch->isChecked() || m_run.isBusy())
        return;
    if (m_runner->isBusy()) {
        m_startWhenIdle = true; // the cancelled one is still ending
        return;
    }
    RunController::Fields fields = m_run.takeFields();
    if (olvenar::TrimCommandText(fields.request.command.toStdString()).empty())
        return;
    const LeadingLines sample = leadingLines(fields.request.input, kSampleBytes);
    fields.request.input = sample.text;
    m_sampleNote = sample.cut ? sampleNote(sample.lines) : QString();
    if (const olvenar::Result<void> started = m_runner->start(std::move(fields.request)); !started)
        setNote(QStringLiteral("プレビュー: ") + failureText(started.failure()));
}

void LivePreview::onPreviewEnded(const PreviewEnd &end)
{
    if (end.what == PreviewEnd::What::Cancelled) {
        if (std::exchange(m_startWhenIdle, false))
            startPreview();
        return;
    }
    if (end.what == PreviewEnd::What::Shown) {
        LoadedResult loaded = m_runner->takeResult();
        // A preview never empties the result area: a command that writes nothing (yet) is
        // most often one still being typed.
        if (loaded.document.empty()) {
            setNote(QStringLiteral("プレビュー: 出力なし"));
        } else {
            m_shown = loaded.document;
            m_host.controls().result->replaceWholeText(loaded.document, TextOrigin::Preview,
                                                       std::move(loaded.rows));
            setNote(m_sampleNote);
        }
    } else {
        // The last good preview stays; the failure is said beside it.
        setNote(previewEndText(end));
    }
    emit previewEnded(end);
}

void LivePreview::followResult()
{
    // By the bytes shown, not by the last change: Ctrl+Z in the result area can bring back
    // a real result, or the preview again.
    const bool shown =
        !m_shown.empty() && m_host.controls().result->document().sharesBytesWith(m_shown);
    if (shown == m_previewShown)
        return;
    m_previewShown = shown;
    m_mark->setVisible(shown);
    m_host.controls().moveUp->setEnabled(!shown);
    emit previewShownChanged(shown);
}

void LivePreview::setNote(const QString &text)
{
    m_note->setFullText(text);
    m_note->setVisible(!text.isEmpty());
}

void LivePreview::finish()
{
    m_quiet.stop();
    m_runner->cancel();
}
