#include "ui/recovery/recovery_controller.h"

#include <QDialog>
#include <QLineEdit>
#include <QtConcurrent>
#include <algorithm>

#include "platform/journal/referenced_input.h"
#include "ui/exchange/exchange_controller.h"
#include "ui/messages/journal_messages.h"
#include "ui/recovery/journal_differences.h"
#include "ui/text_view/input_area.h"
#include "ui/text_view/text_change.h"
#include "ui/window/window_host.h"

RecoveryController::RecoveryController(WindowHost &host, ExchangeController &exchange,
                                       const QString &folder, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_exchange(exchange)
    , m_folder(folder)
    , m_journal(folder)
{
    setObjectName(QStringLiteral("RecoveryController"));
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kQuietMs);
    connect(&m_quiet, &QTimer::timeout, this, &RecoveryController::writeNow);
    connect(&m_writing, &QFutureWatcher<olvenar::Result<void>>::finished, this,
            &RecoveryController::writeEnded);

    const MainWindowControls &ui = m_host.controls();
    m_inputBytes = ui.input->document().size();
    // The fields as the user types in them; what the program puts there (a picked script, a
    // command recalled from the history) is not work that a crash could take.
    for (QLineEdit *field : {ui.command, ui.parameters[0], ui.parameters[1], ui.parameters[2]})
        connect(field, &QLineEdit::textEdited, this, [this] { noteChange(1); });
    connect(&m_exchange, &ExchangeController::chosenChanged, this, [this] { noteChange(0); });
}

RecoveryController::~RecoveryController()
{
    if (m_lookingForLeftover)
        m_lookingForLeftover->waitForFinished();
    m_writing.waitForFinished();
}

olvenar::JournalRecord RecoveryController::currentRecord() const
{
    const MainWindowControls &ui = m_host.controls();
    olvenar::JournalRecord record;
    if (m_inputEdited) {
        record.input = ui.input->document(); // shares its bytes: nothing is copied here
        if (m_source)
            record.inputFileBytes = m_source->bytes();
    }
    record.command = ui.command->text().toStdString();
    for (std::size_t k = 0; k < record.parameters.size(); ++k)
        record.parameters[k] = ui.parameters[k]->text().toStdString();
    record.encoding = std::int32_t(m_exchange.chosen().encoding);
    record.lineEnds = std::int32_t(m_exchange.chosen().lineEnds);
    return record;
}

void RecoveryController::followInput(const TextChange &change)
{
    const std::size_t bytes = m_host.controls().input->document().size();
    const std::size_t changed = bytes > m_inputBytes ? bytes - m_inputBytes : m_inputBytes - bytes;
    m_inputBytes = bytes;
    // A text that a file, a run or Move up put in place unedited lives where it came from;
    // anything the user did to it since, and any undo or redo, is the user's own work.
    const bool putInPlace = change.kind == TextChange::Kind::Reset ||
                            (change.kind == TextChange::Kind::Edit && change.wholeText &&
                             change.origin != TextOrigin::User);
    const bool fromElsewhere = change.origin == TextOrigin::File ||
                               change.origin == TextOrigin::MovedUp ||
                               change.origin == TextOrigin::Run;
    if (putInPlace && fromElsewhere) {
        m_inputEdited = false;
        m_source.reset(); // a file's comes with fileShown, after this
        noteChange(0);
        return;
    }
    // A text put in place by the program is none of the file's.
    if (change.kind == TextChange::Kind::Reset)
        m_source.reset();
    m_inputEdited = true;
    noteChange(std::max<std::size_t>(changed, 1));
}

void RecoveryController::followFileShown(const QString &path)
{
    if (olvenar::TextBufferPtr bytes = m_host.controls().input->document().soleBufferShared())
        referTo(path, std::move(bytes));
}

void RecoveryController::referTo(const QString &path, olvenar::TextBufferPtr bytes)
{
    m_source = std::make_shared<ReferencedFile>(path, std::move(bytes));
    // The file's ends are hashed now, on a worker, so that the journal after the first edit
    // only looks at the file's size and time.
    static_cast<void>(QtConcurrent::run([source = m_source] { source->identify(); }));
}

void RecoveryController::noteChange(std::size_t typed)
{
    if (m_finished)
        return;
    m_typedSinceWrite += typed;
    if (m_typedSinceWrite >= kTypedBeforeWrite)
        writeNow();
    else
        m_quiet.start();
}

void RecoveryController::writeNow()
{
    m_quiet.stop();
    if (m_finished)
        return;
    if (m_writing.isRunning()) {
        m_writeAgain = true;
        return;
    }
    m_typedSinceWrite = 0;
    // The worker takes a record of its own, whose text shares the input area's bytes.
    m_writing.setFuture(QtConcurrent::run(
        [journal = &m_journal, record = currentRecord(), source = m_source]() mutable {
            // A file that is no longer the bytes it was loaded as cannot stand for them: the
            // input is then journaled whole.
            if (record.inputFileBytes) {
                record.inputFile = source->identify();
                if (!record.inputFile)
                    record.inputFileBytes.reset();
            }
            return journal->write(record);
        }));
}

void RecoveryController::writeEnded()
{
    const olvenar::Result<void> outcome = m_writing.result();
    if (!outcome)
        m_host.say(journalNotWrittenStatus(outcome.failure()));
    else if (m_discardLeftoverOnWrite && m_leftover) {
        m_leftover->discard();
        m_leftover.reset();
        m_discardLeftoverOnWrite = false;
    }
    emit written();
    if (m_writeAgain) {
        m_writeAgain = false;
        writeNow();
    }
}

