#pragma once

#include <functional>

// The median time of `repetitions` runs of `step`, in milliseconds. A step that answers false
// failed: the benchmark says so and ends, since its figures would mean nothing.
double medianMs(int repetitions, const std::function<bool()> &step);
