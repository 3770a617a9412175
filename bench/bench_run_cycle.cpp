// Whole run cycles in the real window, offscreen: from the click on "実行" to the result
// painted, on generated texts of 1, 10 and 100 MB, against the same filter run by Vim and by a
// bare shell pipeline, and the `cat` cycle after Move up, offscreen and with accessibility on,
// against the pipeline; the longest stretch in which the window processed no events; the peak
// memory with both areas holding the text; the CPU that the tool itself uses while a command
// runs and the status line shows its progress; and loading a text file, UTF-8 and Shift-JIS,
// into the input area.
//
// usage: bench_run_cycle [sizes in MB, comma-separated; default 1,10,100] [repetitions; default 3]
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

#include "bench_text.h"
#include "platform/run/exchange_file.h"
#include "platform/files/input_file.h"
#include "platform/run/exchange_text.h"
#include "ui/text_view/input_area.h"
#include "ui/main_window/main_window.h"
#include "ui/text_view/text_view.h"

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Measures the longest gap between two turns of the event loop, by a fast timer's lateness.
class FreezeMeter : public QObject
{
public:
    FreezeMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    double stopSeconds()
    {
        m_timer.stop();
        m_longest = std::max(m_longest, m_clock.nsecsElapsed() - m_last);
        return m_longest / 1e9;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

double secondsOf(const QString &program, const QStringList &arguments)
{
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
    return clock.nsecsElapsed() / 1e9;
}

long statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    return -1;
}

void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double cpuSecondsOfThisProcess()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
        + usage.ru_stime.tv_usec / 1e6;
}

struct Cycle
{
    double seconds;
    double freeze;
};

// Reads the file's bytes, for comparison with loading it.
double readBytesSeconds(const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    return clock.nsecsElapsed() / 1e9;
}

// Picks the file as the input pane does: read, decoded or read as RTF, shown in the input area.
double medianLoadSeconds(InputArea &input, const QString &path, int repetitions)
{
    std::vector<double> loads;
    for (int r = 0; r < repetitions; ++r) {
        QElapsedTimer clock;
        clock.start();
        const olvenar::Result<olvenar::TextDocument> loaded = readInputDocument(path);
        input.replaceText(loaded ? *loaded : olvenar::TextDocument());
        input.viewport()->repaint();
        loads.push_back(clock.nsecsElapsed() / 1e9);
    }
    return median(loads);
}

// An RTF document of about `bytes` bytes holding the generated text, as a word processor
// writes Japanese: a Shift-JIS font and every non-ASCII character as \uN with a fallback.
QByteArray generateRtf(qsizetype bytes)
{
    const QString text = generateText(bytes / 2);
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fcharset128 Gothic;}}"
                     "{\\colortbl;\\red0\\green0\\blue0;}\\pard\\plain\\f0\\fs21 ";
    rtf.reserve(bytes + 1024);
    for (QChar c : text) {
        if (c == QLatin1Char('\n'))
            rtf += "\\par\n";
        else if (c.unicode() < 0x80 && c != QLatin1Char('\\') && c != QLatin1Char('{') && c != QLatin1Char('}'))
            rtf += char(c.unicode());
        else
            rtf += "\\u" + QByteArray::number(qint16(c.unicode())) + '?';
        if (rtf.size() >= bytes)
            break;
    }
    rtf += '}';
    return rtf;
}

