#include "platform/preview/sandbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

// bubblewrap's arguments, as a list: nothing here goes through a shell.
std::vector<std::string> bwrapArguments(const QString &bwrap, const QString &workingFolder)
{
    const std::string folder = QFile::encodeName(workingFolder).toStdString();
    // clang-format off
    std::vector<std::string> arguments = {
        QFile::encodeName(bwrap).toStdString(),
        // Network, processes, IPC, host name and user of its own.
        "--unshare-all",
        // Outside the tool's session and terminal: nothing typed at a terminal is faked.
        "--new-session",
        // Everything inside ends with the sandbox's own first process.
        "--die-with-parent",
        "--ro-bind", "/", "/",
        // Devices of its own, read-only like the rest: no shared memory in /dev/shm to fill
        // (a write to a device such as /dev/null still works).
        "--dev", "/dev", "--remount-ro", "/dev",
        "--proc", "/proc",
        // The sockets of the desktop and of the user's services (the session bus, systemd)
        // live under /run and /tmp: a read-only file system does not stop a connection to them.
        "--tmpfs", "/run", "--remount-ro", "/run",
        "--perms", "0700", "--size", std::to_string(kScratchBytes), "--tmpfs", kScratchFolder,
        "--setenv", "TMPDIR", kScratchFolder,
    };
    // clang-format on
    if (!folder.empty()) {
        // The working folder, read-only, also where a scratch folder hid it.
        arguments.insert(arguments.end(), {"--ro-bind", folder, folder, "--chdir", folder});
    }
    arguments.push_back("--");
    return arguments;
}

SandboxCheck tryOnce()
{
    const QString bwrap = QStandardPaths::findExecutable(QStringLiteral("bwrap"));
    if (bwrap.isEmpty())
        return {SandboxCheck::Lack::Program, QString()};
    std::vector<std::string> words = bwrapArguments(bwrap, QDir::rootPath());
    words.push_back("/bin/true");
    QStringList arguments;
    for (auto word = words.begin() + 1; word != words.end(); ++word)
        arguments << QFile::decodeName(QByteArray::fromStdString(*word));
    QProcess trial;
    trial.setProcessChannelMode(QProcess::MergedChannels);
    trial.start(bwrap, arguments);
    if (!trial.waitForFinished(5000)) {
        trial.kill();
        trial.waitForFinished(1000);
        return {SandboxCheck::Lack::Namespaces, trial.errorString()};
    }
    if (trial.exitStatus() != QProcess::NormalExit || trial.exitCode() != 0)
        return {SandboxCheck::Lack::Namespaces, QString::fromLocal8Bit(trial.readAll()).trimmed()};
    return {SandboxCheck::Lack::Nothing, QString()};
}

} // namespace

const SandboxCheck &checkSandbox()
{
    static const SandboxCheck checked = tryOnce();
    return checked;
}

Confinement previewConfinement(const QString &workingFolder, std::int64_t fileSizeLimit,
                               std::int64_t memoryLimit)
{
    if (!checkSandbox().available())
        return {};
    const QString bwrap = QStandardPaths::findExecutable(QStringLiteral("bwrap"));
    return {bwrapArguments(bwrap, workingFolder), fileSizeLimit, memoryLimit};
}
