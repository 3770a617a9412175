#include "ui/folder_pane/folder_pane.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileSystemWatcher>
#include <QFileInfo>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include "ui/folder_pane/folder_listing.h"
#include "ui/folder_pane/list_width_rows.h"

namespace {

constexpr int kPathRole = Qt::UserRole;
// A program that writes many files at once is shown once it pauses: a tenth of a second after
// the last change.
constexpr int kChangeSettleMs = 100;

olvenar::Failure paneFailure(olvenar::FailureKind kind, const QString &subject)
{
    olvenar::Failure failure;
    failure.kind = kind;
    failure.subject = QDir::toNativeSeparators(subject).toStdString();
    return failure;
}

// The pane's own form of a folder: absolute, "/" as separator, no "." or "..", and a final
// separator only at the top of a file system. Empty for an empty text.
QString normalFolder(const QString &path)
{
    if (path.trimmed().isEmpty())
        return {};
    return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
}

// The folders from the top of the file system down to `folder`, top first.
QStringList chainOf(const QString &folder)
{
    QStringList chain;
    QString step = folder;
    while (true) {
        chain.prepend(step);
        const QString parent = QFileInfo(step).path();
        if (QDir(step).isRoot() || parent == step)
            break;
        step = parent;
    }
    return chain;
}

QString shownName(const QString &folder)
{
    return QDir(folder).isRoot() ? QDir::toNativeSeparators(folder) : QFileInfo(folder).fileName();
}

// Restores a flag when the scope ends, also when it ends early.
class FillingScope
{
public:
    explicit FillingScope(bool &flag)
        : m_flag(flag)
        , m_old(flag)
    {
        m_flag = true;
    }
    ~FillingScope() { m_flag = m_old; }
    FillingScope(const FillingScope &) = delete;
    FillingScope &operator=(const FillingScope &) = delete;

private:
    bool &m_flag;
    bool m_old;
};

} // namespace

FolderPane::FolderPane(int pane, QComboBox *driveList, QListWidget *folderList,
                       QListWidget *fileList, QObject *parent, VolumeSource volumes)
    : QObject(parent)
    , m_pane(pane)
    , m_driveList(driveList)
    , m_folderList(folderList)
    , m_fileList(fileList)
    , m_volumeSource(std::move(volumes))
{
    m_folderList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_folderList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A few rows high: a sideways scroll bar would take one of them, so long names are cut.
    m_folderList->setItemDelegate(new ListWidthRowDelegate(m_folderList));
    m_folderList->setTextElideMode(Qt::ElideRight);
    m_folderList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fileList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_fileList->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_watcher = new QFileSystemWatcher(this);
    m_changed = new QTimer(this);
    m_changed->setSingleShot(true);
    m_changed->setInterval(kChangeSettleMs);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_changed,
            qOverload<>(&QTimer::start));
    connect(m_changed, &QTimer::timeout, this, &FolderPane::showChangedFolder);

    refreshDrives();
    // The process's current folder, shown even when it cannot be read: the pane needs a
    // folder to stand on, and the user can move on from its chain.
    const QString start = normalFolder(QDir::currentPath());
    showDriveOf(start);
    const olvenar::Result<FolderListing> listing = readFolder(start, m_pattern);
    showListing(start, listing.ok() ? *listing : FolderListing{});

    connect(m_driveList, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_filling)
            static_cast<void>(runDriveChange(index)); // failed() has told the window
    });
    connect(m_folderList, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { onFolderOpened(item->data(kPathRole).toString()); });
    connect(m_fileList, &QListWidget::itemSelectionChanged, this,
            &FolderPane::onFileSelectionChanged);
    m_driveList->installEventFilter(this);
    m_fileList->viewport()->installEventFilter(this);
}

QString FolderPane::folder() const
{
    return QDir::toNativeSeparators(m_folder);
}

QString FolderPane::drive() const
{
    const int index = m_driveList ? m_driveList->currentIndex() : -1;
    if (index < 0 || index >= m_volumes.size())
        return {};
    return QDir::toNativeSeparators(m_volumes[index].rootPath);
}

