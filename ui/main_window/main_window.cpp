#include "ui/main_window/main_window.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

#include "core/settings/regstry.h"
#include "platform/journal/journal_folder.h"
#include "ui/chain/chain_controller.h"
#include "ui/command_history/history_controller.h"
#include "ui/diff/diff_controller.h"
#include "ui/exchange/exchange_controller.h"
#include "ui/find/find_controller.h"
#include "ui/help/help_menu.h"
#include "ui/input/input_loader.h"
#include "ui/live/live_preview.h"
#include "ui/main_window/window_icon.h"
#include "ui/messages/clipboard_messages.h"
#include "ui/panes/panes_controller.h"
#include "ui/recovery/recovery_controller.h"
#include "ui/run/run_controller.h"
#include "ui/run/run_status.h"
#include "ui/run/status_line.h"
#include "ui/save/result_saver.h"
#include "ui/script/script_selection.h"
#include "ui/text_view/input_area.h"
#include "ui/view/view_options.h"

namespace {

// The client area keeps the layout's size: nothing is laid out again when the window is
// resized, so a larger window shows more background and a smaller one hides controls.
class LayoutCanvas : public QWidget
{
public:
    using QWidget::QWidget;
    QSize sizeHint() const override
    {
        return {twipsToPixels(kClientWidthTwips), twipsToPixels(kClientHeightTwips)};
    }
    QSize minimumSizeHint() const override { return {0, 0}; }
};

// How long a call on the settings store may hold up the window while another program keeps
// the store locked. Two running copies hold it for milliseconds; a folder that could not be
// stored meanwhile is tried again later (FolderMemory), so a short wait loses nothing.
constexpr int kStoreWaitMs = 200;

} // namespace

MainWindow::MainWindow(const QString &exchangeParent, const QString &settingsPath, QWidget *parent)
    : QMainWindow(parent)
    , m_store(openSettings(settingsPath, kStoreWaitMs))
    , m_registry(std::make_unique<olvenar::Regstry>(*m_store.registry))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Olvenar Ver1.0 By K.Ostrade(Quendrell)"));
    setWindowIcon(makeWindowIcon());
    buildCanvas();
    buildMenus();
    buildStatusArea();
    buildFeatures(exchangeParent);
    showStatusArea();
    // Once the features have placed their lines in the status area. adjustSize() would cap
    // the window at two thirds of the screen.
    resize(sizeHint());
    findChild<ViewOptions *>(QString(), Qt::FindDirectChildrenOnly)->restoreSize();
    m_controls.run->setFocus();
}

MainWindow::~MainWindow()
{
    // Each feature goes before those it was built on, and all before the controls.
    while (!m_features.empty()) {
        delete m_features.back();
        m_features.pop_back();
    }
}

template <class Feature, class... Args> Feature *MainWindow::build(Args &&...args)
{
    auto *feature = new Feature(std::forward<Args>(args)..., this);
    m_features.push_back(feature);
    if constexpr (requires { feature->startUp(); })
        m_startUps.push_back([feature] { feature->startUp(); });
    if constexpr (requires { feature->finish(); })
        m_finishes.push_back([feature] { feature->finish(); });
    return feature;
}

void MainWindow::buildCanvas()
{
    auto *canvas = new LayoutCanvas(this);
    canvas->setObjectName(QStringLiteral("Form1Client"));
    canvas->setAutoFillBackground(true);
    QPalette palette = canvas->palette();
    palette.setColor(QPalette::Window, QColor(colourName(kWindowBackground)));
    canvas->setPalette(palette);
    setCentralWidget(canvas);
    m_controls = buildControls(canvas);
}

void MainWindow::buildFeatures(const QString &exchangeParent)
{
    // In the order in which they need each other: a feature is built after its collaborators.
    WindowHost &host = *this;
    auto *panes = build<PanesController>(host, std::as_const(m_store));
    m_input = build<InputLoader>(host, *panes);
    auto *script = build<ScriptSelection>(host, *panes, m_commandScript);
    auto *exchange = build<ExchangeController>(host, std::as_const(m_commandScript));
    auto *run =
        build<RunController>(host, std::as_const(m_commandScript), *exchange, exchangeParent);
    auto *status = build<RunStatus>(host, *run, m_statusLine);
    auto *history = build<HistoryController>(host, m_store.history.get(), m_commandScript);
    auto *chain = build<ChainController>(host, *panes);
    auto *saver = build<ResultSaver>(host, *panes);
    auto *find = build<FindController>(host);
    auto *diff = build<DiffController>(host);
    auto *live = build<LivePreview>(host, *run, exchangeParent);
    build<ViewOptions>(host);
    auto *recovery = build<RecoveryController>(host, *exchange, journalFolder());
    addHelpMenu(host);

    connect(script, &ScriptSelection::scriptRead, exchange, &ExchangeController::noteScript);
    connect(script, &ScriptSelection::leftoverParametersChanged, status,
            &RunStatus::showLeftoverParameters);
    connect(run, &RunController::started, this, [this, history](const RunStart &start) {
        history->remember(start.command, start.typedParameters, start.scriptPath);
        m_input->showStartFolder();
    });
    connect(run, &RunController::ended, chain, &ChainController::followRun);
    connect(run, &RunController::ended, saver, &ResultSaver::followRun);
    connect(run, &RunController::cleared, chain, &ChainController::followResultCleared);
    connect(m_controls.input, &TextView::textChanged, chain, &ChainController::followInput);
    connect(&run->cycle(), &RunCycle::phaseChanged, diff, [diff](RunCycle::Phase phase) {
        if (phase == RunCycle::Phase::Saving)
            diff->followRunStart();
    });
    connect(run, &RunController::ended, diff, &DiffController::followRun);
    connect(live, &LivePreview::previewShownChanged, saver, &ResultSaver::setResultIsPreview);
    connect(m_controls.input, &TextView::textChanged, diff, &DiffController::followInput);
    connect(&run->cycle(), &RunCycle::phaseChanged, find, [find](RunCycle::Phase phase) {
        if (phase == RunCycle::Phase::Loading)
            find->setResultLoading(true);
    });
    connect(run, &RunController::ended, find, [find] { find->setResultLoading(false); });
    connect(history, &HistoryController::keptChanged, panes, &PanesController::setHistoryKept);
    for (TextView *area : {static_cast<TextView *>(m_controls.input), m_controls.result})
        connect(area, &TextView::copyRefused, this,
                [this](qint64 bytes) { showMessage(copyRefusedText(bytes)); });
    connect(m_controls.input, &TextView::textChanged, recovery, &RecoveryController::followInput);
    connect(m_input, &InputLoader::fileShown, recovery, &RecoveryController::followFileShown);
    panes->setHistoryKept(history->isKept());
}

void MainWindow::openFiles(const QStringList &paths)
{
    m_input->openFiles(paths);
}

void MainWindow::showEvent(QShowEvent *event)
{
    // Start-up runs once, when the window is about to appear for the first time; the question
    // about work that a crash left comes before anything else the user does.
    for (const auto &startUp : m_startUps)
        startUp();
    QMainWindow::showEvent(event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    for (const auto &finish : m_finishes)
        finish();
    QMainWindow::closeEvent(event);
}
