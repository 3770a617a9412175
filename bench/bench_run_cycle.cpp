// Whole run cycles in the real window, offscreen: from the click on "実行" to the result
// painted, on generated texts of 1, 10 and 100 MB, against the same filter run by Vim and by a
// bare shell pipeline, and the `cat` cycle after Move up, offscreen and with accessibility on,
// against the pipeline; the longest stretch in which the window processed no events; the peak
// memory with both areas holding the text; the CPU that the tool itself uses while a command
// runs and the status line shows its progress; and loading a text file, UTF-8 and Shift-JIS,
// into the input area, and opening it in the window with the longest freeze while it loads.
//
// Further parts, each asked for by name after the repetitions: "scroll" loads each size and
// times Ctrl+End and a jump to the middle, painted; "line" does the same for a text of one
// single line of the size (as minified JSON is) and runs `cat` over it; "staying" runs 1,000
// `cat` cycles of 1 MB with Move up between them and prints how resident memory, open file
// descriptors and threads grew from cycle 100 to cycle 1,000. "cycles" is the first part, the
// default when no part is named. "beyond" opens a text of 4 GB (2 GB on a small disk) under
// a control group of 1 GiB: its first screen, its rows in the background, scrolling, `tail`,
// `cat`, a save, Move up, `wc -l` and a search, each with the longest freeze.
//
// usage: bench_run_cycle [sizes in MB, comma-separated; default 1,10,100] [repetitions; default 3]
//                        [parts: cycles,scroll,line,staying,beyond; default cycles]
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStorageInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "bench_text.h"
#include "platform/files/encoded_writing.h"
#include "platform/files/input_file.h"
#include "platform/run/exchange_file.h"
#include "platform/run/exchange_text.h"
#include "ui/main_window/main_window.h"
#include "ui/find/find_bar.h"
#include "ui/run/run_controller.h"
#include "ui/text_view/input_area.h"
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
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

int openFileDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                   .size());
}

// Writes `text` as the exchange files hold it; returns its size in bytes. Only the file stays:
// the generated text is not the tool's memory.
qint64 writeTextFile(const QString &path, const QString &text)
{
    const QByteArray bytes = encodeExchangeText(text);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return bytes.size();
}

// How long a key takes from its press to the view painted again.
double keySeconds(TextView &view, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(&view, key, modifiers);
    view.viewport()->repaint();
    return clock.nsecsElapsed() / 1e9;
}

// How long moving the vertical scroll bar to `value` takes, painted.
double scrollSeconds(TextView &view, int value)
{
    QElapsedTimer clock;
    clock.start();
    view.verticalScrollBar()->setValue(value);
    view.viewport()->repaint();
    return clock.nsecsElapsed() / 1e9;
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
        input.replaceWholeText(loaded ? *loaded : olvenar::TextDocument(), TextOrigin::File);
        input.viewport()->repaint();
        loads.push_back(clock.nsecsElapsed() / 1e9);
    }
    return median(loads);
}

// Opening a file in the window, as a click in the input pane does: until the text is shown,
// and the longest stretch in which the window processed no events meanwhile.
struct OpenTiming
{
    double seconds = 0;
    double freeze = 0;
};

