#include "platform/desktop/editor_launcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "formats/desktop_entry/desktop_entry.h"

namespace {

// Graphical editors that many desktops install, tried in this order when the desktop names
// no usable default for plain text. Each takes the file as its one argument.
const char *const kKnownEditors[] = {
    "gnome-text-editor", "gedit",   "kate",  "kwrite", "mousepad", "pluma", "xed",
    "featherpad",        "leafpad", "geany",
};

// How long the desktop's answer to "which application opens plain text" may take; its tool
// is a shell script that asks the desktop, usually in well under a second.
constexpr int kQueryTimeoutMs = 5000;

// The desktop entry ids that the desktop names as default for plain text, best first.
QStringList defaultTextApplications()
{
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty())
        return {};
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(
        query, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/plain")});
    if (!process.waitForFinished(kQueryTimeoutMs)) {
        process.kill();
        process.waitForFinished(kQueryTimeoutMs);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    const QString answer = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    QStringList ids;
    for (const QString &id : answer.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = id.trimmed();
        if (trimmed.endsWith(QLatin1String(".desktop")) && !trimmed.contains(QLatin1String("..")))
            ids.append(trimmed);
    }
    return ids;
}

// The folders that hold desktop entries, the user's own first, as the XDG conventions name
// them. Read from the environment here rather than through Qt, whose test mode moves them.
QStringList applicationFolders()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    QStringList folders = {dataHome + QStringLiteral("/applications")};
    for (const QString &dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders.append(dir + QStringLiteral("/applications"));
    return folders;
}

// The file of a desktop entry id; a "-" in the id may stand for a subfolder ("kde4-kate"
// lives at "kde4/kate.desktop").
QString desktopEntryFile(const QString &id)
{
    QStringList names = {id};
    for (qsizetype dash = id.indexOf(QLatin1Char('-')); dash > 0;
         dash = id.indexOf(QLatin1Char('-'), dash + 1))
        names.append(id.left(dash) + QLatin1Char('/') + id.mid(dash + 1));
    for (const QString &folder : applicationFolders()) {
        for (const QString &name : names) {
            const QString path = folder + QLatin1Char('/') + name;
            if (QFileInfo(path).isFile())
                return path;
        }
    }
    return {};
}

QString installedProgram(const QString &program)
{
    if (QDir::isAbsolutePath(program))
        return QFileInfo(program).isExecutable() ? program : QString();
    return QStandardPaths::findExecutable(program);
}

// The command of the desktop's default application, when it is one we may use: installed,
// shown by the desktop, and not a program that needs a terminal to show anything.
std::optional<EditorCommand> defaultApplicationCommand(const QString &id, const QString &filePath)
{
    QFile file(desktopEntryFile(id));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<DesktopEntry> entry = parseDesktopEntry(QString::fromUtf8(file.readAll()));
    if (!entry || entry->terminal || entry->hidden)
        return std::nullopt;
    if (!entry->tryExec.isEmpty() && installedProgram(entry->tryExec).isEmpty())
        return std::nullopt;
    std::optional<QStringList> arguments = execArguments(entry->exec, filePath);
    if (!arguments)
        return std::nullopt;
    const QString program = installedProgram(arguments->takeFirst());
    if (program.isEmpty())
        return std::nullopt;
    return EditorCommand{program, *arguments};
}

} // namespace

std::optional<EditorCommand> textEditorCommand(const QString &filePath)
{
    for (const QString &id : defaultTextApplications()) {
        if (std::optional<EditorCommand> command = defaultApplicationCommand(id, filePath))
            return command;
    }
    for (const char *editor : kKnownEditors) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(editor));
        if (!program.isEmpty())
            return EditorCommand{program, {filePath}};
    }
    return std::nullopt;
}
