// The command history at its limit of 500 entries, in the real window, offscreen: reading the
// history from the settings file when the window opens; each step of Up and Down through all
// 500 entries; opening the Ctrl+R list and narrowing it with typed letters; and remembering one
// more command in the full store, which every run does. Entries are commands of about 60
// characters with parameters, plus a few of 10 KB.
//
// usage: bench_history [repetitions; default 5]
#include <QApplication>

#include "offscreen_application.h"
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/history/kept_history.h"
#include "platform/settings/command_history_sqlite.h"
#include "platform/settings/registry_sqlite.h"
#include "ui/command_history/history_list.h"
#include "ui/main_window/main_window.h"

namespace {

// Sorts a copy and returns the element at size/2, so with 5 repetitions it is the third smallest
// and with 4 the upper of the two middle ones; it needs at least one value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Builds the same entry for the same n. The field number cycles through $1 to $7, and every
// hundredth n (0, 100, … 400) gets a 10 KB comment, so 5 of the 500 are large.
olvenar::HistoryEntry entry(int n)
{
    olvenar::HistoryEntry e;
    e.command = "awk -F, '$" + std::to_string(n % 7 + 1) + " ~ /pattern-" + std::to_string(n) +
                "/ { print $1, $3 }'";
    if (n % 100 == 0)
        e.command += " # " + std::string(10 * 1024, 'x');
    // The third parameter is empty whenever n is a multiple of 3, and only multiples of 5 get a
    // script path, so entries differ in which fields are filled.
    e.parameters = {"-v", "limit=" + std::to_string(n),
                    n % 3 == 0 ? "" : "ファイル名 " + std::to_string(n)};
    e.scriptPath = n % 5 == 0 ? "/home/user/scripts/filter-" + std::to_string(n) + ".awk" : "";
    // The time rises by one per n, so a higher n is always a later entry.
    e.time = 1700000000 + n;
    return e;
}

} // namespace

int main(int argc, char **argv)
{
    OffscreenApplication app(argc, argv);
    const QTemporaryDir &home = app.home();
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString settings = home.filePath(QStringLiteral("settings.sqlite3"));
    {
        RegistrySqlite store(settings);
        CommandHistorySqlite history(store);
        for (int n = 0; n < int(olvenar::kHistoryLimit); ++n) {
            if (!history.Remember(entry(n)).ok()) {
                std::fprintf(stderr, "could not fill the history\n");
                return 1;
            }
        }
    }

    std::vector<double> loadMs, windowMs, upUs, downUs, listMs, narrowMs, rememberMs;
    for (int r = 0; r < repetitions; ++r) {
        {
            QElapsedTimer clock;
            clock.start();
            RegistrySqlite store(settings);
            CommandHistorySqlite history(store);
            olvenar::KeptHistory kept(&history);
            loadMs.push_back(clock.nsecsElapsed() / 1e6);
            if (kept.Entries().size() != olvenar::kHistoryLimit)
                return 1;
        }

        QElapsedTimer opening;
        opening.start();
        MainWindow window(QString(), settings);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return 1;
        windowMs.push_back(opening.nsecsElapsed() / 1e6);
        // The field gets focus so the key clicks below reach it.
        auto *command = window.findChild<QLineEdit *>(QStringLiteral("Text2"));
        command->setFocus();

        // Every step of Up to the oldest entry, then of Down back past the newest.
        QElapsedTimer clock;
        clock.start();
        for (std::size_t i = 0; i < olvenar::kHistoryLimit; ++i)
            QTest::keyClick(command, Qt::Key_Up);
        // The whole run of key clicks is timed and divided by the limit: 500 steps totalling 5 ms
        // print as 10 µs a step.
        upUs.push_back(clock.nsecsElapsed() / 1e3 / double(olvenar::kHistoryLimit));
        clock.restart();
        for (std::size_t i = 0; i < olvenar::kHistoryLimit; ++i)
            QTest::keyClick(command, Qt::Key_Down);
        downUs.push_back(clock.nsecsElapsed() / 1e3 / double(olvenar::kHistoryLimit));

        clock.restart();
        QTest::keyClick(command, Qt::Key_R, Qt::ControlModifier);
        // The list is looked up only after Ctrl+R. Processing events lets it fill before the time
        // is taken and the row count is checked against the limit.
        auto *list = window.findChild<HistoryList *>(QStringLiteral("CommandHistoryList"));
        QApplication::processEvents();
        listMs.push_back(clock.nsecsElapsed() / 1e6);
        if (!list || list->list()->count() != int(olvenar::kHistoryLimit))
            return 1;
        clock.restart();
        QTest::keyClicks(list->searchField(), QStringLiteral("n-42"));
        QApplication::processEvents();
        // The four typed characters of "n-42" share the time, so the figure is per letter.
        narrowMs.push_back(clock.nsecsElapsed() / 1e6 / 4);
        QTest::keyClick(list->searchField(), Qt::Key_Escape);

        // Opening the store stays outside the timed span; only Remember is measured. With 1000 +
        // r, the first repetition (r = 0) remembers a 10 KB command, since 1000 is a multiple of
        // 100. Each later repetition's load check still demands exactly the limit after this extra
        // entry.
        RegistrySqlite store(settings);
        CommandHistorySqlite history(store);
        clock.restart();
        if (!history.Remember(entry(1000 + r)).ok())
            return 1;
        rememberMs.push_back(clock.nsecsElapsed() / 1e6);
    }

    std::printf("command history with %zu entries (median of %d)\n", olvenar::kHistoryLimit,
                repetitions);
    std::printf("  read from the settings file           %8.2f ms\n", median(loadMs));
    std::printf("  window opened and shown, history read %8.2f ms\n", median(windowMs));
    std::printf("  one step of Up                        %8.1f us\n", median(upUs));
    std::printf("  one step of Down                      %8.1f us\n", median(downUs));
    std::printf("  Ctrl+R list opened, all entries shown %8.2f ms\n", median(listMs));
    std::printf("  list narrowed by one typed letter     %8.2f ms\n", median(narrowMs));
    std::printf("  one command remembered in the full store %5.2f ms\n", median(rememberMs));
    return 0;
}
