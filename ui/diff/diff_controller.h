#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <memory>
#include <optional>

#include "core/diff/diff_rows.h"
#include "core/diff/text_comparison.h"
#include "core/document/text_document.h"
#include "core/result/result.h"
#include "platform/threads/latest_job.h"

class ChangeSummary;
class DiffView;
class QAction;
class QShortcut;
class WindowHost;
struct RunRecord;
struct TextChange;

// What a run changed. After every run that ends with a result, the input it took and the
// result it gave are compared line by line on a worker, and the status area says how many
// lines were added and removed, and how many lines each text has. "表示" → "差分を表示" (F7)
// shows the change in the result area's place (DiffView), with F8 and Shift+F8 (and the
// buttons beside the summary) going from change to change; the result area keeps its text
// and shows it again when the item is unchecked. "ファイル" → "差分を保存…" and "差分をコピー"
// write the change as a unified diff, which `patch` applies to the input to give the result.
//
// A comparison holds only for the texts the run worked on: a newer run, an edit of the input
// (Move up, a file loaded) or a change of the result area (Clear, Undo there) stops the one
// under way and takes the one shown away.
class DiffController : public QObject
{
    Q_OBJECT
public:
    explicit DiffController(WindowHost &host, QObject *parent = nullptr);
    ~DiffController() override;

    DiffView *view() const { return m_view; }
    ChangeSummary *summary() const { return m_summary; }
    QAction *showAction() const { return m_show; }
    QAction *saveAction() const { return m_save; }
    QAction *copyAction() const { return m_copy; }

    // A comparison is under way, whose answer the summary waits for.
    bool isComparing() const { return m_comparing; }
    bool hasComparison() const { return m_comparison != nullptr; }
    // The most memory a comparison may take; by default what the machine has available.
    void setMemoryLimit(std::optional<std::size_t> bytes) { m_memoryLimit = bytes; }

    // Writes the change to `path` on a worker (what "差分を保存…" does once a file is chosen);
    // `saved` follows.
    void saveTo(const QString &path);
    bool isSaving() const { return m_saving; }
    // Puts the change on the clipboard as text, as "差分をコピー" does.
    void copyToClipboard();

public slots:
    // A run takes the input area's text now.
    void followRunStart();
    // A run has ended: its result, if any, is compared with the input it took.
    void followRun(const RunRecord &record);
    // The input area's text changed.
    void followInput(const TextChange &change);

signals:
    // The summary of a run is in place (or was refused).
    void compared();
    // A save has ended, well or not (the status line or a message says which).
    void saved();

private:
    // What the worker hands back.
    struct Compared
    {
        std::optional<olvenar::Failure> refused;
        olvenar::TextComparison comparison;
        std::shared_ptr<const olvenar::DiffRows> rows;
    };

    void compare(olvenar::TextDocument input, olvenar::TextDocument result);
    void takeComparison(Compared answer);
    void forget();
    void updateView();
    void updateActions();
    void placeView();
    void chooseFile();
    bool eventFilter(QObject *watched, QEvent *event) override;

    WindowHost &m_host;
    QAction *m_show = nullptr;
    QAction *m_save = nullptr;
    QAction *m_copy = nullptr;
    QShortcut *m_next = nullptr;
    QShortcut *m_previous = nullptr;
    DiffView *m_view = nullptr;
    ChangeSummary *m_summary = nullptr;
    std::optional<std::size_t> m_memoryLimit;

    // The input area still holds the text that the run under way took.
    bool m_inputKept = false;
    bool m_comparing = false;
    LatestJob<Compared> m_job{this};
    // The comparison shown, and the texts it compares.
    std::shared_ptr<const olvenar::TextComparison> m_comparison;
    olvenar::TextDocument m_input;
    olvenar::TextDocument m_result;

    bool m_saving = false;
    LatestJob<olvenar::Result<void>> m_saveJob{this};
    QString m_lastFolder;
};
