#pragma once

#include <QMenu>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "core/settings/regstry.h"
#include "platform/settings/opened_settings.h"
#include "ui/window/window_host.h"

namespace olvenar_test {

// A host for one feature of the main window, without the window: the layout's controls on a
// plain widget shown offscreen, the settings in a store of the temporary home, and notices
// kept for the test to read. Questions are answered from `answers`, in order (no when none is
// left), as soon as they are asked; questions of more answers from `choices`.
class FakeHost : public WindowHost
{
public:
    // `settingsPath` is the settings store's file; empty for a new one of this host's own.
    explicit FakeHost(const QString &settingsPath = QString());
    ~FakeHost() override;

    const MainWindowControls &controls() const override { return m_controls; }
    QWidget *windowWidget() override { return &m_window; }
    void showMessage(const QString &text) override { messages << text; }
    void ask(const Question &question, std::function<void(bool goOn)> answer) override;
    void askAmong(const ChoiceQuestion &question, std::function<void(int answer)> answer) override;
    void say(const QString &text) override { said << text; }
    void addAction(MenuSection section, QAction *action) override;
    QMenu *addMenu(MenuSection section, const QString &title) override;
    void placeInStatusArea(StatusPlace place, QWidget *widget) override;
    const olvenar::Regstry &settings() const override { return *m_registry; }

    // The items put into a section, in order.
    QList<QAction *> actionsIn(MenuSection section) const;
    OpenedSettings &store() { return m_store; }

    QStringList messages;
    QStringList said;
    std::vector<Question> questions;
    std::deque<bool> answers;
    std::vector<ChoiceQuestion> choiceQuestions;
    std::deque<int> choices; // the answers to choice questions, in order; -1 when none is left

private:
    QTemporaryDir m_folder;
    QWidget m_window;
    MainWindowControls m_controls;
    OpenedSettings m_store;
    std::unique_ptr<olvenar::Regstry> m_registry;
    std::map<MenuSection, QMenu *> m_menus;
};

} // namespace olvenar_test