// `meterFreezes` off leaves out the freeze meter's own timer, whose wake-ups would otherwise
// be most of the CPU that an idle wait costs.
Cycle runCycle(MainWindow &window, const char *command, bool meterFreezes = true)
{
    auto *run = window.findChild<QPushButton *>(QStringLiteral("Command1"));
    auto *result = window.findChild<TextView *>(QStringLiteral("Text1(1)"));
    window.findChild<QLineEdit *>(QStringLiteral("Text2"))->setText(QString::fromUtf8(command));
    bool ended = false;
    const auto connection = QObject::connect(&window, &MainWindow::runCycleEnded, [&] { ended = true; });
    FreezeMeter freeze;
    QElapsedTimer clock;
    if (meterFreezes)
        freeze.start();
    clock.start();
    QTest::mouseClick(run, Qt::LeftButton);
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    result->viewport()->repaint();
    const double seconds = clock.nsecsElapsed() / 1e9;
    QObject::disconnect(connection);
    return {seconds, meterFreezes ? freeze.stopSeconds() : 0.0};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    std::vector<int> sizes = {1, 10, 100};
    if (argc > 1) {
        sizes.clear();
        for (const QByteArray &size : QByteArray(argv[1]).split(','))
            sizes.push_back(size.toInt());
    }
    const int repetitions = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const bool haveVim = !QStandardPaths::findExecutable(QStringLiteral("vim")).isEmpty();

    QTemporaryDir work;
    MainWindow window(work.path());
    window.show();
    QCoreApplication::processEvents();
    const long baseline = statusKiB("VmRSS"); // the program itself, before any text
    if (!QTest::qWaitForWindowExposed(&window))
        std::printf("the window was not shown\n");
    auto *input = window.findChild<InputArea *>(QStringLiteral("Text1(0)"));
    auto *moveUp = window.findChild<QPushButton *>(QStringLiteral("Command3"));

    std::printf("%-6s %-12s %9s %9s %9s %8s %8s %9s\n", "size", "command", "cycle s", "vim s",
                "pipe s", "x vim", "x pipe", "freeze s");
    for (int megabytes : sizes) {
        const QString in = work.filePath(QStringLiteral("in-%1.txt").arg(megabytes));
        const QString out = work.filePath(QStringLiteral("out.txt"));
        qint64 textBytes = 0;
        {
            // Only the file stays: the generated text is not the tool's memory.
            const QByteArray bytes = encodeExchangeText(generateText(qsizetype(megabytes) * 1'000'000));
            QFile file(in);
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            textBytes = bytes.size();
        }

        // Loading the file into the input area, against Vim opening and writing it, and
        // against reading the same bytes from disk.
        const double load = medianLoadSeconds(*input, in, repetitions);
        const double vimOpen = haveVim ? secondsOf(QStringLiteral("vim"), {"-n", "-es", "-u", "NONE", "-c", "wq! " + out, in}) : 0;
        std::printf("%-6s %-12s %9.3f %9.3f %9s %8.2f %8s %9s   (%.2fx reading the bytes)\n",
                    qPrintable(QStringLiteral("%1MB").arg(megabytes)), "load file", load,
                    vimOpen, "-", haveVim ? load / vimOpen : 0.0, "-", "-", load / readBytesSeconds(in));

        // The same text in Shift-JIS, which the input area decodes, against Vim reading it as
        // CP932 into UTF-8 and writing it back.
        const QString sjis = work.filePath(QStringLiteral("in-%1-sjis.txt").arg(megabytes));
        secondsOf(QStringLiteral("/bin/sh"),
                  {"-c", "iconv -c -f UTF-8 -t CP932 < '" + in + "' > '" + sjis + "'"});
        const double loadSjis = medianLoadSeconds(*input, sjis, repetitions);
        const double vimSjis = haveVim
            ? secondsOf(QStringLiteral("vim"), {"-n", "-es", "-u", "NONE", "--cmd",
                                                "set encoding=utf-8 fileencodings=cp932", "-c",
                                                "wq! " + out, sjis})
            : 0;
        std::printf("%-6s %-12s %9.3f %9.3f %9s %8.2f %8s %9s   (%.2fx reading the bytes)\n",
                    qPrintable(QStringLiteral("%1MB").arg(megabytes)), "load SJIS", loadSjis,
                    vimSjis, "-", haveVim ? loadSjis / vimSjis : 0.0, "-", "-",
                    loadSjis / readBytesSeconds(sjis));
        QFile::remove(sjis);

        // The figure is for both areas holding the text: the loads above left earlier texts in
        // the input area's undo history, which a single load would not have.
        input->setDocument(readExchangeDocument(in).value());
        resetPeakResident();
        for (const char *command : {"cat", "tr a-z A-Z"}) {
            std::vector<double> cycles, freezes, vims, pipes;
            for (int r = 0; r < repetitions; ++r) {
                const Cycle cycle = runCycle(window, command);
                cycles.push_back(cycle.seconds);
                freezes.push_back(cycle.freeze);
                if (haveVim)
                    vims.push_back(secondsOf(QStringLiteral("vim"),
                                             {"-n", "-es", "-u", "NONE", "-c",
                                              QStringLiteral("%!") + QString::fromUtf8(command), "-c", "wq! " + out, in}));
                pipes.push_back(secondsOf(QStringLiteral("/bin/sh"),
                                          {"-c", QString::fromUtf8(command) + " < '" + in + "' > '" + out + "'"}));
            }
            const double vim = haveVim ? median(vims) : 0;
            std::printf("%-6s %-12s %9.3f %9.3f %9.3f %8.2f %8.2f %9.3f\n",
                        qPrintable(QStringLiteral("%1MB").arg(megabytes)), command, median(cycles), vim,
                        median(pipes), haveVim ? median(cycles) / vim : 0.0, median(cycles) / median(pipes),
                        *std::max_element(freezes.begin(), freezes.end()));
        }
        // The chained cycle: the result moved up and run again, as a user works through a
        // chain of filters; once as offscreen, once with accessibility on, as on a desktop
        // with a screen reader. Both against the bare pipeline measured here, in this run.
        for (const bool accessible : {false, true}) {
            QAccessible::setActive(accessible);
            std::vector<double> chained, freezes, pipes;
            for (int r = 0; r < repetitions; ++r) {
                QTest::mouseClick(moveUp, Qt::LeftButton);
                const Cycle cycle = runCycle(window, "cat");
                chained.push_back(cycle.seconds);
                freezes.push_back(cycle.freeze);
                pipes.push_back(secondsOf(QStringLiteral("/bin/sh"),
                                          {"-c", "cat < '" + in + "' > '" + out + "'"}));
            }
            std::printf("%-6s %-12s %9.3f %9s %9.3f %8s %8.2f %9.3f   (after Move up%s)\n",
                        qPrintable(QStringLiteral("%1MB").arg(megabytes)), "cat chained",
                        median(chained), "-", median(pipes), "-", median(chained) / median(pipes),
                        *std::max_element(freezes.begin(), freezes.end()),
                        accessible ? ", accessibility on" : "");
            QAccessible::setActive(false);
        }
        // The first keystroke after Move up, at the end of the text and at its start, with the
        // view repainted: what the user waits for before the letter shows.
        {
            std::vector<double> keys;
            for (const auto key : {Qt::Key_End, Qt::Key_Home}) {
                QTest::mouseClick(moveUp, Qt::LeftButton);
                input->setFocus();
                QTest::keyClick(input, key, Qt::ControlModifier);
                QElapsedTimer clock;
                clock.start();
                QTest::keyClick(input, Qt::Key_X);
                input->viewport()->repaint();
                keys.push_back(clock.nsecsElapsed() / 1e9);
            }
            std::printf("%-6s first keystroke after Move up: %.4f s at the end, %.4f s at the start"
                        " (reference 0.016 s)\n",
                        qPrintable(QStringLiteral("%1MB").arg(megabytes)), keys[0], keys[1]);
        }
        const long peak = statusKiB("VmHWM");
        std::printf("%-6s peak resident memory with both areas holding the text: %.0f MB, %.2fx the text"
                    " (%.2fx above the %.0f MB that the program holds without a text)\n",
                    qPrintable(QStringLiteral("%1MB").arg(megabytes)), peak / 1024.0,
                    peak * 1024.0 / double(textBytes), (peak - baseline) * 1024.0 / double(textBytes),
                    baseline / 1024.0);
    }

    {
        const QString rtfPath = work.filePath(QStringLiteral("in.rtf"));
        QFile file(rtfPath);
        file.open(QIODevice::WriteOnly);
        const QByteArray rtf = generateRtf(10'000'000);
        file.write(rtf);
        file.close();
        const double load = medianLoadSeconds(*input, rtfPath, repetitions);
        std::printf("10MB   load RTF     %9.3f   (%.2fx reading the bytes)\n", load, load / readBytesSeconds(rtfPath));
    }

    // An empty text, so that the figure is the wait alone. The status line shows the run's
    // time and output twice a second meanwhile: the first command's output stays empty, the
    // second's grows by a kilobyte every half second, so that the line changes at every update.
    input->replaceText(QString());
    const char *const waits[][2] = {
        {"sleep 5", "a whole 'sleep 5' cycle"},
        {"for i in 1 2 3 4 5 6 7 8 9 10; do printf '%01023d\\n' 0; sleep 0.5; done",
         "a 5 s cycle whose output grows step by step"},
    };
    for (const auto &[command, what] : waits) {
        const double before = cpuSecondsOfThisProcess();
        const Cycle waiting = runCycle(window, command, false);
        std::printf("CPU of the tool's own process during %s, progress shown: %.3f s over %.2f s\n",
                    what, cpuSecondsOfThisProcess() - before, waiting.seconds);
    }
    if (!haveVim)
        std::printf("vim was not found: install vim-nox for the comparison.\n");
    return 0;
}
