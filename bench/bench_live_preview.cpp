// "自動実行" in the real window, offscreen: how soon a preview of `sort` over 10,000 lines shows
// after the last key (the 400 ms of quiet included), what a key in the command field costs
// while previews start and are cancelled, and the CPU of the tool over 5 s of pauses with the
// switch on and nothing running. Prints the figures; needs a machine where bwrap can make its
// sandbox.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

#include "bench/offscreen_application.h"
#include "platform/preview/sandbox.h"
#include "ui/live/live_preview.h"
#include "ui/main_window/main_window.h"
#include "ui/text_view/input_area.h"

namespace {

double cpuSecondsOfThisProcess()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(share * double(values.size())))];
}

} // namespace

int main(int argc, char **argv)
{
    OffscreenApplication application(argc, argv);
    if (!checkSandbox().available()) {
        std::printf("no sandbox can be made here (%s): nothing to measure\n",
                    qPrintable(checkSandbox().systemWords));
        return 0;
    }
    QTemporaryDir work;
    MainWindow window(work.path());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::printf("the window was not shown\n");
    auto *input = window.findChild<InputArea *>(QStringLiteral("Text1(0)"));
    auto *command = window.findChild<QLineEdit *>(QStringLiteral("Text2"));
    auto *live = window.findChild<LivePreview *>(QStringLiteral("LivePreview"));
    live->switchAction()->setChecked(true);

    QString text;
    for (int line = 0; line < 10000; ++line)
        text += QStringLiteral("%1 line of the input\n").arg((line * 7919) % 10000, 5);
    input->resetText(text);
    QApplication::processEvents();

    // From the last key to the preview on screen.
    std::vector<double> latencies;
    for (int round = 0; round < 10; ++round) {
        command->clear();
        QTest::qWait(LivePreview::kQuietMs + 300);
        bool shown = false;
        const QMetaObject::Connection end =
            QObject::connect(live, &LivePreview::previewEnded, [&] { shown = true; });
        command->setFocus();
        QTest::keyClicks(command, round % 2 ? QStringLiteral("sort") : QStringLiteral("sort -n"));
        QElapsedTimer sinceLastKey;
        sinceLastKey.start();
        while (!shown && sinceLastKey.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QObject::disconnect(end);
        latencies.push_back(double(sinceLastKey.elapsed()) / 1000.0);
    }
    std::printf("preview of sort over 10,000 lines after the last key (400 ms quiet included): "
                "median %.3f s, worst %.3f s (goal 0.8 s)\n",
                percentile(latencies, 0.5), percentile(latencies, 1.0));

    // Keys 500 ms apart: each starts a preview after its quiet time, and the next key cancels
    // the one under way (`sleep` keeps it running).
    std::vector<double> keyCosts;
    command->setText(QStringLiteral("sleep 1; cat "));
    for (int key = 0; key < 20; ++key) {
        QTest::qWait(LivePreview::kQuietMs + 100);
        QElapsedTimer keyTime;
        keyTime.start();
        QTest::keyClick(command, key % 2 ? Qt::Key_Backspace : Qt::Key_Space);
        QApplication::processEvents();
        keyCosts.push_back(double(keyTime.nsecsElapsed()) / 1e6);
    }
    std::printf("a key in the command field while previews start and stop: median %.2f ms, "
                "worst %.2f ms (goal 16 ms)\n",
                percentile(keyCosts, 0.5), percentile(keyCosts, 1.0));

    // Pauses: the switch on, the last preview ended, nothing typed.
    command->setText(QStringLiteral("sort"));
    QTest::qWait(LivePreview::kQuietMs + 2000);
    const double before = cpuSecondsOfThisProcess();
    QTest::qWait(5000);
    std::printf("CPU of the tool over 5 s of pauses with 自動実行 on: %.3f s (goal 0.05 s)\n",
                cpuSecondsOfThisProcess() - before);
    return 0;
}
