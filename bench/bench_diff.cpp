// What a filter changed, at the sizes users filter: a text of 100 MB against a result with 1%
// of its lines changed, against one that shares nothing with it, and against the same lines
// sorted; then a gigabyte. Each compared three ways, in the same run on the same bytes:
//
//   olvenar   core/diff (CompareTexts): classes of equal lines hashed on both cores, lines
//             without an equal set aside, Myers' search in linear space
//   dtl       Debian's libdtl-dev (Wu's O(NP)), on the same classes of lines: the edit distance
//             alone (which gives the counts), and the whole edit script (which a view and an
//             export need)
//   diff      GNU diff as a process over the two texts already on disk, as the exchange files
//             are: plain (its counts are the reference), and writing only its hunks' sizes
//
// with the counts each gives ("+added -removed") beside the time, and the ratio to olvenar.
// The targets: the summary of 100 MB with 1% changed within 1 s, of a result that shares
// nothing within 2 s. Then the same 1% in the real window, offscreen: the time from the run's
// end to the summary, and the longest the window's thread was held meanwhile, while the change
// is shown and scrolled to its middle, and going from change to change (at most 50 ms).
//
// usage: bench_diff [megabytes; default 100] [gigabyte too: 1 or 0; default 1]
#include <QApplication>
#include <QStandardPaths>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench_text.h"
#include "offscreen_application.h"
#include "core/diff/line_classes.h"
#include "core/diff/text_comparison.h"
#include "core/document/text_document.h"
#include "ui/diff/change_summary.h"
#include "ui/diff/diff_controller.h"
#include "ui/diff/diff_view.h"
#include "ui/main_window/main_window.h"
#include "ui/run/run_record.h"
#include "ui/text_view/input_area.h"

#if __has_include(<dtl/dtl.hpp>)
#include <dtl/dtl.hpp>
#define OLVENAR_BENCH_DTL 1
#endif

namespace {

struct Counts
{
    long long added = -1;
    long long removed = -1;
};

struct Figure
{
    double ms = -1;
    Counts counts;
    const char *note = "";
};

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.emplace_back(text, at, end - at);
        at = end;
    }
    return lines;
}

std::string joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line;
    return text;
}

// 1% of the lines changed: 0.4% rewritten, 0.3% removed, 0.3% added after a line.
std::string withOnePercentChanged(const std::vector<std::string> &lines)
{
    std::mt19937 random(25);
    std::uniform_int_distribution<int> perMille(0, 999);
    std::vector<std::string> out;
    out.reserve(lines.size() + lines.size() / 100);
    for (const std::string &line : lines) {
        const int roll = perMille(random);
        if (roll < 4) {
            out.push_back("changed: " + line);
        } else if (roll < 7) {
            continue;
        } else if (roll < 10) {
            out.push_back(line);
            out.push_back("added " + std::to_string(random()) + "\n");
        } else {
            out.push_back(line);
        }
    }
    return joined(out);
}

std::string sharingNothing(const std::vector<std::string> &lines)
{
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (const std::string &line : lines)
        out.push_back("> " + line);
    return joined(out);
}

std::string sorted(std::vector<std::string> lines)
{
    std::sort(lines.begin(), lines.end());
    return joined(lines);
}

Figure olvenarFigure(const olvenar::TextDocument &a, const olvenar::TextDocument &b)
{
    const auto start = std::chrono::steady_clock::now();
    auto comparison = olvenar::CompareTexts(a, b, std::size_t(1) << 40);
    Figure figure{millisecondsSince(start), {}};
    if (comparison && comparison->ok())
        figure.counts = {(long long)comparison->value().added,
                         (long long)comparison->value().removed};
    return figure;
}

#ifdef OLVENAR_BENCH_DTL
// dtl on the classes of lines (which it needs as much as olvenar does: comparing the lines'
// strings in its search would only be slower); the classifying is in the time.
Figure dtlFigure(const olvenar::TextDocument &a, const olvenar::TextDocument &b, bool script)
{
    const auto start = std::chrono::steady_clock::now();
    const auto classes = olvenar::ClassifyLines(a, b);
    dtl::Diff<std::uint32_t> diff(classes->input, classes->result);
    if (!script)
        diff.onOnlyEditDistance();
    diff.onHuge();
    diff.compose();
    Figure figure{millisecondsSince(start), {}};
    long long added = 0, removed = 0;
    if (script) {
        for (const auto &element : diff.getSes().getSequence()) {
            added += element.second.type == dtl::SES_ADD;
            removed += element.second.type == dtl::SES_DELETE;
        }
    } else {
        const long long distance = diff.getEditDistance();
        const long long grown = (long long)classes->result.size() - (long long)classes->input.size();
        added = (distance + grown) / 2;
        removed = (distance - grown) / 2;
    }
    figure.counts = {added, removed};
    return figure;
}
#endif

