/*
 * Records what a feature under test asks of its host and answers at once: each question is kept
 * and answered from the front of its queue before the call returns. The constructor opens the
 * settings store and shows the layout's controls on a plain widget; each menu section gets a QMenu
 * on first use, which the host deletes.
 */
#include "support/fake_host.h"

#include <QAction>
#include <QDir>
#include <QTest>

namespace olvenar_test {

// Members start in declaration order: m_folder exists before its path names the default store, and
// m_store is open before m_registry is built from its registry.
FakeHost::FakeHost(const QString &settingsPath)
    : m_store(openSettings(settingsPath.isEmpty()
                               ? m_folder.filePath(QStringLiteral("settings.sqlite3"))
                               : settingsPath,
                           200))
    , m_registry(std::make_unique<olvenar::Regstry>(*m_store.registry))
{
    m_window.resize(twipsToPixels(kClientWidthTwips), twipsToPixels(kClientHeightTwips));
    m_controls = buildControls(&m_window);
    m_window.show();
    static_cast<void>(QTest::qWaitForWindowExposed(&m_window));
}

FakeHost::~FakeHost()
{
    for (auto &[section, menu] : m_menus)
        delete menu;
}

void FakeHost::ask(const Question &question, std::function<void(bool goOn)> answer)
{
    questions.push_back(question);
    bool goOn = false;
    // None left answers no.
    if (!answers.empty()) {
        goOn = answers.front();
        answers.pop_front();
    }
    answer(goOn);
}

void FakeHost::askAmong(const ChoiceQuestion &question, std::function<void(int answer)> answer)
{
    choiceQuestions.push_back(question);
    int chosen = -1;
    if (!choices.empty()) {
        chosen = choices.front();
        choices.pop_front();
    }
    answer(chosen);
}

void FakeHost::addAction(MenuSection section, QAction *action)
{
    QMenu *&menu = m_menus[section];
    if (!menu)
        menu = new QMenu;
    menu->addAction(action);
}

QMenu *FakeHost::addMenu(MenuSection section, const QString &title)
{
    auto *submenu = new QMenu(title, &m_window);
    addAction(section, submenu->menuAction());
    return submenu;
}

void FakeHost::placeInStatusArea(StatusPlace, QWidget *widget)
{
    widget->setParent(&m_window);
}

QList<QAction *> FakeHost::actionsIn(MenuSection section) const
{
    const auto menu = m_menus.find(section);
    return menu == m_menus.end() ? QList<QAction *>() : menu->second->actions();
}

} // namespace olvenar_test
