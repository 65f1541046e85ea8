#pragma once
// Clock and summaries shared by the benchmark programs: every figure is the
// median, minimum and maximum of many samples taken after a warm-up.
#include <windows.h>

#include <string>
#include <vector>

namespace bench {

// Seconds since an arbitrary start, from the performance counter.
double Now();

// Samples of one quantity, in the unit the caller chose.
class Samples {
public:
    void Add(double value) { values_.push_back(value); }
    size_t Count() const { return values_.size(); }
    double Median() const;
    double Min() const;
    double Max() const;

private:
    std::vector<double> values_;
};

// "median 3.95 ms (min 3.80, max 5.10, 1000 paints)"
std::string Summary(const Samples& samples, const char* unit, const char* what, int decimals);

// "ratio 24.7x"
std::string Ratio(double numerator, double denominator);

// "goal at most 1.10x: met" (or "not met"): a goal is reported, never failed on.
std::string RatioGoal(double numerator, double denominator, double goal);

// "goal at most 16.7 ms: met" (or "not met"), for a figure of its own unit.
std::string ValueGoal(double value, double goal, const char* unit, int decimals);

// Prints one figure's line at once, so a crash later loses nothing.
void PrintLine(const std::string& line);

// A figure that could not be measured: printed so that the run says so.
void PrintFailure(const std::string& what);

}  // namespace bench
