#pragma once

#include <QHash>
#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "platform/settings/opened_settings.h"
#include "ui/window/command_script.h"
#include "ui/window/layout.h"
#include "ui/window/window_host.h"

class InputLoader;
class QBoxLayout;
class StatusLine;
namespace olvenar {
class Regstry;
}

// Form1, the main window: the canvas of the layout's controls, the menu bar with its named
// sections, and the status area. It builds each feature of the window as a controller of its
// own, in the order in which they need each other, and wires their signals; what the window
// does lives in them (ui/run, ui/script, ui/input, ui/panes...).
class MainWindow : public QMainWindow, public WindowHost
{
    Q_OBJECT
public:
    // `exchangeParent` is where the private working folder is made; empty for the system's
    // temporary folder. `settingsPath` is the settings store's file; empty for the user's own.
    explicit MainWindow(const QString &exchangeParent = QString(),
                        const QString &settingsPath = QString(), QWidget *parent = nullptr);
    ~MainWindow() override;

    // Opens the files named on the command line (InputLoader::openFiles).
    void openFiles(const QStringList &paths);

    // WindowHost
    const MainWindowControls &controls() const override { return m_controls; }
    QWidget *windowWidget() override { return this; }
    void showMessage(const QString &text) override;
    void ask(const Question &question, std::function<void(bool goOn)> answer) override;
    void askAmong(const ChoiceQuestion &question, std::function<void(int answer)> answer) override;
    void say(const QString &text) override;
    void addAction(MenuSection section, QAction *action) override;
    QMenu *addMenu(MenuSection section, const QString &title) override;
    void placeInStatusArea(StatusPlace place, QWidget *widget) override;
    const olvenar::Regstry &settings() const override { return *m_registry; }
    using QWidget::addAction;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildCanvas();
    void buildMenus();
    void buildStatusArea();
    void showStatusArea();
    void placeInRow(StatusPlace place, QWidget *widget);
    void buildFeatures(const QString &exchangeParent);
    template <class Feature, class... Args> Feature *build(Args &&...args);

    OpenedSettings m_store;
    std::unique_ptr<olvenar::Regstry> m_registry;
    MainWindowControls m_controls;
    // The menu of each section, and the section of each item put into a menu.
    std::array<QMenu *, 8> m_sectionMenus{};
    QHash<QAction *, MenuSection> m_sectionOf;
    std::array<QBoxLayout *, 3> m_statusRows{}; // CommandLine, BesideRunLine, Location
    StatusLine *m_statusLine = nullptr;
    CommandScript m_commandScript; // which script the command field names

    // The features, in the order they were built; they go in the reverse order, before the
    // controls they use.
    std::vector<QObject *> m_features;
    // What the features that have them do at the window's first show and at its close, in
    // the order they were built.
    std::vector<std::function<void()>> m_startUps;
    std::vector<std::function<void()>> m_finishes;
    InputLoader *m_input = nullptr; // files from the command line
};
