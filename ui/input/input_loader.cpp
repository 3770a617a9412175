#include "ui/input/input_loader.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QScrollBar>

#include "core/settings/remembered_folders.h"
#include "platform/files/input_file.h"
#include "platform/files/out_of_memory.h"
#include "platform/files/text_limit.h"
#include "ui/input/first_screen.h"
#include "ui/input/outside_files.h"
#include "ui/input/status_location.h"
#include "ui/messages/failure_text.h"
#include "ui/messages/opening_messages.h"
#include "ui/panes/panes_controller.h"
#include "ui/text_view/input_area.h"
#include "ui/window/window_host.h"

// What a worker hands back for one input file: its text with the rows measured, or why it
// could not be read. The worker holds nothing of the window's.
struct LoadedInputFile
{
    QString path;
    olvenar::Result<olvenar::TextDocument> document = olvenar::TextDocument();
    std::optional<RowIndex> rows;
};

namespace {

// What the first screen of a large file reads: more than the rows of a tall window hold, and
// quick to read from any disk.
constexpr qint64 kFirstScreenBytes = 256 * 1024;

// How often the status line says how far the reading has come: seldom enough to cost nothing.
constexpr int kProgressIntervalMs = 500;

QString defaultFileChooser(QWidget *parent, const QString &previous)
{
    // No filter, no title or folder of our own; a cancel keeps the name confirmed before.
    const QString chosen = QFileDialog::getOpenFileName(parent, QString(), previous);
    return chosen.isEmpty() ? previous : chosen;
}

QString notOpenedText(const OutsideFiles &files)
{
    return notOpenedText(files.moreFiles, files.folders, files.notLocal);
}

} // namespace