void RecoveryController::finish()
{
    m_finished = true;
    m_quiet.stop();
    m_writing.waitForFinished();
    // A leftover still being looked for stays for a later start (see offerLeftover).
    m_journal.remove();
    if (m_leftover) {
        // Restored and shown since: the work is this instance's now, and ends with it.
        // Otherwise the question was never answered, and a later start asks again.
        if (m_discardLeftoverOnWrite)
            m_leftover->discard();
        else
            m_leftover->release();
        m_leftover.reset();
    }
}

namespace {

// What a start found of the work a crash left, read on a worker: a journal of a large input
// reads its file again, which must not hold the window.
struct FoundLeftover
{
    LeftoverSearch search;
    olvenar::TextBufferPtr fileBytes; // the file that the input refers to, still the same
};

FoundLeftover lookForLeftover(const QString &folder)
{
    FoundLeftover found{findLeftoverJournal(folder), nullptr};
    if (found.search.found && found.search.found->record.inputFile) {
        olvenar::JournalRecord &record = found.search.found->record;
        RestoredInput input = restoreReferencedInput(*record.inputFile, record.inputSpans);
        record.input = std::move(input.text);
        found.fileBytes = std::move(input.fileBytes);
    }
    return found;
}

} // namespace

void RecoveryController::startUp()
{
    if (m_startedUp)
        return;
    m_startedUp = true;
    offerLeftover();
}

void RecoveryController::offerLeftover()
{
    auto *looking = new QFutureWatcher<std::shared_ptr<FoundLeftover>>(this);
    m_lookingForLeftover = looking;
    connect(looking, &QFutureWatcher<std::shared_ptr<FoundLeftover>>::finished, this,
            [this, looking] {
                const std::shared_ptr<FoundLeftover> found = looking->result();
                looking->deleteLater();
                m_lookingForLeftover = nullptr;
                m_setAside = std::move(found->search.setAside);
                if (m_finished || !found->search.found) {
                    if (found->search.found)
                        found->search.found->release();
                    if (!m_finished)
                        sayWhatWasSetAside(m_setAside);
                    emit leftoverLookedFor();
                    return;
                }
                m_leftover = std::move(found->search.found);
                m_leftoverFileBytes = std::move(found->fileBytes);
                askAboutLeftover();
                emit leftoverLookedFor();
            });
    looking->setFuture(QtConcurrent::run(
        [folder = m_folder] { return std::make_shared<FoundLeftover>(lookForLeftover(folder)); }));
}

void RecoveryController::askAboutLeftover()
{
    ChoiceQuestion question;
    question.text = leftoverWorkQuestion();
    question.objectName = QStringLiteral("LeftoverWorkQuestion");
    question.answers = {{restoreAnswer(), QStringLiteral("RestoreLeftover")},
                        {discardAnswer(), QStringLiteral("DiscardLeftover")},
                        {showDifferencesAnswer(), QStringLiteral("ShowLeftoverDifferences")}};
    question.defaultAnswer = 0;
    m_host.askAmong(question, [this](int answer) { answerLeftover(answer); });
}

void RecoveryController::answerLeftover(int answer)
{
    if (!m_leftover)
        return;
    switch (answer) {
    case 0:
        restore(m_leftover->record);
        m_discardLeftoverOnWrite = true;
        writeNow();
        break;
    case 1:
        m_leftover->discard();
        m_leftover.reset();
        break;
    case 2: {
        QDialog *dialog = openJournalDifferences(
            m_host.windowWidget(), journalDifferencesText(m_leftover->record, currentRecord()));
        // The question comes back once the differences were read.
        connect(
            dialog, &QDialog::finished, this, [this] { askAboutLeftover(); }, Qt::QueuedConnection);
        return;
    }
    default:
        // Closed without an answer: the journal stays for a later start.
        m_leftover->release();
        m_leftover.reset();
        break;
    }
    sayWhatWasSetAside(m_setAside);
    m_setAside.clear();
}

void RecoveryController::restore(const olvenar::JournalRecord &record)
{
    const MainWindowControls &ui = m_host.controls();
    if (record.input) {
        ui.input->replaceWholeText(*record.input, TextOrigin::Program);
        m_inputEdited = true;
        if (record.inputFile && m_leftoverFileBytes)
            referTo(QString::fromStdString(record.inputFile->path), m_leftoverFileBytes);
        else if (record.inputFile)
            m_host.showMessage(
                referencedFileChangedMessage(QString::fromStdString(record.inputFile->path)));
    }
    ui.command->setText(QString::fromStdString(record.command));
    for (std::size_t k = 0; k < record.parameters.size(); ++k)
        ui.parameters[k]->setText(QString::fromStdString(record.parameters[k]));
    olvenar::ExchangeFormat format;
    format.encoding = olvenar::ExchangeEncoding(record.encoding);
    format.lineEnds = olvenar::LineEnds(record.lineEnds);
    const bool known =
        std::find(std::begin(olvenar::kAllExchangeEncodings),
                  std::end(olvenar::kAllExchangeEncodings),
                  format.encoding) != std::end(olvenar::kAllExchangeEncodings) &&
        (format.lineEnds == olvenar::LineEnds::Lf || format.lineEnds == olvenar::LineEnds::CrLf);
    if (known && !(format == m_exchange.chosen()))
        m_exchange.restoreChoice(format);
}

void RecoveryController::sayWhatWasSetAside(const std::vector<SetAsideJournal> &setAside)
{
    QStringList movedTo;
    QStringList leftInPlace;
    for (const SetAsideJournal &file : setAside)
        (file.to.isEmpty() ? leftInPlace : movedTo) << (file.to.isEmpty() ? file.from : file.to);
    if (!movedTo.isEmpty() || !leftInPlace.isEmpty())
        m_host.showMessage(journalsSetAsideMessage(movedTo, leftInPlace));
}
