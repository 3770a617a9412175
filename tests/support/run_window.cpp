/*
 * Drives a real main window the way a user would. The constructor shows the window, waits until it
 * is exposed, then finds its run controls by object name. A counter goes up each time the run
 * controller emits ended. Each wait reads that count before it acts and then waits for it to grow.
 * startRun only types the command and clicks Run, while runToEnd and waitForCycleEnd also wait for
 * the cycle to end.
 */
#include "support/run_window.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "support/test_folders.h"
#include "ui/text_view/input_area.h"
#include "ui/main_window/main_window.h"
#include "ui/run/run_controller.h"
#include "ui/run/status_line.h"
#include "ui/text_view/text_view.h"

namespace olvenar_test {

RunWindow::RunWindow(const QString &exchangeParent, const QString &settingsPath)
    : window(std::make_unique<MainWindow>(exchangeParent, settingsPath))
{
    window->show();
    // A window that never gets exposed fails the test, but construction carries on, so the lookups
    // below still run.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    input = window->findChild<InputArea *>(QStringLiteral("Text1(0)"));
    result = window->findChild<TextView *>(QStringLiteral("Text1(1)"));
    command = window->findChild<QLineEdit *>(QStringLiteral("Text2"));
    run = window->findChild<QPushButton *>(QStringLiteral("Command1"));
    status = window->findChild<StatusLine *>(QStringLiteral("StatusLine"));
    runner = window->findChild<RunController *>(QStringLiteral("RunController"));
    // The connection has no context object, so it lasts as long as the runner, which is destroyed
    // with the window this object owns.
    QObject::connect(runner, &RunController::ended, [this] { ++m_endedCycles; });
}

RunWindow::~RunWindow() = default;

void RunWindow::setParameters(const char *a, const char *b, const char *c)
{
    const char *values[] = {a, b, c};
    // The fields p1(0), p1(1) and p1(2) get a, b and c in that order, so all three must exist in
    // the window.
    for (int k = 0; k < 3; ++k)
        window->findChild<QLineEdit *>(QStringLiteral("p1(%1)").arg(k))->setText(QString::fromUtf8(values[k]));
}

void RunWindow::startRun(const char *commandText)
{
    command->setText(QString::fromUtf8(commandText));
    QTest::mouseClick(run, Qt::LeftButton);
}

bool RunWindow::waitForCycleEnd(int timeoutMs)
{
    // The count is read before isBusy, so a cycle that ends between the two reads still counts,
    // through either test.
    const int before = m_endedCycles;
    // A cycle that ended inside the click (a refused start) counts too.
    return !runner->isBusy() || waitUntil([&] { return m_endedCycles > before; }, timeoutMs);
}

bool RunWindow::runToEnd(const char *commandText, int timeoutMs)
{
    // The count is read before the click because a refused start emits ended inside the click.
    // Counting after it would wait for a second end.
    const int before = m_endedCycles;
    startRun(commandText);
    return waitUntil([&] { return m_endedCycles > before; }, timeoutMs);
}

void RunWindow::click(QPushButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

const MainWindowControls &RunWindow::controls() const
{
    return window->controls();
}

} // namespace olvenar_test