OpenTiming openInWindow(MainWindow &window, InputArea &input, const QString &path)
{
    bool shown = false;
    const auto connection = QObject::connect(&input, &TextView::textChanged, [&] { shown = true; });
    FreezeMeter freeze;
    QElapsedTimer clock;
    freeze.start();
    clock.start();
    window.openFiles({path});
    while (!shown)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    input.viewport()->repaint();
    const double seconds = clock.nsecsElapsed() / 1e9;
    QObject::disconnect(connection);
    return {seconds, freeze.stopSeconds()};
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
        else if (c.unicode() < 0x80 && c != QLatin1Char('\\') && c != QLatin1Char('{') &&
                 c != QLatin1Char('}'))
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
    const auto connection = QObject::connect(
        window.findChild<RunController *>(QStringLiteral("RunController")), &RunController::ended,
        [&] { ended = true; });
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


// A control group of the bench's own with `bytes` of memory, as a container or a systemd slice
// gives the tool (cgroup v1's memory hierarchy); the reason when none can be made here.
QString joinMemoryGroup(qint64 bytes, QString &groupFolder)
{
    QFile own(QStringLiteral("/proc/self/cgroup"));
    QString base;
    if (own.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : own.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(':');
            if (fields.size() >= 3 && fields[1].split(',').contains("memory"))
                base = QStringLiteral("/sys/fs/cgroup/memory") + QString::fromUtf8(fields[2]);
        }
    }
    if (base.isEmpty())
        return QStringLiteral("no cgroup v1 memory hierarchy");
    groupFolder = base + QStringLiteral("/olvenar-bench-%1").arg(QCoreApplication::applicationPid());
    const auto put = [&](const char *file, const QByteArray &value) {
        QFile f(groupFolder + QLatin1Char('/') + QLatin1String(file));
        return f.open(QIODevice::WriteOnly) && f.write(value) == value.size() && f.flush();
    };
    if (!QDir().mkpath(groupFolder) || !put("memory.limit_in_bytes", QByteArray::number(bytes)) ||
        !put("cgroup.procs", "0"))
        return QStringLiteral("control groups cannot be written here");
    return QString();
}

qint64 groupFigure(const QString &groupFolder, const char *file)
{
    QFile f(groupFolder + QLatin1Char('/') + QLatin1String(file));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : -1;
}

// Waits, turning the event loop, until `done`; the seconds it took.
template <typename Done>
double secondsUntil(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return clock.nsecsElapsed() / 1e9;
}

