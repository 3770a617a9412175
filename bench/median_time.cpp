/*
 * Times each run of step, ends the process at the first failed run, and returns the middle value
 * of the sorted times.
 */
#include "median_time.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

double medianMs(int repetitions, const std::function<bool()> &step)
{
    std::vector<double> times;
    for (int k = 0; k < repetitions; ++k) {
        QElapsedTimer clock;
        clock.start();
        if (!step()) {
            std::fprintf(stderr, "a measured step failed\n");
            std::exit(1);
        }
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // With an even count this takes the upper of the two middle times, so four runs give the third
    // fastest.
    return times[times.size() / 2];
}
