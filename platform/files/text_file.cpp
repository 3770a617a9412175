#include "platform/files/text_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>

#include "formats/text/memory_pages.h"

namespace {

QString namingFile(const QString &path, const QString &message)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), message);
}

} // namespace

FileBytes readFileBytes(const QString &path, qint64 largest)
{
    FileBytes result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = namingFile(path, file.errorString());
        return result;
    }
    const qint64 size = file.size();
    if (size > largest) {
        const QString tooLarge = QCoreApplication::translate(
            "TextDecoding", "ファイルが大きすぎて読み込めません (%1 バイト、上限 %2 バイト)");
        result.error = namingFile(
            path, tooLarge.arg(QLocale::c().toString(size), QLocale::c().toString(largest)));
        return result;
    }

    // One read of the size seen at opening: a file that grows meanwhile is read as it was.
    result.bytes = QByteArray(qsizetype(size), Qt::Uninitialized);
    adviseLargePages(result.bytes.data(), result.bytes.size());
    qint64 got = 0;
    while (got < size) {
        const qint64 read = file.read(result.bytes.data() + got, size - got);
        if (read < 0) {
            result.bytes = QByteArray();
            result.error = namingFile(path, file.errorString());
            return result;
        }
        if (read == 0)
            break;
        got += read;
    }
    result.bytes.truncate(qsizetype(got));
    result.ok = true;
    return result;
}

LoadedFile loadTextFile(const QString &path, qint64 largest)
{
    LoadedFile loaded;
    FileBytes file = readFileBytes(path, largest);
    if (!file.ok) {
        loaded.error = std::move(file.error);
        return loaded;
    }
    loaded.content = decodeTextFile(file.bytes);
    if (!loaded.content.isText) {
        loaded.error = namingFile(path, loaded.content.problem);
        return loaded;
    }
    loaded.ok = true;
    return loaded;
}