// A text larger than the memory the tool may use: opened from the command line under a
// control group of 1 GiB, its first screen, its rows indexed in the background, then scrolled,
// filtered, moved up, searched and saved, with the longest freeze of each step.
void benchBeyondMemory(MainWindow &window, InputArea &input, TextView &result,
                       QPushButton &moveUp, const QString &folder)
{
    const QStorageInfo disk(folder);
    // The file, the exchange files of a run and a saved copy.
    const qint64 bytes = disk.bytesAvailable() > qint64(20) << 30 ? 4'000'000'000 : 2'000'000'000;
    const QString path = QDir(folder).filePath(QStringLiteral("beyond.txt"));
    {
        const QByteArray block = encodeExchangeText(generateText(50'000'000));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        for (qint64 written = 0; written < bytes; written += block.size())
            file.write(block.constData(), std::min<qint64>(block.size(), bytes - written));
        // On the disk, as a file that a user opens is: gigabytes of the bench's own writing
        // still under way would stall any sync of the tool's (its settings) and be counted.
        file.flush();
        ::fdatasync(file.handle());
    }
    const qint64 size = QFileInfo(path).size();
    QString group;
    const QString refused = joinMemoryGroup(qint64(1) << 30, group);
    const QString gb = QStringLiteral("%1GB").arg(size / 1e9, 0, 'f', 1);
    if (!refused.isEmpty())
        std::printf("%s    (without a memory limit: %s)\n", qPrintable(gb), qPrintable(refused));
    else
        std::printf("%s    under a control group of 1 GiB\n", qPrintable(gb));
    const auto line = [&](const char *what, double seconds, double freeze, const char *reference) {
        std::printf("%s    %-34s %8.3f s   longest freeze %.3f s   (%s)\n", qPrintable(gb), what,
                    seconds, freeze, reference);
    };

    // Opened from the command line: the first screen, then the whole text with its rows.
    {
        FreezeMeter freeze;
        freeze.start();
        QElapsedTimer clock;
        clock.start();
        bool whole = false;
        const auto connection =
            QObject::connect(&input, &TextView::textChanged, [&] { whole = true; });
        window.openFiles({path});
        secondsUntil([&] {
            auto *first = window.findChild<TextView *>(QStringLiteral("FirstScreen"));
            return whole || (first && first->isVisible());
        });
        if (auto *first = window.findChild<TextView *>(QStringLiteral("FirstScreen")))
            first->viewport()->repaint();
        const double firstScreen = clock.nsecsElapsed() / 1e9;
        secondsUntil([&] { return whole; });
        input.viewport()->repaint();
        QObject::disconnect(connection);
        const double freezeSeconds = freeze.stopSeconds();
        line("first screen", firstScreen, freezeSeconds, "reference 0.300 s");
        line("whole text with its rows", clock.nsecsElapsed() / 1e9, freezeSeconds,
             "in the background, progress shown");
    }
    {
        input.setFocus();
        const double end = keySeconds(input, Qt::Key_End, Qt::ControlModifier);
        const double middle = scrollSeconds(input, input.verticalScrollBar()->maximum() / 2);
        std::printf("%s    Ctrl+End %.3f s, the middle %.3f s, painted (reference 0.050 s)\n",
                    qPrintable(gb), end, middle);
    }
    for (const char *command : {"tail -n 3", "cat"}) {
        const Cycle cycle = runCycle(window, command);
        line(command, cycle.seconds, cycle.freeze, "a run of its own");
        std::printf("%s    the result: %.2f GB; the status line: %s\n", qPrintable(gb),
                    double(result.document().size()) / 1e9,
                    qPrintable(window.findChild<QLabel *>(QStringLiteral("StatusMessage"))
                                   ? window.findChild<QLabel *>(QStringLiteral("StatusMessage"))->text()
                                   : QString()));
    }
    {
        QElapsedTimer clock;
        clock.start();
        const olvenar::TextDocument shown = result.document();
        const olvenar::Result<void> saved =
            saveBytesAtomically(QDir(folder).filePath(QStringLiteral("saved.txt")),
                                [&](const BytePartSink &sink) {
                                    bool ok = true;
                                    shown.forEachSpan(0, shown.size(), [&](std::string_view part) {
                                        ok = ok && sink(part);
                                    });
                                    return ok;
                                });
        line(saved ? "save of the result (on a worker)" : "save of the result FAILED",
             clock.nsecsElapsed() / 1e9, 0, "the saver's own writing");
        QFile::remove(QDir(folder).filePath(QStringLiteral("saved.txt")));
    }
    {
        FreezeMeter freeze;
        freeze.start();
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(&moveUp, Qt::LeftButton);
        input.viewport()->repaint();
        const double moved = clock.nsecsElapsed() / 1e9;
        line("Move up", moved, freeze.stopSeconds(), "reference 0.050 s");
    }
    {
        const Cycle cycle = runCycle(window, "wc -l");
        line("wc -l after Move up", cycle.seconds, cycle.freeze, "a run of its own");
        std::printf("%s    wc -l said: %s\n", qPrintable(gb), qPrintable(result.text().trimmed()));
    }
    if (auto *bar = window.findChild<FindBar *>()) {
        bar->open(&input);
        FreezeMeter freeze;
        freeze.start();
        bar->findChild<QLineEdit *>()->setText(QStringLiteral("どこにもない文字列"));
        QElapsedTimer clock;
        clock.start();
        bar->findNext();
        secondsUntil([&] { return !bar->isSearching() && !bar->isCounting(); });
        const double seconds = clock.nsecsElapsed() / 1e9;
        std::printf("%s    the find bar says: %s %s\n", qPrintable(gb), qPrintable(bar->countText()),
                    qPrintable(bar->note()));
        [[maybe_unused]] const double unused = secondsUntil([&] { return !bar->isSearching() && !bar->isCounting(); });
        line("search for a text found nowhere", seconds, freeze.stopSeconds(), "on a worker");
        bar->close();
    }
    std::printf("%s    not killed; the tool's own memory (RssAnon) %.0f MB, peak resident %.0f MB",
                qPrintable(gb), statusKiB("RssAnon") / 1024.0, statusKiB("VmHWM") / 1024.0);
    if (!group.isEmpty())
        std::printf(", the group's peak %.0f MB of its 1024 (the file cache included)",
                    groupFigure(group, "memory.max_usage_in_bytes") / 1048576.0);
    std::printf("\n");
    input.resetDocument(olvenar::TextDocument());
    result.clear();
    QFile::remove(path);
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
    const QList<QByteArray> parts = QByteArray(argc > 3 ? argv[3] : "cycles").split(',');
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

    if (parts.contains("cycles"))
        std::printf("%-6s %-12s %9s %9s %9s %8s %8s %9s\n", "size", "command", "cycle s", "vim s",
                    "pipe s", "x vim", "x pipe", "freeze s");
    for (int megabytes : parts.contains("cycles") ? sizes : std::vector<int>()) {
        const QString in = work.filePath(QStringLiteral("in-%1.txt").arg(megabytes));
        const QString out = work.filePath(QStringLiteral("out.txt"));
        qint64 textBytes = 0;
        {
            // Only the file stays: the generated text is not the tool's memory.
            const QByteArray bytes =
                encodeExchangeText(generateText(qsizetype(megabytes) * 1'000'000));
            QFile file(in);
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            textBytes = bytes.size();
        }

        // Loading the file into the input area, against Vim opening and writing it, and
        // against reading the same bytes from disk.
        const double load = medianLoadSeconds(*input, in, repetitions);
        const double vimOpen = haveVim
                                   ? secondsOf(QStringLiteral("vim"),
                                               {"-n", "-es", "-u", "NONE", "-c", "wq! " + out, in})
                                   : 0;
        std::printf("%-6s %-12s %9.3f %9.3f %9s %8.2f %8s %9s   (%.2fx reading the bytes)\n",
                    qPrintable(QStringLiteral("%1MB").arg(megabytes)), "load file", load, vimOpen,
                    "-", haveVim ? load / vimOpen : 0.0, "-", "-", load / readBytesSeconds(in));

        // The same text in Shift-JIS, which the input area decodes, against Vim reading it as
        // CP932 into UTF-8 and writing it back.
        const QString sjis = work.filePath(QStringLiteral("in-%1-sjis.txt").arg(megabytes));
        secondsOf(QStringLiteral("/bin/sh"),
                  {"-c", "iconv -c -f UTF-8 -t CP932 < '" + in + "' > '" + sjis + "'"});
        const double loadSjis = medianLoadSeconds(*input, sjis, repetitions);
        const double vimSjis =
            haveVim ? secondsOf(QStringLiteral("vim"), {"-n", "-es", "-u", "NONE", "--cmd",
                                                        "set encoding=utf-8 fileencodings=cp932",
                                                        "-c", "wq! " + out, sjis})
                    : 0;
        std::printf("%-6s %-12s %9.3f %9.3f %9s %8.2f %8s %9s   (%.2fx reading the bytes)\n",
                    qPrintable(QStringLiteral("%1MB").arg(megabytes)), "load SJIS", loadSjis,
                    vimSjis, "-", haveVim ? loadSjis / vimSjis : 0.0, "-", "-",
                    loadSjis / readBytesSeconds(sjis));
        QFile::remove(sjis);

        {
            const OpenTiming open = openInWindow(window, *input, in);
            std::printf("%-6s %-12s %9.3f %9s %9s %8s %8s %9.3f\n",
                        qPrintable(QStringLiteral("%1MB").arg(megabytes)), "open file",
                        open.seconds, "-", "-", "-", "-", open.freeze);
        }

        // The figure is for both areas holding the text: the loads above left earlier texts in
        // the input area's undo history, which a single load would not have.
        input->resetDocument(readExchangeDocument(in).value());
        resetPeakResident();
        const auto printPeak = [&](const char *what) {
            const long peak = statusKiB("VmHWM");
            std::printf("%-6s peak resident memory %s: %.0f MB, %.2fx the text (%.2fx above the"
                        " %.0f MB that the program holds without a text; reference 3x)\n",
                        qPrintable(QStringLiteral("%1MB").arg(megabytes)), what, peak / 1024.0,
                        peak * 1024.0 / double(textBytes),
                        (peak - baseline) * 1024.0 / double(textBytes), baseline / 1024.0);
        };
        for (const char *command : {"cat", "tr a-z A-Z"}) {
            std::vector<double> cycles, freezes, vims, pipes;
            for (int r = 0; r < repetitions; ++r) {
                const Cycle cycle = runCycle(window, command);
                cycles.push_back(cycle.seconds);
                freezes.push_back(cycle.freeze);
                if (haveVim)
                    vims.push_back(secondsOf(QStringLiteral("vim"),
                                             {"-n", "-es", "-u", "NONE", "-c",
                                              QStringLiteral("%!") + QString::fromUtf8(command),
                                              "-c", "wq! " + out, in}));
                pipes.push_back(secondsOf(
                    QStringLiteral("/bin/sh"),
                    {"-c", QString::fromUtf8(command) + " < '" + in + "' > '" + out + "'"}));
            }
            const double vim = haveVim ? median(vims) : 0;
            std::printf("%-6s %-12s %9.3f %9.3f %9.3f %8.2f %8.2f %9.3f\n",
                        qPrintable(QStringLiteral("%1MB").arg(megabytes)), command, median(cycles),
                        vim, median(pipes), haveVim ? median(cycles) / vim : 0.0,
                        median(cycles) / median(pipes),
                        *std::max_element(freezes.begin(), freezes.end()));
        }
        printPeak("through cycles with both areas holding the text");
        resetPeakResident();

        // The chained cycle: the result moved up and run again, as a user works through a
        // chain of filters; once as offscreen, once with accessibility on, as on a desktop
        // with a screen reader. Both against the bare pipeline measured here, in this run.
        for (const bool accessible : {false, true}) {
            QAccessible::setActive(accessible);
            std::vector<double> chained, freezes, pipes, moves;
            for (int r = 0; r < repetitions; ++r) {
                QElapsedTimer moving;
                moving.start();
                QTest::mouseClick(moveUp, Qt::LeftButton);
                input->viewport()->repaint();
                moves.push_back(moving.nsecsElapsed() / 1e9);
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
            std::printf("%-6s Move up itself, painted: %.3f s at most (reference 0.050 s%s)\n",
                        qPrintable(QStringLiteral("%1MB").arg(megabytes)),
                        *std::max_element(moves.begin(), moves.end()),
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
        // Undo of a Move up that replaced an edited input: the edited text, in pieces, comes
        // back with its rows.
        {
            QTest::mouseClick(moveUp, Qt::LeftButton);
            QElapsedTimer clock;
            clock.start();
            QTest::keyClick(input, Qt::Key_Z, Qt::ControlModifier);
            input->viewport()->repaint();
            std::printf("%-6s Undo of Move up over an edited input: %.4f s (reference 0.016 s)\n",
                        qPrintable(QStringLiteral("%1MB").arg(megabytes)),
                        clock.nsecsElapsed() / 1e9);
        }
        printPeak("through chained cycles, Undo holding earlier inputs");
    }

    auto *result = window.findChild<TextView *>(QStringLiteral("Text1(1)"));
    const auto sizeName = [](int megabytes) { return QStringLiteral("%1MB").arg(megabytes); };

    // Scrolling a large text: Ctrl+End in the input area, and the scroll bar to the middle, to
    // the view painted again, against a frame of a 60 Hz screen.
    for (int megabytes : parts.contains("scroll") ? sizes : std::vector<int>()) {
        const QString in = work.filePath(QStringLiteral("scroll.txt"));
        writeTextFile(in, generateText(qsizetype(megabytes) * 1'000'000));
        input->resetDocument(readExchangeDocument(in).value());
        QFile::remove(in);
        input->setFocus();
        std::vector<double> ends, middles;
        for (int r = 0; r < repetitions; ++r) {
            keySeconds(*input, Qt::Key_Home, Qt::ControlModifier);
            ends.push_back(keySeconds(*input, Qt::Key_End, Qt::ControlModifier));
            middles.push_back(scrollSeconds(*input, input->verticalScrollBar()->maximum() / 2 + r));
        }
        std::printf("%-6s scrolling: Ctrl+End %.4f s, to the middle %.4f s (reference 0.016 s)\n",
                    qPrintable(sizeName(megabytes)), median(ends), median(middles));
        input->resetDocument(olvenar::TextDocument());
    }

    // A text of one single line, as minified JSON is: loading it, scrolling through it, and a
    // `cat` cycle over it, with the longest freeze of each.
    for (int megabytes : parts.contains("line") ? sizes : std::vector<int>()) {
        const QString in = work.filePath(QStringLiteral("line-%1.txt").arg(megabytes));
        QString text = generateText(qsizetype(megabytes) * 1'000'000);
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        writeTextFile(in, text);
        text = QString();
        const OpenTiming opened = openInWindow(window, *input, in);
        const double load = opened.seconds;
        const double loadFreeze = opened.freeze;
        input->setFocus();
        std::vector<double> ends, middles, keys;
        for (int r = 0; r < repetitions; ++r) {
            keySeconds(*input, Qt::Key_Home, Qt::ControlModifier);
            ends.push_back(keySeconds(*input, Qt::Key_End, Qt::ControlModifier));
            middles.push_back(scrollSeconds(*input, input->verticalScrollBar()->maximum() / 2 + r));
            keys.push_back(keySeconds(*input, Qt::Key_X));
            keys.push_back(keySeconds(*input, Qt::Key_Backspace));
        }
        std::printf("%-6s one line: load %.3f s (freeze %.3f s); Ctrl+End %.4f s, to the middle"
                    " %.4f s, a keystroke %.4f s at most (reference 0.016 s)\n",
                    qPrintable(sizeName(megabytes)), load, loadFreeze, median(ends),
                    median(middles), *std::max_element(keys.begin(), keys.end()));
        std::vector<double> cycles, freezes;
        for (int r = 0; r < repetitions; ++r) {
            const Cycle cycle = runCycle(window, "cat");
            cycles.push_back(cycle.seconds);
            freezes.push_back(cycle.freeze);
        }
        result->setFocus();
        const double resultEnd = keySeconds(*result, Qt::Key_End, Qt::ControlModifier);
        std::printf("%-6s one line: cat cycle %.3f s, freeze %.3f s at most (reference 0.050 s);"
                    " Ctrl+End in the result %.4f s\n",
                    qPrintable(sizeName(megabytes)), median(cycles),
                    *std::max_element(freezes.begin(), freezes.end()), resultEnd);
        input->resetDocument(olvenar::TextDocument());
        result->clear();
        QFile::remove(in);
    }

    // Staying power: a thousand cycles in a row, with Move up between them, must leave
    // memory, file descriptors and threads where they were after the first hundred.
    if (parts.contains("staying")) {
        const QString in = work.filePath(QStringLiteral("staying.txt"));
        writeTextFile(in, generateText(1'000'000));
        input->resetDocument(readExchangeDocument(in).value());
        QFile::remove(in);
        struct Sample
        {
            long residentKiB;
            int descriptors;
            long threads;
        };
        const auto sample = [] {
            return Sample{statusKiB("VmRSS"), openFileDescriptors(), statusKiB("Threads")};
        };
        Sample at100{}, at500{};
        QElapsedTimer clock;
        clock.start();
        for (int cycle = 1; cycle <= 1000; ++cycle) {
            runCycle(window, "cat", false);
            QTest::mouseClick(moveUp, Qt::LeftButton);
            if (cycle == 100)
                at100 = sample();
            if (cycle == 500)
                at500 = sample();
        }
        const Sample at1000 = sample();
        std::printf("1MB    1,000 cycles with Move up (%.1f s): from cycle 100 to 1,000 resident"
                    " memory %+.1f MB (%.1f to %.1f), open file descriptors %+d (%d to %d),"
                    " threads %+ld (%ld to %ld)\n",
                    clock.nsecsElapsed() / 1e9, (at1000.residentKiB - at100.residentKiB) / 1024.0,
                    at100.residentKiB / 1024.0, at1000.residentKiB / 1024.0,
                    at1000.descriptors - at100.descriptors, at100.descriptors, at1000.descriptors,
                    at1000.threads - at100.threads, at100.threads, at1000.threads);
        // Undo keeps the earlier inputs up to its budget, which the first hundred or so
        // cycles of a megabyte fill; past that, memory must stay where it is.
        std::printf("1MB    from cycle 500 to 1,000 resident memory %+.1f MB (%.1f to %.1f)\n",
                    (at1000.residentKiB - at500.residentKiB) / 1024.0, at500.residentKiB / 1024.0,
                    at1000.residentKiB / 1024.0);
    }

    if (parts.contains("beyond"))
        benchBeyondMemory(window, *input, *result, *moveUp, work.path());

    if (!parts.contains("cycles"))
        return 0;
    {
        const QString rtfPath = work.filePath(QStringLiteral("in.rtf"));
        QFile file(rtfPath);
        file.open(QIODevice::WriteOnly);
        const QByteArray rtf = generateRtf(10'000'000);
        file.write(rtf);
        file.close();
        const double load = medianLoadSeconds(*input, rtfPath, repetitions);
        std::printf("10MB   load RTF     %9.3f   (%.2fx reading the bytes)\n", load,
                    load / readBytesSeconds(rtfPath));
    }

    // Empty areas, so that the figure is the wait alone: texts of a gigabyte left from above
    // would be handed back to the system during the first wait, on a worker, and counted. The
    // status line shows the run's time and output twice a second meanwhile: the first
    // command's output stays empty, the second's grows by a kilobyte every half second, so
    // that the line changes at every update.
    input->resetDocument(olvenar::TextDocument());
    result->clear();
    QThreadPool::globalInstance()->waitForDone();
    // One cycle first removes the exchange files that the cycles above left, which takes the
    // system a tenth of a second of the tool's time for each gigabyte: the cost of those
    // cycles, not of waiting.
    runCycle(window, "cat", false);
    QThreadPool::globalInstance()->waitForDone();
    const char *const waits[][2] = {
        {"sleep 5", "a whole 'sleep 5' cycle"},
        {"for i in 1 2 3 4 5 6 7 8 9 10; do printf '%01023d\\n' 0; sleep 0.5; done",
         "a 5 s cycle whose output grows step by step"},
    };
    // Once as offscreen, once with accessibility on, as under a screen reader: the progress
    // twice a second must cost nothing measurable either way.
    for (const bool accessible : {false, true}) {
        QAccessible::setActive(accessible);
        for (const auto &[command, what] : waits) {
            const double before = cpuSecondsOfThisProcess();
            const Cycle waiting = runCycle(window, command, false);
            std::printf("CPU of the tool's own process during %s, progress shown%s: %.3f s over "
                        "%.2f s\n",
                        what, accessible ? ", accessibility on" : "",
                        cpuSecondsOfThisProcess() - before, waiting.seconds);
        }
        QAccessible::setActive(false);
    }
    if (!haveVim)
        std::printf("vim was not found: install vim-nox for the comparison.\n");
    return 0;
}