QString FolderPane::selectedFileName() const
{
    const QList<QListWidgetItem *> selected = m_fileList->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

olvenar::Result<void> FolderPane::setDrive(const QString &path)
{
    refreshDrives();
    const int index = volumeHolding(m_volumes, path);
    if (index < 0)
        return paneFailure(olvenar::FailureKind::NoDrive, path);
    if (index == m_driveList->currentIndex())
        return {};
    {
        const FillingScope filling(m_filling);
        m_driveList->setCurrentIndex(index);
    }
    return runDriveChange(index);
}

olvenar::Result<void> FolderPane::setFolder(const QString &path)
{
    return moveTo(path);
}

olvenar::Result<void> FolderPane::refresh()
{
    refreshDrives();
    const olvenar::Result<FolderListing> listing = readFolder(m_folder, m_pattern);
    if (!listing.ok())
        return listing.failure();
    showListing(m_folder, *listing);
    return {};
}

olvenar::Result<void> FolderPane::setPattern(const QString &pattern)
{
    m_pattern = pattern;
    const olvenar::Result<FolderListing> listing = readFolder(m_folder, m_pattern);
    if (!listing.ok())
        return listing.failure();
    fillFileList(listing->files, selectedFileName());
    return {};
}

olvenar::Result<void> FolderPane::setFileName(const QString &fullPathOrEmpty)
{
    if (fullPathOrEmpty.isEmpty())
        return {};
    const QFileInfo file(QDir::fromNativeSeparators(fullPathOrEmpty));
    olvenar::Result<void> moved = moveTo(file.absolutePath());
    if (moved.ok())
        selectFile(file.fileName());
    return moved;
}

bool FolderPane::eventFilter(QObject *watched, QEvent *event)
{
    // Drives come and go (media, network mounts): the list is read again just before the user
    // looks at it.
    if (watched == m_driveList &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress))
        refreshDrives();
    // A press, and a drag with the button held, may pass the selection over several files; the
    // file that is selected when the button is let go is the one the user clicked. Clicking the
    // selected file again counts too: that is how the user asks for it once more.
    if (m_fileList && watched == m_fileList->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_fileMouseDown = true;
            m_fileSelectedWhileDown = false;
        } else if (event->type() == QEvent::MouseButtonRelease && m_fileMouseDown) {
            m_fileMouseDown = false;
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            const QListWidgetItem *hit = m_fileList->itemAt(at);
            if (!selectedFileName().isEmpty() &&
                (m_fileSelectedWhileDown || (hit && hit->isSelected())))
                emit fileClicked(m_pane);
        }
    }
    return QObject::eventFilter(watched, event);
}

olvenar::Result<void> FolderPane::moveTo(const QString &path)
{
    const QString target = normalFolder(path);
    if (target.isEmpty())
        return paneFailure(olvenar::FailureKind::NotFound, QString()); // no folder named
    if (target == m_folder)
        return {};
    const olvenar::Result<FolderListing> listing = readFolder(target, m_pattern);
    if (!listing.ok())
        return listing.failure();
    showListing(target, *listing);
    emit folderChanged(m_pane, folder());
    return {};
}

void FolderPane::watch(const QString &folder)
{
    // Only the folder shown: files that the tool or anyone else makes or removes there show
    // at once.
    if (!m_watcher->directories().isEmpty())
        m_watcher->removePaths(m_watcher->directories());
    m_watcher->addPath(folder);
}

void FolderPane::showChangedFolder()
{
    const olvenar::Result<FolderListing> listing = readFolder(m_folder, m_pattern);
    if (!listing.ok())
        return; // gone or unreadable now: the lists keep what they showed
    // As the user left them: the same file selected, both lists scrolled where they were.
    const int fileScroll = m_fileList->verticalScrollBar()->value();
    const int folderScroll = m_folderList->verticalScrollBar()->value();
    {
        const FillingScope filling(m_filling);
        const QString selected = selectedFileName();
        m_fileList->clear();
        m_fileList->addItems(listing->files);
        if (const QList<QListWidgetItem *> found = m_fileList->findItems(selected, Qt::MatchExactly);
            !selected.isEmpty() && !found.isEmpty())
            m_fileList->setCurrentItem(found.first());
    }
    m_fileList->verticalScrollBar()->setValue(fileScroll);
    if (listing->subfolders != m_subfolders) {
        fillFolderList(listing->subfolders);
        m_folderList->verticalScrollBar()->setValue(folderScroll);
    }
}

void FolderPane::showListing(const QString &folder, const FolderListing &listing)
{
    const QString keepSelected = folder == m_folder ? selectedFileName() : QString();
    if (folder != m_folder || m_watcher->directories().isEmpty())
        watch(folder);
    m_folder = folder;
    const int drive = volumeHolding(m_volumes, folder);
    if (drive >= 0)
        m_driveFolders.insert(m_volumes[drive].rootPath, folder);
    fillFolderList(listing.subfolders);
    fillFileList(listing.files, keepSelected);
}