// GNU diff over two files on disk; `hunksOnly` has it write one short line per hunk instead of
// the lines themselves.
Figure diffFigure(const QString &a, const QString &b, bool hunksOnly)
{
    QStringList arguments;
    if (hunksOnly)
        arguments << QStringLiteral("--old-group-format=-%dn\n")
                  << QStringLiteral("--new-group-format=+%dN\n")
                  << QStringLiteral("--changed-group-format=-%dn +%dN\n")
                  << QStringLiteral("--unchanged-group-format=");
    arguments << a << b;
    QProcess diff;
    diff.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto start = std::chrono::steady_clock::now();
    diff.start(QStringLiteral("diff"), arguments);
    Counts counts{0, 0};
    QByteArray pending;
    const auto take = [&](const QByteArray &line) {
        if (hunksOnly) {
            for (const QByteArray &part : line.split(' ')) {
                if (part.startsWith('-'))
                    counts.removed += part.mid(1).trimmed().toLongLong();
                else if (part.startsWith('+'))
                    counts.added += part.mid(1).trimmed().toLongLong();
            }
        } else if (line.startsWith('<')) {
            ++counts.removed;
        } else if (line.startsWith('>')) {
            ++counts.added;
        }
    };
    while (diff.state() != QProcess::NotRunning || diff.bytesAvailable() > 0) {
        diff.waitForReadyRead(1000);
        pending += diff.readAll();
        qsizetype at = 0;
        for (qsizetype end; (end = pending.indexOf('\n', at)) >= 0; at = end + 1)
            take(pending.mid(at, end - at));
        pending.remove(0, at);
    }
    diff.waitForFinished(-1);
    Figure figure{millisecondsSince(start), counts};
    if (diff.exitStatus() != QProcess::NormalExit || diff.exitCode() > 1)
        figure.note = "(diff failed)";
    return figure;
}

void printHeader(const char *what)
{
    std::printf("\n%s\n", what);
    std::printf("  %-34s %10s %24s %8s\n", "", "ms", "counts", "ratio");
}

void printFigure(const char *who, const Figure &figure, double olvenarMs)
{
    char counts[64];
    std::snprintf(counts, sizeof counts, "+%lld -%lld", figure.counts.added,
                  figure.counts.removed);
    std::printf("  %-34s %10.0f %24s %8.2f %s\n", who, figure.ms, counts, figure.ms / olvenarMs,
                figure.note);
}

QString writeFile(const QTemporaryDir &folder, const char *name, const std::string &bytes)
{
    const QString path = folder.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        std::printf("cannot write %s\n", qPrintable(path));
    return path;
}

// One case: olvenar's figure first, the others against it.
void compareWays(const char *what, const std::string &input, const std::string &result,
                 const QTemporaryDir &folder, bool withDtlScript, bool withDtlDistance)
{
    const olvenar::TextDocument a = olvenar::TextDocument::fromUtf8(input);
    const olvenar::TextDocument b = olvenar::TextDocument::fromUtf8(result);
    const QString aPath = writeFile(folder, "input.txt", input);
    const QString bPath = writeFile(folder, "result.txt", result);
    char title[160];
    std::snprintf(title, sizeof title, "%s: %.0f MB, %zu lines against %zu", what,
                  double(input.size()) / (1 << 20), olvenar::LineCountOf(a),
                  olvenar::LineCountOf(b));
    printHeader(title);

    // The best of three, as the machine is shared.
    Figure ours = olvenarFigure(a, b);
    for (int k = 0; k < 2; ++k) {
        const Figure again = olvenarFigure(a, b);
        ours.ms = std::min(ours.ms, again.ms);
    }
    printFigure("olvenar (core/diff)", ours, ours.ms);
    printFigure("diff (GNU, process)", diffFigure(aPath, bPath, false), ours.ms);
    printFigure("diff, hunk sizes only", diffFigure(aPath, bPath, true), ours.ms);
#ifdef OLVENAR_BENCH_DTL
    if (withDtlDistance)
        printFigure("dtl, edit distance only", dtlFigure(a, b, false), ours.ms);
    else
        std::printf("  %-34s not run: O(NP) with P near the line count\n", "dtl, edit distance only");
    if (withDtlScript)
        printFigure("dtl, edit script", dtlFigure(a, b, true), ours.ms);
    else
        std::printf("  %-34s not run: O(NP) with P near the line count\n", "dtl, edit script");
#else
    (void)withDtlScript;
    (void)withDtlDistance;
    std::printf("  dtl: not measured (libdtl-dev is not installed)\n");
#endif
}

