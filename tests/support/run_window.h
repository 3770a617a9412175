#pragma once

#include <QString>
#include <memory>

#include "ui/window/layout.h"

class InputArea;
class MainWindow;
class QLineEdit;
class QPushButton;
class RunController;
class StatusLine;
class TextView;

namespace olvenar_test {

// The real main window, shown offscreen, with the controls of the run cycle at hand and the
// steps that a user takes with them.
class RunWindow
{
public:
    // `exchangeParent` is where the window makes its private working folder; `settingsPath`
    // its settings store (a file in the temporary home when empty).
    explicit RunWindow(const QString &exchangeParent = QString(),
                       const QString &settingsPath = QString());
    ~RunWindow();

    void setParameters(const char *a, const char *b, const char *c);
    // Types the command and clicks Run.
    void startRun(const char *commandText);
    // A click on Run with `commandText`, and the wait for the cycle's end; false when it did
    // not end within `timeoutMs`.
    bool runToEnd(const char *commandText, int timeoutMs = 15000);
    // Waits for the end of a cycle that has started; false when it did not end in time.
    bool waitForCycleEnd(int timeoutMs = 15000);
    // Clicks a button of the layout, reached by what it does (controls().clear).
    void click(QPushButton *button);
    const MainWindowControls &controls() const;

    std::unique_ptr<MainWindow> window;
    InputArea *input = nullptr;
    TextView *result = nullptr;
    QLineEdit *command = nullptr;
    QPushButton *run = nullptr;
    StatusLine *status = nullptr;
    RunController *runner = nullptr;

private:
    int m_endedCycles = 0;
};

} // namespace olvenar_test
