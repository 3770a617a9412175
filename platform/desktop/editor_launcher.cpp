/*
 * Checks the path, asks the platform for its editor command, and starts that command detached with
 * the null device as its input, turning each way of failing into its own Failure kind.
 */
#include "platform/desktop/editor_launcher.h"

#include <QFileInfo>
#include <QProcess>

using olvenar::Failure;
using olvenar::FailureKind;

olvenar::Result<void> openInTextEditor(const QString &filePath)
{
    if (filePath.isEmpty() || QFileInfo(filePath).isDir())
        return Failure{.kind = FailureKind::NothingSelected};
    const std::optional<EditorCommand> command = textEditorCommand(filePath);
    if (!command)
        return Failure{.kind = FailureKind::NoProgram};
    // A local QProcess is enough, because startDetached leaves the started editor running after
    // this object is gone.
    QProcess process;
    process.setProgram(command->program);
    process.setArguments(command->arguments);
    // The null device keeps the editor from reading the tool's own standard input.
    process.setStandardInputFile(QProcess::nullDevice());
    // Detached: the editor belongs to the user, not to this run, and is never waited for.
    if (!process.startDetached())
        return Failure{.kind = FailureKind::System,
                       .subject = command->program.toStdString(),
                       .systemMessage = process.errorString().toStdString(),
                       .operation = olvenar::Operation::Start};
    return {};
}
