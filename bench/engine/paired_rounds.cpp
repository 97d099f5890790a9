/*
 * Times contenders against each other and condenses the timings into ratios and spreads. runRounds
 * fills one series per contender, and as each contender runs once a round, equal indexes in two
 * series mean the same round. pairRatios divides along those indexes; spreadOf and printSpread
 * then reduce and print the figures.
 */
#include "bench/engine/paired_rounds.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "bench/bench_fixtures.h"

namespace lundrove::bench {

// If two contenders share a name, the first one's series is returned.
const std::vector<double>& RoundTimes::of(const std::string& name) const {
  const auto it = std::find(names.begin(), names.end(), name);
  if (it == names.end()) {
    fail("no contender named " + name);
  }
  return seconds[static_cast<std::size_t>(it - names.begin())];
}

RoundTimes runRounds(const std::vector<Contender>& contenders, int rounds,
                     const std::function<void()>& warm) {
  RoundTimes times;
  for (const Contender& c : contenders) {
    times.names.push_back(c.name);
  }
  times.seconds.assign(contenders.size(), {});
  const std::size_t count = contenders.size();
  for (int round = 0; round < rounds; ++round) {
    warm();
    for (std::size_t k = 0; k < count; ++k) {
      // The starting contender shifts by one each round: with 3 contenders, round 1 runs 1, 2, 0
      // and round 3 is back to 0, 1, 2.
      const std::size_t which = (k + static_cast<std::size_t>(round)) % count;
      const Contender& c = contenders[which];
      if (c.prepare) {
        c.prepare();
      }
      const auto start = Clock::now();
      c.run();
      // Filed under the contender's own index, not its turn k, so the rotation cannot mix the
      // series.
      times.seconds[which].push_back(secondsSince(start));
      if (c.cleanup) {
        c.cleanup();
      }
      // What a run left for the disk to write is written before the next one.
      ::sync();
    }
  }
  return times;
}

Spread spreadOf(std::vector<double> figures) {
  if (figures.empty()) {
    fail("no figures to summarise");
  }
  std::sort(figures.begin(), figures.end());
  const std::size_t n = figures.size();
  // An even count averages the two middle figures: of 4, those at indexes 1 and 2.
  const double median = n % 2 == 1 ? figures[n / 2] : (figures[n / 2 - 1] + figures[n / 2]) / 2.0;
  return {median, figures.front(), figures.back()};
}

std::vector<double> pairRatios(const RoundTimes& times, const std::string& numerator,
                               const std::string& denominator) {
  return pairRatios(times.of(numerator), times.of(denominator));
}

std::vector<double> pairRatios(const std::vector<double>& top, const std::vector<double>& bottom) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < top.size() && i < bottom.size(); ++i) {
    ratios.push_back(top[i] / bottom[i]);
  }
  return ratios;
}

void printSpread(const std::string& name, const Spread& spread, int digits) {
  std::printf("%s %.*f %.*f %.*f\n", name.c_str(), digits, spread.median, digits, spread.low,
              digits, spread.high);
}

}  // namespace lundrove::bench