InputLoader::InputLoader(WindowHost &host, PanesController &panes, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_panes(panes)
    , m_chooseFile(defaultFileChooser)
{
    setObjectName(QStringLiteral("InputLoader"));
    m_location = new StatusLocation;
    m_host.placeInStatusArea(StatusPlace::Location, m_location);
    m_progressTimer.setInterval(kProgressIntervalMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &InputLoader::sayProgress);

    auto *open = new QAction(QStringLiteral("開く"), this);
    open->setObjectName(QStringLiteral("Open"));
    connect(open, &QAction::triggered, this, &InputLoader::open);
    m_host.addAction(MenuSection::FileOpen, open);

    InputArea *input = m_host.controls().input;
    connect(input, &TextView::textChanged, this, &InputLoader::onInputChanged);
    connect(input, &TextView::filesDropped, this, &InputLoader::onFilesDropped);
    connect(&m_panes, &PanesController::fileChosen, this, [this](int pane, const QString &path) {
        if (pane == olvenar::kInputPane)
            load(path);
    });
    showStartFolder();
}

InputLoader::~InputLoader() = default;

void InputLoader::open()
{
    const QString chosen = m_chooseFile(m_host.windowWidget(), m_openFileName);
    const bool confirmed = !chosen.isEmpty() && chosen != m_openFileName;
    if (confirmed) {
        // As a dialog that does not keep the current directory: later runs start their
        // commands in the chosen file's folder.
        QDir::setCurrent(QFileInfo(chosen).absolutePath());
    }
    m_openFileName = chosen;
    m_panes.showInputPaneAt(chosen);
    showStartFolder();
}

void InputLoader::openFiles(const QStringList &paths)
{
    const OutsideFiles files = sortOutsideFiles(urlsOfPaths(paths));
    if (!files.file.isEmpty()) {
        // As a file confirmed in the Open dialog: the input pane shows its folder, remembers
        // it, and later runs start their commands there. A file that is not there moves
        // nothing; its reading says what is wrong.
        if (QFileInfo::exists(files.file)) {
            QDir::setCurrent(QFileInfo(files.file).absolutePath());
            m_openFileName = files.file;
            m_panes.showInputPaneAt(files.file);
            showStartFolder();
        }
        load(files.file);
    }
    if (!files.allOpened())
        m_host.showMessage(notOpenedText(files));
}

void InputLoader::onFilesDropped(const QList<QUrl> &urls)
{
    // Loaded as one step that Undo takes back; a file that is refused changes nothing.
    const OutsideFiles files = sortOutsideFiles(urls);
    if (!files.file.isEmpty())
        load(files.file);
    if (!files.allOpened())
        m_host.showMessage(notOpenedText(files));
}

void InputLoader::load(const QString &path)
{
    // The newest click, drop or command line wins.
    const bool wasLoading = isLoading();
    m_loading.cancel();
    endFirstScreen();
    // A file past the size limit is refused at once, before anything is read: only a file that
    // will be read takes the worker.
    const qint64 size = QFileInfo(path).size();
    if (size <= m_largestInstantInput || size > largestMappableText()) {
        if (wasLoading)
            m_host.say(QString()); // what was being read is no longer wanted
        auto loaded = std::make_shared<LoadedInputFile>();
        loaded->path = path;
        loaded->document = readInputDocument(path);
        if (!loaded->document) {
            // The input area keeps what it held.
            m_host.showMessage(failureText(loaded->document.failure()));
            return;
        }
        show(path, std::move(loaded));
        return;
    }
    m_loadingPath = path;
    auto progress = std::make_shared<ReadingProgress>();
    m_progress = progress;
    sayProgress();
    m_progressTimer.start();
    showFirstScreen(path);
    m_loading.start(
        [path, progress](std::stop_token) {
            auto loaded = std::make_shared<LoadedInputFile>();
            loaded->path = path;
            loaded->document = readInputDocument(path, progress.get());
            try {
                if (loaded->document)
                    loaded->rows = olvenar::BuildRowIndex(*loaded->document);
            } catch (const std::bad_alloc &) {
                loaded->document = outOfMemoryFailure(path, qint64(loaded->document->size()));
            }
            return loaded;
        },
        [this](std::shared_ptr<LoadedInputFile> loaded) { onLoaded(std::move(loaded)); });
}

void InputLoader::sayProgress()
{
    const QString shownPath = QDir::toNativeSeparators(m_loadingPath);
    const int percent = m_progress ? m_progress->percent() : 0;
    m_host.say(percent > 0 ? QStringLiteral("読み込み中… %1%  %2").arg(percent).arg(shownPath)
                           : QStringLiteral("読み込み中… %1").arg(shownPath));
}

void InputLoader::showFirstScreen(const QString &path)
{
    std::optional<olvenar::TextDocument> leading = readFirstScreen(path, kFirstScreenBytes);
    if (!leading)
        return; // the area keeps its text in view until the whole file is read
    InputArea *input = m_host.controls().input;
    m_firstScreen = new FirstScreen(*input, std::move(*leading));
    // Files dropped on it are meant for the area.
    connect(m_firstScreen, &TextView::filesDropped, this, &InputLoader::onFilesDropped);
    input->setFileOnItsWay(path);
}

int InputLoader::endFirstScreen()
{
    m_progressTimer.stop();
    m_progress.reset();
    InputArea *input = m_host.controls().input;
    input->setFileOnItsWay(QString());
    if (!m_firstScreen)
        return 0;
    FirstScreen *screen = m_firstScreen;
    m_firstScreen = nullptr;
    const int scrolled = screen->verticalScrollBar()->value();
    if (screen->hasFocus())
        input->setFocus();
    // Later: this may run inside the first screen's own handling of a drop.
    screen->hide();
    screen->deleteLater();
    return scrolled;
}

void InputLoader::onLoaded(std::shared_ptr<LoadedInputFile> loaded)
{
    const int scrolled = endFirstScreen();
    const QString shownPath = QDir::toNativeSeparators(loaded->path);
    if (!loaded->document) {
        m_host.say(QStringLiteral("読み込めませんでした: %1").arg(shownPath));
        // The input area keeps its text.
        m_host.showMessage(failureText(loaded->document.failure()));
        return;
    }
    const QString path = loaded->path;
    show(path, std::move(loaded));
    // The file's text takes over where the user had scrolled its first screen to: the rows
    // are the same.
    m_host.controls().input->verticalScrollBar()->setValue(scrolled);
    m_host.say(QStringLiteral("読み込みました: %1").arg(shownPath));
}

void InputLoader::show(const QString &path, std::shared_ptr<LoadedInputFile> loaded)
{
    m_showing = path;
    m_host.controls().input->replaceWholeText(*loaded->document, TextOrigin::File,
                                              std::move(loaded->rows));
    m_showing.clear();
    emit fileShown(path);
}

void InputLoader::onInputChanged(const TextChange &change)
{
    // Something else put its text into the area while a file was on its way (Move up, Clear,
    // a restored journal): that text is the newer choice.
    if (m_firstScreen && m_showing.isEmpty()) {
        m_loading.cancel();
        endFirstScreen();
        m_host.say(QString());
    }
    const bool put = change.kind == TextChange::Kind::Edit && change.wholeText;
    if (put && change.origin == TextOrigin::File && !m_showing.isEmpty())
        m_location->showInputFile(m_showing);
    else if (put && change.origin == TextOrigin::MovedUp)
        m_location->showMovedUp();
    else
        m_location->forgetInput(); // the text is the user's own now
}

void InputLoader::showStartFolder()
{
    m_location->showStartFolder(QDir::currentPath());
}
