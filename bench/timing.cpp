/*
 * Turns performance counter ticks into seconds, and collected samples into the text of benchmark
 * result lines. The summary, ratio and goal functions only build strings; PrintLine writes them
 * out, and PrintFailure goes through it too. Statistics are worked out afresh from the stored
 * samples at each call, and are 0.0 when there are none.
 */
#include "bench/timing.h"

#include <algorithm>
#include <cstdio>

namespace bench {

namespace {

double CounterFrequency() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart);
}

std::vector<double> Sorted(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values;
}

std::string Fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.*f", decimals, value);
    return buffer;
}

}  // namespace

double Now() {
    // The frequency is fixed at system boot, so the first call's query serves every later one.
    static const double frequency = CounterFrequency();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / frequency;
}

double Samples::Median() const {
    if (values_.empty()) {
        return 0.0;
    }
    // Sorting a copy leaves the samples in the order they were added. For 1, 2, 3, 10 the middle
    // index is 2, giving (2 + 3) / 2 = 2.5.
    std::vector<double> sorted = Sorted(values_);
    size_t middle = sorted.size() / 2;
    return sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

double Samples::Min() const {
    return values_.empty() ? 0.0 : *std::min_element(values_.begin(), values_.end());
}

double Samples::Max() const {
    return values_.empty() ? 0.0 : *std::max_element(values_.begin(), values_.end());
}

std::string Summary(const Samples& samples, const char* unit, const char* what, int decimals) {
    return "median " + Fixed(samples.Median(), decimals) + " " + unit + " (min " +
           Fixed(samples.Min(), decimals) + ", max " + Fixed(samples.Max(), decimals) + ", " +
           std::to_string(samples.Count()) + " " + what + ")";
}

std::string Ratio(double numerator, double denominator) {
    if (denominator <= 0.0) {
        return "ratio n/a";
    }
    return "ratio " + Fixed(numerator / denominator, 2) + "x";
}

std::string RatioGoal(double numerator, double denominator, double goal) {
    // The unrounded ratio is compared, so 1.104 against a goal of 1.10 is not met although Ratio
    // prints it as 1.10x. A denominator of zero or less counts as not met, without dividing.
    bool met = denominator > 0.0 && numerator / denominator <= goal;
    return "goal at most " + Fixed(goal, 2) + "x: " + (met ? "met" : "not met");
}

std::string ValueGoal(double value, double goal, const char* unit, int decimals) {
    return "goal at most " + Fixed(goal, decimals) + " " + unit + ": " +
           (value <= goal ? "met" : "not met");
}

void PrintLine(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void PrintFailure(const std::string& what) {
    PrintLine("FAILED: " + what);
}

}  // namespace bench
