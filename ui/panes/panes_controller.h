#pragma once

#include <QObject>
#include <QString>
#include <array>

#include "platform/settings/opened_settings.h"

class FolderMemory;
class FolderPane;
class QLabel;
class WindowHost;

// The two folder panes: start-up (the window at the screen's bottom-right corner, the panes'
// file patterns, the settings keys and the remembered folders), the saving rule on every
// folder change, the Edit buttons, and what a pick in a file list leads to. The line in the
// status area's corner says what of the settings could not be kept.
class PanesController : public QObject
{
    Q_OBJECT
public:
    // `store` is the settings store as the window opened it.
    PanesController(WindowHost &host, const OpenedSettings &store, QObject *parent = nullptr);
    ~PanesController() override;

    FolderPane *pane(int index) const { return m_panes[std::size_t(index)]; }

    // Runs start-up once, when the window is about to appear for the first time.
    void startUp();
    // Moves the input pane to the folder of `fileName` and shows the file there, as a file
    // confirmed in the Open dialog does; an empty name only lists the pane's folder again.
    void showInputPaneAt(const QString &fileName);
    // Whether the command history is kept in the settings store; the corner says when not.
    void setHistoryKept(bool kept);
    // A last chance for folders that the settings store did not take before.
    void finish();

signals:
    // A file was picked in a pane's file list, by the mouse or the keyboard; `fullPath` is
    // composed as the list shows it. The list is disabled until the handlers have returned.
    void fileChosen(int pane, const QString &fullPath);

private:
    void onFileClicked(int pane);
    void onEditClicked(int pane);
    void placeAtBottomRight();
    void showSettingsState();

    WindowHost &m_host;
    const OpenedSettings &m_store;
    FolderMemory *m_folderMemory = nullptr;
    QLabel *m_settingsState = nullptr;
    std::array<FolderPane *, 2> m_panes{};
    bool m_startedUp = false;
    bool m_historyKept = true;
};
