#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

#include "platform/threads/latest_job.h"

class FirstScreen;
class PanesController;
struct ReadingProgress;
class StatusLocation;
class WindowHost;
struct LoadedInputFile;
struct OutsideFiles;
struct TextChange;

// Texts into the input area: a file picked in the input pane, named on the command line or
// dropped on the area; and "ファイル" → "開く", which moves the input pane and the folder in which
// commands start. A file over a few megabytes is read and measured on a worker while the
// window goes on, and the newest click, drop or command line wins: its first screen shows at
// once in the area's place (FirstScreen), however large the file, and the status line says
// how far the reading has come. The status area's third line says where the input came from
// and where commands start.
class InputLoader : public QObject
{
    Q_OBJECT
public:
    InputLoader(WindowHost &host, PanesController &panes, QObject *parent = nullptr);
    ~InputLoader() override;

    // Opens the files named on the command line, once the window has started up: the input
    // pane moves to the first file's folder as Open moves it, and the file is loaded as a
    // click on it there loads it. What is not opened is named in a message.
    void openFiles(const QStringList &paths);
    // Loads the file into the input area as one step that Undo takes back; a file that cannot
    // be read changes nothing and is named in a message.
    void load(const QString &path);

    // How Open asks for a file: given the name confirmed last, returns the name to use (the
    // same one when the user cancels). Tests give a chooser of their own.
    using FileChooser = std::function<QString(QWidget *parent, const QString &previous)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    // Input files larger than this many bytes are read on a worker while the window goes on
    // answering; smaller ones at once, as the click. Tests set a small one.
    void setLargestInstantInput(qint64 bytes) { m_largestInstantInput = bytes; }
    // Whether a file is being read on a worker.
    bool isLoading() const { return m_loading.isRunning(); }

    // The folder in which commands start may have changed.
    void showStartFolder();

signals:
    // The input area holds the file at `path` now, as it was loaded.
    void fileShown(const QString &path);

private:
    void open();
    void onInputChanged(const TextChange &change);
    void onFilesDropped(const QList<QUrl> &urls);
    void show(const QString &path, std::shared_ptr<LoadedInputFile> loaded);
    void onLoaded(std::shared_ptr<LoadedInputFile> loaded);
    void showFirstScreen(const QString &path);
    // Returns how far the user had scrolled the first screen.
    int endFirstScreen();
    void sayProgress();

    WindowHost &m_host;
    PanesController &m_panes;
    StatusLocation *m_location = nullptr;
    FileChooser m_chooseFile;
    QString m_openFileName; // the file confirmed last in the Open dialog
    QString m_showing;      // the file being put into the input area
    qint64 m_largestInstantInput = 8 * 1024 * 1024;
    LatestJob<std::shared_ptr<LoadedInputFile>> m_loading{this};
    QString m_loadingPath;                       // the file being read on a worker
    std::shared_ptr<ReadingProgress> m_progress; // how far its reading has come
    QTimer m_progressTimer;
    QPointer<FirstScreen> m_firstScreen;
};
