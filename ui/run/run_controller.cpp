#include "ui/run/run_controller.h"

#include <QAction>
#include <QDir>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QThreadPool>

#include "core/command/command_line.h"
#include "core/settings/run_options.h"
#include "platform/desktop/script_files.h"
#include "ui/exchange/exchange_controller.h"
#include "ui/exchange/unencodable_question.h"
#include "ui/messages/encoding_messages.h"
#include "ui/messages/run_messages.h"
#include "ui/run/outcome_text.h"
#include "ui/text_view/input_area.h"
#include "ui/widgets/fitted_caption.h"
#include "ui/window/command_script.h"
#include "ui/window/window_host.h"

RunController::RunController(WindowHost &host, const CommandScript &script,
                             ExchangeController &exchange, const QString &exchangeParent,
                             QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_script(script)
    , m_exchange(exchange)
{
    setObjectName(QStringLiteral("RunController"));
    m_cycle = new RunCycle(exchangeParent, this);
    connect(m_cycle, &RunCycle::phaseChanged, this, &RunController::onPhaseChanged);
    connect(m_cycle, &RunCycle::commandFinished, this, &RunController::onCommandFinished);
    connect(m_cycle, &RunCycle::ended, this, &RunController::onEnded);

    const MainWindowControls &ui = m_host.controls();
    // Ctrl+Z in the result area brings back the result before the one it shows.
    ui.result->setUndoWhileReadOnly(true);
    connect(ui.run, &QPushButton::clicked, this, &RunController::run);
    connect(ui.moveUp, &QPushButton::clicked, this, &RunController::moveUp);
    connect(ui.clear, &QPushButton::clicked, this, &RunController::clear);

    m_quoteParameters = new QAction(QStringLiteral("引数を1つの語として渡す"), this);
    m_quoteParameters->setObjectName(QStringLiteral("QuoteParameters"));
    m_quoteParameters->setCheckable(true);
    m_quoteParameters->setChecked(olvenar::ReadQuoteParameters(m_host.settings()));
    connect(m_quoteParameters, &QAction::toggled, this, [this](bool on) {
        olvenar::StoreQuoteParameters(m_host.settings(), on);
        emit parametersQuotingChanged();
    });
    m_host.addAction(MenuSection::FileRunOptions, m_quoteParameters);
    createKeys();

    // Made now so that it exists for the whole life of the instance; a failure here is said
    // when the user runs a command, which tries again.
    (void)m_cycle->prepareFolder();
}

RunController::~RunController()
{
    // A command that still runs ends, and the workers finish, before anything they report to.
    delete m_cycle;
    m_cycle = nullptr;
}

void RunController::createKeys()
{
    const MainWindowControls &ui = m_host.controls();
    // Return and the keypad's Enter are two keys; users press either. They act as a click on
    // "実行" does, under its rules: nothing while a run is under way (the button is disabled
    // then), nothing for a blank command.
    const QKeySequence runKeys[] = {
        QKeySequence(Qt::CTRL | Qt::Key_Return),
        QKeySequence(Qt::CTRL | Qt::Key_Enter),
        QKeySequence(Qt::Key_F5),
    };
    for (const QKeySequence &keys : runKeys) {
        auto *shortcut = new QShortcut(keys, m_host.windowWidget());
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, ui.run, &QPushButton::click);
    }
    ui.run->setToolTip(QStringLiteral("コマンドを実行します (Ctrl+Enter または F5)"));
    fitPlaceholder(ui.command, {QStringLiteral("コマンドを入力するか、スクリプトを選んでください"),
                                QStringLiteral("コマンドを入力、またはスクリプトを選択"),
                                QStringLiteral("コマンドかスクリプトを")});

    // The arrow of the button's caption, with Alt: Up alone steps through the history in the
    // command field and moves the caret in the text areas.
    auto *moveUpKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Up), m_host.windowWidget());
    moveUpKey->setAutoRepeat(false);
    connect(moveUpKey, &QShortcut::activated, ui.moveUp, &QPushButton::click);
    ui.moveUp->setToolTip(QStringLiteral("結果を入力エリアに移します (Alt+↑)"));

    m_stopKey = new QShortcut(QKeySequence(Qt::Key_Escape), m_host.windowWidget());
    m_stopKey->setEnabled(false);
    connect(m_stopKey, &QShortcut::activated, this, &RunController::stop);
}

