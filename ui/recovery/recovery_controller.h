#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

#include "core/journal/journal_record.h"
#include "core/result/result.h"
#include "platform/journal/instance_journal.h"
#include "platform/journal/leftover_journals.h"
#include "platform/journal/referenced_input.h"

class ExchangeController;
struct TextChange;
class WindowHost;

// The journal of the work in progress, so that nothing typed is lost to a crash: what the user
// typed or pasted into the input area, the command field, the parameters and the encoding,
// written on a worker at most kQuietMs after the last change (at once after kTypedBeforeWrite
// typed characters), and removed when the window closes normally. At start it offers the
// journal that an instance which did not end normally left: "復元", "破棄" or "差分を見る".
class RecoveryController : public QObject
{
    Q_OBJECT
public:
    static constexpr int kQuietMs = 2000;
    static constexpr std::size_t kTypedBeforeWrite = 200;

    // `folder` holds the journals (journalFolder()).
    RecoveryController(WindowHost &host, ExchangeController &exchange, const QString &folder,
                       QObject *parent = nullptr);
    ~RecoveryController() override;

    // Looks for a journal left by an instance that did not end normally, on a worker, and asks
    // about it; says which damaged journals were set aside. Before anything else at start.
    void offerLeftover();
    // The window's first show: offers a leftover once, before anything else the user does.
    void startUp();
    // Whether the search that offerLeftover started is still under way.
    bool isLookingForLeftover() const { return m_lookingForLeftover != nullptr; }
    // The window closes normally: the journal goes, and the next start asks nothing.
    void finish();

    // A change of the input area, with its origin.
    void followInput(const TextChange &change);
    // The input area holds the file at `path` as it was loaded: once edited, the input is
    // journaled as a reference to it plus the edits, never copied whole.
    void followFileShown(const QString &path);

    // This instance's journal.
    QString journalPath() const { return m_journal.path(); }
    // What the journal would hold now.
    olvenar::JournalRecord currentRecord() const;

signals:
    // A write of the journal ended (whether it failed is said on the status line).
    void written();
    // The search that offerLeftover started has ended: the question is asked, or there was
    // nothing to ask about.
    void leftoverLookedFor();

private:
    void noteChange(std::size_t typed);
    void writeNow();
    void writeEnded();
    void askAboutLeftover();
    void answerLeftover(int answer);
    void restore(const olvenar::JournalRecord &record);
    void sayWhatWasSetAside(const std::vector<SetAsideJournal> &setAside);
    void referTo(const QString &path, olvenar::TextBufferPtr bytes);

    WindowHost &m_host;
    ExchangeController &m_exchange;
    QString m_folder;
    InstanceJournal m_journal;
    QTimer m_quiet;
    QFutureWatcher<olvenar::Result<void>> m_writing;
    bool m_writeAgain = false;
    bool m_inputEdited = false;   // the input area holds the user's own text
    std::size_t m_inputBytes = 0; // its size at the last change
    std::size_t m_typedSinceWrite = 0;
    bool m_finished = false;
    // The file that the input was loaded from, with its bytes as the input area holds them.
    std::shared_ptr<ReferencedFile> m_source;
    std::optional<LeftoverJournal> m_leftover;
    olvenar::TextBufferPtr m_leftoverFileBytes; // the file the leftover's input refers to
    QFutureWatcherBase *m_lookingForLeftover = nullptr;
    bool m_startedUp = false;
    bool m_discardLeftoverOnWrite = false; // restored: the leftover goes once this one holds it
    std::vector<SetAsideJournal> m_setAside;
};
