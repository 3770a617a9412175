// What the main window offers its features: the notices (a message, a question), the menus
// with their named sections, the status area's places and the status line.
#include <QGuiApplication>
#include <algorithm>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

#include "ui/main_window/main_window.h"
#include "ui/run/status_line.h"

namespace {

constexpr std::size_t indexOf(MenuSection section)
{
    return static_cast<std::size_t>(section);
}

} // namespace

void MainWindow::buildMenus()
{
    struct MenuOfSections
    {
        const char *title;
        const char *objectName;
        MenuSection first;
        MenuSection last;
        Qt::Key accessKey; // with Alt: the captions stay as they are, without "(F)"
    };
    const MenuOfSections menus[] = {
        {"ファイル", "Menu", MenuSection::FileOpen, MenuSection::FileHistory, Qt::Key_F},
        {"表示", "ViewMenu", MenuSection::View, MenuSection::View, Qt::Key_V},
        {"ヘルプ", "HelpMenu", MenuSection::Help, MenuSection::Help, Qt::Key_H},
    };
    for (const MenuOfSections &spec : menus) {
        QMenu *menu = menuBar()->addMenu(QString::fromUtf8(spec.title));
        menu->setObjectName(QString::fromUtf8(spec.objectName));
        for (std::size_t k = indexOf(spec.first); k <= indexOf(spec.last); ++k)
            m_sectionMenus[k] = menu;
        auto *accessKey = new QShortcut(QKeySequence(Qt::ALT | spec.accessKey), this);
        connect(accessKey, &QShortcut::activated, this, [this, menu] {
            menuBar()->setActiveAction(menu->menuAction());
        });
    }
    // F10 goes to the menu bar, as on most desktops.
    auto *menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        menuBar()->setActiveAction(menuBar()->actions().value(0));
    });
}

void MainWindow::addAction(MenuSection section, QAction *action)
{
    QMenu *menu = m_sectionMenus[indexOf(section)];
    // Before the first item of a later section, so that a menu's order never depends on the
    // order in which the features were built.
    const auto later = [&](QAction *item) { return m_sectionOf.value(item, section) > section; };
    const QList<QAction *> items = menu->actions();
    const auto next = std::find_if(items.begin(), items.end(), later);
    QAction *before = next == items.end() ? nullptr : *next;
    // The run options and the history stand apart, each after a separator of its own.
    const bool apart = section == MenuSection::FileRunOptions || section == MenuSection::FileHistory;
    if (apart && std::find(m_sectionOf.cbegin(), m_sectionOf.cend(), section) == m_sectionOf.cend()) {
        QAction *separator = menu->insertSeparator(before);
        m_sectionOf.insert(separator, section);
    }
    menu->insertAction(before, action);
    m_sectionOf.insert(action, section);
}

QMenu *MainWindow::addMenu(MenuSection section, const QString &title)
{
    auto *submenu = new QMenu(title, m_sectionMenus[indexOf(section)]);
    addAction(section, submenu->menuAction());
    return submenu;
}

void MainWindow::buildStatusArea()
{
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("StatusArea"));
    auto *lines = new QVBoxLayout(area);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(1);
    auto *commandLine = new QHBoxLayout;
    // The find bar, while open, shares the status line's row: below the layout, over none of
    // its controls.
    auto *runLine = new QHBoxLayout;
    runLine->setSpacing(6);
    m_statusLine = new StatusLine(area);
    runLine->addWidget(m_statusLine, 1);
    auto *location = new QHBoxLayout;
    for (QBoxLayout *row : {commandLine, runLine, location}) {
        row->setContentsMargins(0, 0, 0, 0);
        lines->addLayout(row);
    }
    m_statusRows = {commandLine, runLine, location};
    statusBar()->setSizeGripEnabled(true);
}

void MainWindow::showStatusArea()
{
    // Added once the features have placed their lines: the status bar measures its items when
    // they are added, and the window takes its size from that.
    statusBar()->addWidget(m_statusRows[0]->parentWidget(), 1);
}

void MainWindow::placeInStatusArea(StatusPlace place, QWidget *widget)
{
    // A widget that its feature hid stays hidden; any other shows with the window, and counts
    // in the status area's height from now on, not only once the window is shown.
    const bool hidden = widget->testAttribute(Qt::WA_WState_ExplicitShowHide)
                        && widget->testAttribute(Qt::WA_WState_Hidden);
    placeInRow(place, widget);
    widget->setVisible(!hidden);
}

void MainWindow::placeInRow(StatusPlace place, QWidget *widget)
{
    switch (place) {
    case StatusPlace::CommandLine:
        m_statusRows[0]->addWidget(widget, 1);
        return;
    case StatusPlace::BesideRunLine:
        m_statusRows[1]->addWidget(widget, 2);
        return;
    case StatusPlace::Location:
        m_statusRows[2]->addWidget(widget, 1);
        return;
    case StatusPlace::Corner:
        statusBar()->addPermanentWidget(widget);
        return;
    }
}

void MainWindow::say(const QString &text)
{
    m_statusLine->showMessage(text);
}

void MainWindow::showMessage(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
                                text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("FailureMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void MainWindow::ask(const Question &question, std::function<void(bool goOn)> answer)
{
    auto *box = new QMessageBox(
        question.warning ? QMessageBox::Warning : QMessageBox::Question,
        question.title.isEmpty() ? QGuiApplication::applicationDisplayName() : question.title,
        question.text, QMessageBox::Cancel, this);
    box->setObjectName(question.objectName);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *goOn = box->addButton(question.acceptText, QMessageBox::AcceptRole);
    goOn->setObjectName(question.acceptObjectName);
    QAbstractButton *cancel = box->button(QMessageBox::Cancel);
    cancel->setText(question.rejectText);
    box->setDefaultButton(question.acceptIsDefault ? goOn : static_cast<QPushButton *>(cancel));
    connect(box, &QMessageBox::finished, this,
            [box, goOn, answer = std::move(answer)] { answer(box->clickedButton() == goOn); });
    box->open();
}

void MainWindow::askAmong(const ChoiceQuestion &question, std::function<void(int answer)> answer)
{
    auto *box = new QMessageBox(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                                question.text, QMessageBox::NoButton, this);
    box->setObjectName(question.objectName);
    box->setAttribute(Qt::WA_DeleteOnClose);
    std::vector<QAbstractButton *> buttons;
    // One role for all keeps them in the question's order; with no button that rejects, Esc
    // answers nothing.
    for (const ChoiceQuestion::Answer &choice : question.answers) {
        QPushButton *button = box->addButton(choice.text, QMessageBox::AcceptRole);
        button->setObjectName(choice.objectName);
        buttons.push_back(button);
    }
    if (question.defaultAnswer >= 0 && std::size_t(question.defaultAnswer) < buttons.size())
        box->setDefaultButton(static_cast<QPushButton *>(buttons[question.defaultAnswer]));
    connect(box, &QMessageBox::finished, this,
            [box, buttons = std::move(buttons), answer = std::move(answer)] {
                const auto chosen = std::find(buttons.begin(), buttons.end(), box->clickedButton());
                answer(chosen == buttons.end() ? -1 : int(chosen - buttons.begin()));
            });
    box->open();
}