std::array<QString, 3> RunController::parametersForRun() const
{
    std::array<QString, 3> parameters;
    const bool quote = m_quoteParameters->isChecked();
    const MainWindowControls &ui = m_host.controls();
    for (std::size_t k = 0; k < parameters.size(); ++k) {
        const QString typed = ui.parameters[k]->text();
        parameters[k] = quote ? QString::fromStdString(olvenar::QuoteParameter(
                                    typed.toStdString(), platformCommandInterpreter()))
                              : typed;
    }
    return parameters;
}

void RunController::run()
{
    if (m_cycle->isBusy())
        return;
    const MainWindowControls &ui = m_host.controls();
    if (olvenar::TrimCommandText(ui.command->text().toStdString()).empty())
        return;
    // The area shows the first screen of a file while the rest is read; the text behind it is
    // the one before, which the user no longer sees.
    if (!ui.input->fileOnItsWay().isEmpty()) {
        m_host.say(QStringLiteral("入力ファイルを読み込んでいます。読み終えてから実行してください: %1")
                       .arg(QDir::toNativeSeparators(ui.input->fileOnItsWay())));
        return;
    }

    // Everything the run works on is taken now: what is typed or picked while it runs belongs
    // to the next run.
    Fields fields = takeFields();
    m_start = fields.start;
    m_formatFollowsScript = fields.formatFollowsScript;
    m_replacedCharacters = 0;
    m_clock.start();
    runAgain(std::move(fields.request));
}

RunController::Fields RunController::takeFields() const
{
    const MainWindowControls &ui = m_host.controls();
    Fields fields;
    RunStart &start = fields.start;
    start.command = ui.command->text();
    for (std::size_t k = 0; k < start.typedParameters.size(); ++k)
        start.typedParameters[k] = ui.parameters[k]->text();
    start.scriptPath = m_script.scriptOf(start.command);

    RunRequest &request = fields.request;
    request.command = start.command;
    request.parameters = parametersForRun();
    request.input = ui.input->document(); // shares the bytes, copies none
    const olvenar::ExchangeChoice choice = m_exchange.formatForRun(start.scriptPath);
    request.format = choice.format;
    fields.formatFollowsScript = choice.followsScript;
    return fields;
}

void RunController::runAgain(RunRequest request)
{
    // Kept until the cycle's end, the text shared, not copied: a run asked about again (what
    // its encoding lacks) runs on what the fields and the text held at the click.
    m_request = request;
    if (const olvenar::Result<void> started = m_cycle->start(std::move(request)); !started) {
        m_host.showMessage(folderNotMadeMessage(started.failure()));
        m_host.say(folderNotMadeStatus());
    }
}

void RunController::onPhaseChanged(RunCycle::Phase phase)
{
    if (phase == RunCycle::Phase::Saving)
        m_host.controls().run->setEnabled(false);
    if (phase == RunCycle::Phase::Running)
        emit started(m_start);
    // Only a run that has not yet loaded its result can be stopped.
    m_stopKey->setEnabled(phase == RunCycle::Phase::Saving || phase == RunCycle::Phase::Running);
}

void RunController::onCommandFinished(const RunOutcome &outcome)
{
    if (outcome.end != RunOutcome::End::FailedToStart)
        setButtonColour(m_host.controls().run, kRunButtonRunColour);
}

void RunController::onEnded(const RunCycleEnd &end)
{
    RunRecord record;
    record.end = end;
    record.outcome = m_cycle->outcome();
    record.commandLine = m_cycle->commandLine();
    record.command = m_cycle->request().command;
    record.parameters = m_cycle->request().parameters;
    record.format = m_cycle->request().format;
    record.formatFollowsScript = m_formatFollowsScript;
    record.replacedCharacters = m_replacedCharacters;
    record.elapsedMs = m_clock.isValid() ? m_clock.elapsed() : 0;
    if (end.what == RunCycleEnd::What::Loaded)
        showResult(record);
    else
        showFailure(end);
    if (end.failure.kind != olvenar::FailureKind::Unencodable)
        m_request = RunRequest(); // lets go of the text the run took

    m_stopKey->setEnabled(false);
    m_host.controls().run->setEnabled(true);
    emit ended(record);
}

