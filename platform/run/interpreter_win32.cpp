#include "platform/run/interpreter.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QWinEventNotifier>

#include "platform/run/interpreter_process_win32.h"

struct InterpreterRun::State
{
    InterpreterProcess process;
    QWinEventNotifier *notifier = nullptr; // a child of the run, while the command runs
    bool reported = false;
    int leftover = 0;
    QString errorOutputPath;
};

namespace {

std::wstring nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

} // namespace

InterpreterRun::InterpreterRun(QObject *parent)
    : QObject(parent), m_state(std::make_unique<State>())
{
}

InterpreterRun::~InterpreterRun()
{
    // The notifier waits on the process handle, which the process closes as it goes.
    delete m_state->notifier;
    m_state->notifier = nullptr;
}

void InterpreterRun::start(const std::string &composedLine, const QString &inputPath,
                           const QString &outputPath, const QString &errorOutputPath,
                           const Confinement &confinement)
{
    std::wstring error;
    if (!confinement.empty()) {
        // Nothing here holds a run in: a run that must change nothing never starts.
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit failedToStart(QStringLiteral("このシステムではサンドボックスを作れません"));
            },
            Qt::QueuedConnection);
        return;
    }
    if (!m_state->process.start(composedLine, nativePath(inputPath), nativePath(outputPath),
                                nativePath(errorOutputPath), error)) {
        // Reported from the event loop, as the end of a command that ran would be.
        const QString message = QString::fromStdWString(error);
        QMetaObject::invokeMethod(
            this, [this, message] { emit failedToStart(message); }, Qt::QueuedConnection);
        return;
    }
    m_state->notifier = new QWinEventNotifier(m_state->process.processHandle(), this);
    connect(m_state->notifier, &QWinEventNotifier::activated, this,
            [this] { reportEnd(); });
    m_state->errorOutputPath = errorOutputPath;
}

// Sends `ended` once, whether the notifier or a blocking wait sees the end first, after what
// the command left running in its job has been ended.
void InterpreterRun::reportEnd()
{
    State &state = *m_state;
    if (state.reported || !state.notifier)
        return;
    state.reported = true;
    state.notifier->setEnabled(false);
    state.leftover = state.process.endLeftovers();
    emit ended(int(state.process.exitCode()), 0);
}

bool InterpreterRun::isRunning() const
{
    return m_state->process.isRunning();
}

void InterpreterRun::endTree(bool)
{
    m_state->process.endTree();
}

bool InterpreterRun::leftRunning() const
{
    return true;
}

int InterpreterRun::leftoverProcesses() const
{
    return m_state->leftover;
}

qint64 InterpreterRun::errorOutputBytes() const
{
    return QFileInfo(m_state->errorOutputPath).size();
}

ErrorOutputKept InterpreterRun::errorOutputKept() const
{
    return {};
}

bool InterpreterRun::waitForFinished(int msecs)
{
    // A negative time waits without end (the system's INFINITE).
    const unsigned long wait = msecs < 0 ? 0xFFFFFFFFUL : static_cast<unsigned long>(msecs);
    if (!m_state->process.waitForEnd(wait))
        return false;
    reportEnd();
    return true;
}

QString signalName(int)
{
    return QString();
}

QString signalAbbreviation(int)
{
    return QString();
}

int signalOfExitStatus(int)
{
    return 0;
}
