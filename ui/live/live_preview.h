#pragma once

#include <QObject>
#include <QTimer>

#include "core/document/text_document.h"
#include "platform/preview/preview_runner.h"

class ElidedLabel;
class PreviewMark;
class QAction;
class QLabel;
class RunController;
class WindowHost;
struct TextChange;

// "自動実行" (Ctrl+Shift+L): while it is on, the result area follows the command as it is
// typed. Once the command field and the parameters have been left alone for kQuietMs, the
// command runs as a preview in the sandbox (platform/preview) over the input area's text, or
// over its first megabyte for a larger one; a newer edit ends the preview under way with
// everything it started. The result area shows a preview marked as one, and neither Move up
// nor saving takes it; a preview that fails leaves what the area shows and says why in the
// status area. "実行" stays the real thing: it ends a preview, runs the whole text unconfined,
// and only it enters the history. Where no sandbox can be made the switch is disabled and says
// why: nothing runs unconfined as a preview.
class LivePreview : public QObject
{
    Q_OBJECT
public:
    static constexpr int kQuietMs = 400;
    // The most of the input that a preview runs on.
    static constexpr std::size_t kSampleBytes = std::size_t(1) << 20;

    // `run` gives the fields as a run takes them and tells of real runs. `exchangeParent` is
    // where the previews' private working folder is made; empty for the system's temporary
    // folder.
    LivePreview(WindowHost &host, RunController &run, const QString &exchangeParent,
                QObject *parent = nullptr);
    ~LivePreview() override;

    QAction *switchAction() const { return m_switch; }
    // The result area shows a preview.
    bool isPreviewShown() const { return m_previewShown; }
    PreviewRunner &runner() { return *m_runner; }

    // Ends a preview that still runs: the window is closing.
    void finish();

signals:
    // A preview ended, other than by a cancel: its output is in the result area, or the
    // status area says why not.
    void previewEnded(const PreviewEnd &end);
    // The result area began or stopped showing a preview.
    void previewShownChanged(bool shown);

private:
    // A real run starts: the preview under way, or waiting for quiet, is dropped.
    void followRunStart();
    void setOn(bool on);
    void followEdit();
    void startPreview();
    void onPreviewEnded(const PreviewEnd &end);
    void followResult();
    void setNote(const QString &text);

    WindowHost &m_host;
    RunController &m_run;
    PreviewRunner *m_runner = nullptr;
    QAction *m_switch = nullptr;
    QLabel *m_state = nullptr;     // "自動実行" while on
    ElidedLabel *m_note = nullptr; // what the preview ran on, or why it failed
    PreviewMark *m_mark = nullptr;
    QTimer m_quiet;
    bool m_startWhenIdle = false;  // quiet came while a cancelled preview was ending
    QString m_sampleNote;          // of the preview under way
    olvenar::TextDocument m_shown; // the preview in the result area
    bool m_previewShown = false;
};