void RunController::showResult(RunRecord &record)
{
    LoadedResult loaded = m_cycle->takeResult();
    record.report = loaded.report;
    record.cutShort = loaded.cutShort;
    TextView *area = m_host.controls().result;
    // One step that Ctrl+Z in the result area takes back: a run that went wrong never loses
    // the result before it.
    area->replaceWholeText(loaded.document, TextOrigin::Run, std::move(loaded.rows));
    // Move up asks before it passes on what a run that went wrong wrote, or a result that may
    // be cut short.
    const bool whole = record.cutShort == WriteRoom::Enough;
    m_questionable = record.succeeded() && whole ? olvenar::TextDocument() : area->document();
    m_questionableIsCutShort = !whole;
}

void RunController::showFailure(const RunCycleEnd &end)
{
    switch (end.what) {
    case RunCycleEnd::What::Loaded:
    case RunCycleEnd::What::StoppedWhileSaving:
    case RunCycleEnd::What::StoppedWhileRunning:
        return; // the status line says so
    case RunCycleEnd::What::SaveFailed:
        if (end.failure.kind == olvenar::FailureKind::Unencodable)
            offerToRunReplacing(end.failure);
        else
            m_host.showMessage(inputNotSavedMessage(end.failure));
        return;
    case RunCycleEnd::What::StartFailed:
        m_host.showMessage(commandNotStartedMessage(end.failure));
        return;
    case RunCycleEnd::What::LoadFailed: {
        // What the command said about an end that was not clean often tells why its output
        // is missing.
        const RunOutcome &outcome = m_cycle->outcome();
        const bool clean = outcome.end == RunOutcome::End::Exited && outcome.exitCode == 0 &&
                           outcome.errorOutput.trimmed().isEmpty();
        m_host.showMessage(
            resultNotLoadedMessage(end.failure, clean ? QString() : describeOutcome(outcome)));
        return;
    }
    }
}

void RunController::offerToRunReplacing(const olvenar::Failure &failure)
{
    RunRequest request = std::exchange(m_request, RunRequest());
    const QString encoding = exchangeEncodingName(request.format);
    m_host.ask(unencodableQuestion(failure, encoding, QStringLiteral("実行"),
                                   QStringLiteral("RunReplacing")),
               [this, request = std::move(request), count = failure.size](bool replace) mutable {
                   if (!replace || m_cycle->isBusy())
                       return;
                   request.replaceUnencodable = true;
                   m_replacedCharacters = count;
                   runAgain(std::move(request));
               });
}

void RunController::stop()
{
    // A cycle that is loading its result goes to its end; the others say at once that they
    // are stopping, since the command may take a moment to end.
    const RunCycle::Phase phase = m_cycle->phase();
    if (phase == RunCycle::Phase::Saving || phase == RunCycle::Phase::Running)
        emit stopping();
    m_cycle->stop();
}

void RunController::moveUp()
{
    const TextView *result = m_host.controls().result;
    const bool empty = result->document().empty();
    const bool failed =
        !empty && !m_questionable.empty() && result->document().sharesBytesWith(m_questionable);
    if (!empty && !failed) {
        moveUpNow();
        return;
    }
    Question question;
    question.objectName = QStringLiteral("MoveUpQuestion");
    question.text = empty ? QStringLiteral("結果エリアは空です。入力エリアを空にしますか？\n\n"
                                           "入力エリアの今のテキストは Ctrl+Z で戻せます。")
                    : m_questionableIsCutShort
                        ? moveUpIncompleteQuestion()
                        : QStringLiteral("結果エリアは、うまく終わらなかった実行の出力です。"
                                         "入力エリアに移しますか？\n\n"
                                         "入力エリアの今のテキストは Ctrl+Z で戻せます。");
    question.acceptText = QStringLiteral("上に移動");
    question.acceptObjectName = QStringLiteral("MoveUpAnyway");
    m_host.ask(question, [this](bool goOn) {
        if (goOn)
            moveUpNow();
    });
}

void RunController::moveUpNow()
{
    // The result's bytes, shared: nothing is copied or decoded, whatever its size.
    m_host.controls().input->replaceWholeText(m_host.controls().result->document(),
                                              TextOrigin::MovedUp);
}

void RunController::clear()
{
    m_host.controls().result->replaceWholeText(olvenar::TextDocument(), TextOrigin::Run);
    emit cleared();
}

void RunController::finish()
{
    if (m_cycle->phase() == RunCycle::Phase::Running)
        m_cycle->stop();
}