void FolderPane::fillFolderList(const QStringList &subfolders)
{
    const FillingScope filling(m_filling);
    m_subfolders = subfolders;
    const QIcon openIcon = m_folderList->style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = m_folderList->style()->standardIcon(QStyle::SP_DirClosedIcon);
    const auto addRow = [&](const QString &path, const QString &name, int depth,
                            const QIcon &icon) {
        auto *item = new QListWidgetItem(icon, QString(depth * 2, QLatin1Char(' ')) + name);
        item->setData(kPathRole, path);
        item->setData(Qt::ToolTipRole, QDir::toNativeSeparators(path));
        item->setData(Qt::AccessibleTextRole, name);
        m_folderList->addItem(item);
        return item;
    };

    m_folderList->clear();
    const QStringList chain = chainOf(m_folder);
    QListWidgetItem *current = nullptr;
    for (qsizetype depth = 0; depth < chain.size(); ++depth)
        current = addRow(chain[depth], shownName(chain[depth]), int(depth), openIcon);
    const QString base =
        m_folder.endsWith(QLatin1Char('/')) ? m_folder : m_folder + QLatin1Char('/');
    for (const QString &name : subfolders)
        addRow(base + name, name, int(chain.size()), closedIcon);
    m_folderList->setCurrentItem(current);
    // The user came here to go on down: the current folder leads, its subfolders follow.
    m_folderList->scrollToItem(current, QAbstractItemView::PositionAtTop);
}

void FolderPane::fillFileList(const QStringList &files, const QString &keepSelected)
{
    {
        const FillingScope filling(m_filling);
        m_fileList->clear();
        m_fileList->addItems(files);
    }
    if (!keepSelected.isEmpty())
        selectFile(keepSelected);
}

void FolderPane::selectFile(const QString &name)
{
    const FillingScope filling(m_filling);
    const QList<QListWidgetItem *> found = m_fileList->findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return;
    m_fileList->setCurrentItem(found.first());
    m_fileList->scrollToItem(found.first());
}

void FolderPane::refreshDrives()
{
    QList<Volume> volumes = m_volumeSource();
    const int index = m_driveList->currentIndex();
    const Volume shown = index >= 0 && index < m_volumes.size() ? m_volumes[index] : Volume{};
    // A drive that has gone while the list shows it stays in the list until another is chosen.
    if (!shown.rootPath.isEmpty() && !volumes.contains(shown))
        volumes.append(shown);
    if (volumes == m_volumes)
        return;
    const FillingScope filling(m_filling);
    m_volumes = volumes;
    m_driveList->clear();
    for (const Volume &volume : m_volumes) {
        m_driveList->addItem(volume.label);
        m_driveList->setItemData(m_driveList->count() - 1,
                                 QDir::toNativeSeparators(volume.rootPath), Qt::ToolTipRole);
    }
    m_driveList->setCurrentIndex(int(m_volumes.indexOf(shown)));
}

void FolderPane::showDriveOf(const QString &folder)
{
    const FillingScope filling(m_filling);
    const int index = volumeHolding(m_volumes, folder);
    if (index >= 0)
        m_driveList->setCurrentIndex(index);
}

// A drive's current folder is the folder this pane showed last on it; before the pane has been
// there, the process's current folder when the drive holds it, otherwise the drive's top. A
// folder that has gone since gives way to the nearest folder above it that is still there.
QString FolderPane::currentFolderOfDrive(const QString &root) const
{
    QString folder = m_driveFolders.value(root);
    if (folder.isEmpty()) {
        const QString process = normalFolder(QDir::currentPath());
        const int holder = volumeHolding(m_volumes, process);
        folder = holder >= 0 && m_volumes[holder].rootPath == root ? process : root;
    }
    while (folder != root && !QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    return folder;
}

olvenar::Result<void> FolderPane::runDriveChange(int index)
{
    if (index < 0 || index >= m_volumes.size())
        return paneFailure(olvenar::FailureKind::NoDrive, QString());
    olvenar::Result<void> moved = moveTo(currentFolderOfDrive(m_volumes[index].rootPath));
    if (!moved.ok())
        emit failed(m_pane, moved.failure());
    return moved;
}

void FolderPane::onFolderOpened(const QString &folder)
{
    if (m_filling)
        return;
    const olvenar::Result<void> moved = moveTo(folder);
    if (!moved.ok()) {
        emit failed(m_pane, moved.failure());
        return;
    }
    // The user may climb out of the drive through the chain; the drive list then names the
    // drive that holds the folder, without a drive change of its own.
    showDriveOf(m_folder);
}

void FolderPane::onFileSelectionChanged()
{
    if (m_filling || selectedFileName().isEmpty())
        return;
    if (m_fileMouseDown)
        m_fileSelectedWhileDown = true;
    else
        emit fileClicked(m_pane);
}
