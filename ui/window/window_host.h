#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "ui/window/layout.h"

class QAction;
class QMenu;
class QWidget;
namespace olvenar {
class Regstry;
}

// The places of the menu bar where a feature puts its items. A menu shows its sections in
// this order, each after a separator, whatever order the features were built in.
enum class MenuSection {
    FileOpen,       // "ファイル": opening a text
    FileSave,       // saving the result
    FileChain,      // the chain of runs
    FileRunOptions, // how runs pass their text and parameters
    FileParameters, // the parameter fields themselves
    FileHistory,    // the command history
    View,           // "表示"
    Help,           // "ヘルプ"
};

// The places of the status area under the layout.
enum class StatusPlace {
    CommandLine,   // the first line: the line Run will start
    BesideRunLine, // the second line, right of the run's status line: the find bar
    Location,      // the third line: where the input came from, where commands start
    Corner,        // the right end of the status bar: states that last (settings, encoding)
};

// A question with two answers: the one that goes on (named by the action it takes, never
// "OK") and the one that leaves things as they are.
struct Question
{
    QString text;
    QString objectName;       // of the box, for tests and accessibility tools
    QString acceptText;       // "置き換えて実行"
    QString acceptObjectName; // of that button
    QString title;            // empty: the program's name
    QString rejectText = QStringLiteral("キャンセル");
    bool warning = false;         // a warning's icon instead of a question's
    bool acceptIsDefault = false; // Enter takes the button that goes on
};

// A question with more than two answers, each a button of its own, in this order.
struct ChoiceQuestion
{
    struct Answer
    {
        QString text;
        QString objectName; // of its button
    };
    QString text;
    QString objectName; // of the box
    std::vector<Answer> answers;
    int defaultAnswer = 0; // the one Enter takes
};

// What a feature of the main window sees of it: the controls of the layout, the two kinds of
// notice (a message, a question), the menus, the status area and the settings. Each feature is
// built with a host and the few collaborators it needs; tests give it a host of their own.
class WindowHost
{
public:
    virtual ~WindowHost() = default;

    virtual const MainWindowControls &controls() const = 0;
    // The window itself: the parent of dialogs and the owner of window-wide keys.
    virtual QWidget *windowWidget() = 0;

    // A message box with an OK button and no icon; the window goes on meanwhile.
    virtual void showMessage(const QString &text) = 0;
    // Asks, without blocking; `answer` learns whether the user chose to go on. It is never
    // called when the window goes first.
    virtual void ask(const Question &question, std::function<void(bool goOn)> answer) = 0;
    // Asks, without blocking; `answer` learns the index of the answer chosen, or -1 when the
    // box was closed without one (Esc takes none, so that no answer is given by accident).
    virtual void askAmong(const ChoiceQuestion &question, std::function<void(int answer)> answer) = 0;
    // A passing note on the status line ("結果を保存しました: …").
    virtual void say(const QString &text) = 0;

    virtual void addAction(MenuSection section, QAction *action) = 0;
    // A submenu in `section`, titled `title`.
    virtual QMenu *addMenu(MenuSection section, const QString &title) = 0;
    virtual void placeInStatusArea(StatusPlace place, QWidget *widget) = 0;

    // The current user's settings store, as the window opened it.
    virtual const olvenar::Regstry &settings() const = 0;
};
