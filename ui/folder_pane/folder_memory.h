#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <array>

namespace olvenar {
class Regstry;
}

// The saving rule for the window's two panes, made sure of: each folder change is stored, read
// back, and when the store did not take it (another program holds its lock, its folder is
// read-only, it could not be opened) the folder is kept and tried again every few seconds,
// until it lands or a newer folder of the same pane replaces it. A folder that the store holds
// already is not written again, so a restore at start-up writes nothing.
class FolderMemory : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRetryIntervalMs = 3000;

    explicit FolderMemory(const olvenar::Regstry &registry, QObject *parent = nullptr);

    void remember(int pane, const QString &folder);
    // The folders that wait to be stored, by pane; empty for a pane whose folder is stored.
    const std::array<QString, 2> &unstored() const { return m_unstored; }
    bool allStored() const { return m_unstored[0].isEmpty() && m_unstored[1].isEmpty(); }
    // Tries the folders that wait once more, now.
    void storeUnstored();

    // Between hold() and release() folder changes are only noted, and release() stores the
    // last one of each pane: a move that passes through another folder on its way (a restore
    // that selects the drive first) then never leaves that folder in the store, even when the
    // program is killed halfway.
    void hold();
    void release();

signals:
    // unstored() changed.
    void unstoredChanged();

private:
    bool store(int pane, const QString &folder);

    const olvenar::Regstry &m_registry;
    std::array<QString, 2> m_unstored;
    std::array<QString, 2> m_held;
    bool m_holding = false;
    QTimer m_retry;
};