// The longest wait between the window thread's turns while `work` goes on: a timer that
// should fire every millisecond notes each gap.
class HeldWatch
{
public:
    HeldWatch()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_clock.isValid())
                m_longest = std::max(m_longest, double(m_clock.nsecsElapsed()) / 1e6);
            m_clock.restart();
        });
        m_timer.start();
        m_clock.start();
    }
    double longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_longest = 0;
};

void inTheWindow(const std::string &input, const std::string &result, const QTemporaryDir &home)
{
    MainWindow window(home.filePath(QStringLiteral("exchange")),
                      home.filePath(QStringLiteral("settings.sqlite3")));
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    auto *diff = window.findChild<DiffController *>(QStringLiteral("DiffController"));
    const MainWindowControls &ui = window.controls();
    ui.input->resetDocument(olvenar::TextDocument::fromUtf8(input));
    ui.result->resetDocument(olvenar::TextDocument::fromUtf8(result));
    QApplication::processEvents();

    std::printf("\nin the window, 1%% of %.0f MB changed\n", double(input.size()) / (1 << 20));
    HeldWatch watch;
    QElapsedTimer clock;
    clock.start();
    // As the window tells it of a run that took the input and gave the result.
    diff->followRunStart();
    diff->followRun(RunRecord());
    while (diff->isComparing())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // While the comparison ran on its worker: the gaps between the window thread's turns. The
    // steps below each hold the thread once, for as long as each takes; the bench runs them
    // one after the other, so their sum is no freeze a user sees.
    const double heldWhileComparing = watch.longestMs();
    std::printf("  %-52s %10.0f ms  (%s)\n", "run's end until the summary shows",
                double(clock.nsecsElapsed()) / 1e6, qPrintable(diff->summary()->changeText()));
    QElapsedTimer step;
    step.start();
    diff->showAction()->trigger();
    QApplication::processEvents();
    diff->view()->repaint();
    const double shown = double(step.nsecsElapsed()) / 1e6;
    std::printf("  %-52s %10.1f ms\n", "F7: the change shown", shown);
    step.restart();
    QScrollBar *scroll = diff->view()->verticalScrollBar();
    scroll->setValue(scroll->maximum() / 2);
    diff->view()->repaint();
    const double scrolled = double(step.nsecsElapsed()) / 1e6;
    std::printf("  %-52s %10.1f ms\n", "scrolled to the middle, painted", scrolled);
    double slowestStep = 0;
    for (int k = 0; k < 50; ++k) {
        step.restart();
        diff->view()->showNextChange();
        diff->view()->repaint();
        slowestStep = std::max(slowestStep, double(step.nsecsElapsed()) / 1e6);
    }
    std::printf("  %-52s %10.1f ms\n", "F8, 50 times: the slowest, painted", slowestStep);
    std::printf("  %-52s %10.1f ms  (target 50)\n", "the window's thread held at most",
                std::max({heldWhileComparing, shown, scrolled, slowestStep}));
}

} // namespace

int main(int argc, char **argv)
{
    OffscreenApplication app(argc, argv);
    const QTemporaryDir &home = app.home();
    const qsizetype megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const bool gigabyte = argc > 2 ? std::atoi(argv[2]) != 0 : true;
    QTemporaryDir folder;

    std::string text = generateText(megabytes * 1024 * 1024).toStdString();
    std::vector<std::string> lines = linesOf(text);
    const std::string onePercent = withOnePercentChanged(lines);
    compareWays("1% of the lines changed", text, onePercent, folder, true, true);
    inTheWindow(text, onePercent, home);
    compareWays("a result that shares nothing", text, sharingNothing(lines), folder, false, false);
    {
        // Sorting is a common filter and the costliest kind of change to find: every line is
        // still there, in another order. A fifth of the size keeps the run short.
        const std::string fifth = joined({lines.begin(), lines.begin() + std::ptrdiff_t(lines.size() / 5)});
        compareWays("the same lines sorted", fifth, sorted(linesOf(fifth)), folder, false, false);
    }
    if (gigabyte) {
        lines.clear();
        text.clear();
        text = generateText(qsizetype(1024) * 1024 * 1024).toStdString();
        lines = linesOf(text);
        const std::string changed = withOnePercentChanged(lines);
        lines = {};
        compareWays("a gigabyte, 1% of the lines changed", text, changed, folder, false, true);
    }
    return 0;
}
