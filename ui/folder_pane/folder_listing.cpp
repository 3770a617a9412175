#include "ui/folder_pane/folder_listing.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "core/text/file_pattern.h"

namespace {

// Why a folder cannot be listed; nothing when nothing is in the way.
std::optional<olvenar::Failure> folderProblem(const QString &folder)
{
    const QFileInfo info(folder);
    olvenar::Failure failure;
    failure.subject = QDir::toNativeSeparators(folder).toStdString();
    if (!info.exists())
        failure.kind = olvenar::FailureKind::NotFound;
    else if (!info.isDir())
        failure.kind = olvenar::FailureKind::NotAFolder;
    else if (!info.isReadable() || !info.isExecutable())
        failure.kind = olvenar::FailureKind::AccessDenied;
    else
        return std::nullopt;
    return failure;
}

} // namespace

void sortNames(QStringList &names)
{
    // The "C" locale's collation compares code points and knows no numbers; a person reading
    // names there still expects "file2" before "file10".
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Keys once per name rather than a collation per comparison: folders can hold many files.
    std::vector<std::pair<QCollatorSortKey, QString>> keyed;
    keyed.reserve(std::size_t(names.size()));
    for (const QString &name : names)
        keyed.emplace_back(collator.sortKey(name), name);
    std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        const int order = a.first.compare(b.first);
        // Names that the collator holds equal ("a.txt", "A.txt") still get a fixed order.
        return order != 0 ? order < 0 : a.second < b.second;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        names[qsizetype(i)] = std::move(keyed[i].second);
}

olvenar::Result<FolderListing> readFolder(const QString &folder, const QString &pattern)
{
    if (auto problem = folderProblem(folder))
        return std::move(*problem);
    FolderListing listing;
    const QDir dir(folder);
    listing.subfolders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    const std::string patternList = pattern.toStdString();
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files, QDir::NoSort)) {
        // The list leaves pipes, sockets and devices out, and so links to them: a click would
        // only be refused (see openPlainFile).
        if (!entry.isFile())
            continue;
        const QString name = entry.fileName();
        if (olvenar::MatchesFilePattern(name.toStdString(), patternList))
            listing.files.append(name);
    }
    // A folder removed while it was read lists as empty; that is not what it holds.
    if (auto problem = folderProblem(folder))
        return std::move(*problem);
    sortNames(listing.subfolders);
    sortNames(listing.files);
    return listing;
}
