// Finding text in a 100 MB text: the time to the first match when it lies at the very end,
// and the time to the whole count, each beside the C library's memmem over the same bytes in
// one contiguous string, measured in the same run, with the ratio. Then the same in the real
// window, offscreen: how long Enter in the find bar holds the window up, how long until the
// match is selected, and how long until the count shows.
//
// usage: bench_find [megabytes; default 100] [repetitions; default 5]
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench_text.h"
#include "offscreen_application.h"
#include "core/document/text_document.h"
#include "core/document/text_search.h"
#include "ui/find/find_bar.h"
#include "ui/main_window/main_window.h"
#include "ui/text_view/text_view.h"

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double millisecondsOf(const std::function<void()> &work, int repetitions)
{
    std::vector<double> times;
    for (int k = 0; k < repetitions; ++k) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    return median(times);
}

std::size_t memmemFirst(const std::string &haystack, const std::string &needle)
{
    const void *hit = memmem(haystack.data(), haystack.size(), needle.data(), needle.size());
    return hit ? std::size_t(static_cast<const char *>(hit) - haystack.data()) : haystack.size();
}

std::size_t memmemCount(const std::string &haystack, const std::string &needle)
{
    std::size_t count = 0;
    const char *at = haystack.data();
    const char *const end = haystack.data() + haystack.size();
    while (const void *hit = memmem(at, std::size_t(end - at), needle.data(), needle.size())) {
        ++count;
        at = static_cast<const char *>(hit) + needle.size();
    }
    return count;
}

volatile std::size_t g_sink = 0; // keeps the searches from being optimised away

void printRow(const char *what, double ours, double reference)
{
    std::printf("%-52s %10.1f %10.1f %8.2f\n", what, ours, reference, ours / reference);
}

} // namespace

int main(int argc, char **argv)
{
    OffscreenApplication app(argc, argv);
    const QTemporaryDir &home = app.home();
    const qsizetype megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    const std::string endMark = "EndOfTheText-検索の目印";
    const std::string bytes = generateText(megabytes * 1024 * 1024).toStdString() + endMark + "\n";
    const olvenar::TextDocument text = olvenar::TextDocument::fromUtf8(bytes);
    std::printf("text: %.1f MB, %zu pieces\n\n", double(bytes.size()) / (1024.0 * 1024.0),
                text.pieceCount());
    std::printf("%-52s %10s %10s %8s\n", "", "olvenar ms", "memmem ms", "ratio");

    struct Case
    {
        const char *what;
        std::string needle;
        bool matchCase;
        bool count;
        std::string spelled; // as the text spells it: what memmem looks for
    };
    const Case cases[] = {
        {"first match at the end, ASCII, case matched", "EndOfTheText", true, false,
         "EndOfTheText"},
        {"first match at the end, ASCII, case ignored", "endofthetext", false, false,
         "EndOfTheText"},
        {"first match at the end, Japanese", "検索の目印", true, false, "検索の目印"},
        {"whole count, \"xyz\", case matched", "xyz", true, true, "xyz"},
        {"whole count, \"テキスト\", case matched", "テキスト", true, true, "テキスト"},
        {"whole count, \"xyz\", case ignored", "XYZ", false, true, "xyz"},
    };
    for (const Case &c : cases) {
        const olvenar::SearchNeedle needle(c.needle, c.matchCase);
        const std::string &plain = c.spelled;
        double ours = 0;
        double reference = 0;
        if (c.count) {
            ours = millisecondsOf([&] { g_sink = olvenar::CountMatches(text, needle, 0)->total; },
                                  repetitions);
            reference = millisecondsOf([&] { g_sink = memmemCount(bytes, plain); }, repetitions);
        } else {
            ours = millisecondsOf([&] { g_sink = olvenar::FindNext(text, needle, 0)->start; },
                                  repetitions);
            reference = millisecondsOf([&] { g_sink = memmemFirst(bytes, plain); }, repetitions);
        }
        printRow(c.what, ours, reference);
    }

    // The real window: the result area holds the text; Enter in the find bar searches it.
    MainWindow window(home.filePath(QStringLiteral("exchange")),
                      home.filePath(QStringLiteral("settings.sqlite3")));
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    TextView *result = window.controls().result;
    result->resetDocument(text);
    auto *bar = window.findChild<FindBar *>(QStringLiteral("FindBar"));
    auto *field = window.findChild<QLineEdit *>(QStringLiteral("FindText"));
    std::vector<double> held;
    std::vector<double> selected;
    std::vector<double> counted;
    for (int k = 0; k < repetitions; ++k) {
        result->setSelection(0, 0);
        bar->open(result);
        field->setText(QString::fromStdString("EndOfTheText"));
        result->setSelection(0, 0);
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(field, Qt::Key_Return);
        held.push_back(double(clock.nsecsElapsed()) / 1e6);
        // Waiting, not spinning: a busy window thread would take a core from the search.
        while (bar->isSearching())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        selected.push_back(double(clock.nsecsElapsed()) / 1e6);
        while (bar->isCounting())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        counted.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (result->selectedText() != QStringLiteral("EndOfTheText"))
            std::printf("the window's search selected no match\n");
        bar->close();
    }
    std::printf("\nin the window (%s)\n", qPrintable(bar->countText()));
    std::printf("%-52s %10.1f\n", "window held up by Enter", median(held));
    std::printf("%-52s %10.1f\n", "Enter until the match is selected", median(selected));
    std::printf("%-52s %10.1f\n", "Enter until the count shows", median(counted));
    return 0;
}
