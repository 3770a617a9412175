/*
 * Writes each pane's folder to the settings store through the remembered-folder calls and reads it
 * back to check that it took. A folder that did not take waits in m_unstored, and a repeating
 * timer calls storeUnstored until every pane's folder has landed. Between hold and release, folder
 * changes collect in m_held and are stored only on release.
 */
#include "ui/folder_pane/folder_memory.h"

#include <QDir>

#include <utility>

#include "core/settings/regstry.h"
#include "core/settings/remembered_folders.h"
#include "platform/settings/opened_settings.h"

FolderMemory::FolderMemory(const olvenar::Regstry &registry, QObject *parent)
    : QObject(parent)
    , m_registry(registry)
{
    m_retry.setInterval(kRetryIntervalMs);
    connect(&m_retry, &QTimer::timeout, this, &FolderMemory::storeUnstored);
}

void FolderMemory::remember(int pane, const QString &folder)
{
    if (pane < 0 || pane >= int(m_unstored.size()))
        return;
    if (m_holding) {
        m_held[pane] = folder;
        return;
    }
    // An empty waiting value means the folder landed; when it equals the pane's previous state,
    // nothing changed and no signal is sent.
    const QString waiting = store(pane, folder) ? QString() : folder;
    if (waiting == m_unstored[pane])
        return;
    m_unstored[pane] = waiting;
    if (allStored())
        m_retry.stop();
    else if (!m_retry.isActive())
        m_retry.start();
    emit unstoredChanged();
}

bool FolderMemory::store(int pane, const QString &folder)
{
    const std::string value = toSettingsText(QDir::toNativeSeparators(folder));
    // A value that the store holds already is not written again.
    if (olvenar::ReadRememberedFolder(m_registry, pane) == value)
        return true;
    olvenar::StoreRememberedFolder(m_registry, pane, value);
    return olvenar::ReadRememberedFolder(m_registry, pane) == value;
}

void FolderMemory::storeUnstored()
{
    // The keys may be missing too, when the store could not be written at start-up.
    olvenar::CreateRememberedFolderKeys(m_registry);
    for (int pane = 0; pane < int(m_unstored.size()); ++pane) {
        if (!m_unstored[pane].isEmpty())
            remember(pane, QString(m_unstored[pane]));
    }
}

void FolderMemory::hold()
{
    m_holding = true;
}

void FolderMemory::release()
{
    m_holding = false;
    for (int pane = 0; pane < int(m_held.size()); ++pane) {
        if (!m_held[pane].isEmpty())
            remember(pane, std::exchange(m_held[pane], QString()));
    }
}
