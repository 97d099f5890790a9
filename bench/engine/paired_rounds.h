#pragma once

// Side-by-side timing: several contenders run on the same files in rounds,
// each round in a rotated order after the inputs were read into the cache,
// so that a drift of the machine's speed touches every contender alike.
// A comparison is the median of the per-round ratios, with their spread.

#include <functional>
#include <string>
#include <vector>

namespace lundrove::bench {

struct Contender {
  std::string name;
  std::function<void()> prepare;  // untimed, before each run (e.g. an empty output folder)
  std::function<void()> run;      // the timed work
  std::function<void()> cleanup;  // untimed, after each run
};

// The seconds of every contender in every round, by contender then round.
struct RoundTimes {
  std::vector<std::string> names;
  std::vector<std::vector<double>> seconds;

  [[nodiscard]] const std::vector<double>& of(const std::string& name) const;
};

// Runs `rounds` rounds; `warm` runs untimed before each round, and the
// disk is synced untimed after each run.
[[nodiscard]] RoundTimes runRounds(const std::vector<Contender>& contenders, int rounds,
                                   const std::function<void()>& warm);

// The median, lowest and highest of a set of figures (at least one).
struct Spread {
  double median = 0;
  double low = 0;
  double high = 0;
};
[[nodiscard]] Spread spreadOf(std::vector<double> figures);

// Per-round ratios `numerator / denominator` of two contenders' times.
[[nodiscard]] std::vector<double> pairRatios(const RoundTimes& times, const std::string& numerator,
                                             const std::string& denominator);
// The same of two series of per-round figures, as far as both go.
[[nodiscard]] std::vector<double> pairRatios(const std::vector<double>& numerator,
                                             const std::vector<double>& denominator);

// Prints "name median low high" with `digits` decimals.
void printSpread(const std::string& name, const Spread& spread, int digits);

}  // namespace lundrove::bench
