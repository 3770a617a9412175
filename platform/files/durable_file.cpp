#include "platform/files/durable_file.h"

#include <QFileInfo>
#include <string>

namespace {

// Parts are gathered up to this size before they are written, so that a text of many small
// pieces costs few calls to the system.
constexpr std::size_t kWriteBuffer = std::size_t(1) << 20;

olvenar::Failure stepFailure(const QString &path, const FileSteps &steps)
{
    return {olvenar::FailureKind::System, path.toStdString(), steps.lastError().toStdString()};
}

} // namespace

olvenar::Result<void> replaceFileDurably(
    const QString &path, const std::function<bool(const std::function<bool(std::string_view)> &)> &write,
    const QString &previousPath, FileSteps &steps)
{
    const QString temporary = path + QStringLiteral(".new");
    // A temporary file that a crash left behind is only ever an unfinished write.
    steps.remove(temporary);
    const int handle = steps.create(temporary);
    if (handle < 0)
        return stepFailure(path, steps);
    const auto giveUp = [&](bool open) -> olvenar::Result<void> {
        olvenar::Failure failure = stepFailure(path, steps);
        if (open)
            steps.close(handle);
        steps.remove(temporary);
        return failure;
    };

    std::string buffer;
    buffer.reserve(kWriteBuffer);
    bool failed = false;
    const bool whole = write([&](std::string_view part) {
        if (buffer.size() + part.size() > kWriteBuffer) {
            failed = !steps.write(handle, buffer);
            buffer.clear();
        }
        if (!failed && part.size() >= kWriteBuffer)
            failed = !steps.write(handle, part);
        else if (!failed)
            buffer.append(part);
        return !failed;
    });
    if (!whole || failed || !steps.write(handle, buffer) || !steps.sync(handle))
        return giveUp(true);
    if (!steps.close(handle))
        return giveUp(false);
    if (!previousPath.isEmpty() && QFileInfo::exists(path) && !steps.rename(path, previousPath))
        return giveUp(false);
    if (!steps.rename(temporary, path))
        return giveUp(false);
    if (!steps.syncFolder(QFileInfo(path).absolutePath()))
        return stepFailure(path, steps);
    return {};
}
