/*
 * Runs a benchmark's commands in turn, keeps each figure's values by round and reports their
 * spread. All measuring happens in the Rounds constructor, which also checks that every series has
 * one value a round; the other methods only read the finished series. Ratios rely on that check,
 * because they pair two series by index.
 */
#include "bench/support/rounds.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace zevo::bench {

Spread spreadOf(std::vector<double> figures) {
  // No figures give a spread of zeros. Otherwise {3, 1, 4, 2} gives min 1, median 2.5 and max 4.
  if (figures.empty()) return {};
  std::sort(figures.begin(), figures.end());
  const std::size_t n = figures.size();
  const double mid = n % 2 ? figures[n / 2] : (figures[n / 2 - 1] + figures[n / 2]) / 2;
  return {figures.front(), mid, figures.back()};
}

// The 0.5 rounds to the nearest index: for 40 figures and p = 0.5, 19.5 + 0.5 gives v[20]. v must
// hold at least one figure.
double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

std::string machineLoad() {
  std::ifstream in("/proc/loadavg");
  double one = 0, five = 0, fifteen = 0;
  if (!(in >> one >> five >> fifteen)) return "load unknown";
  return fmt::format("load {:.2f} {:.2f} {:.2f} ({} processors)", one, five, fifteen,
                     sysconf(_SC_NPROCESSORS_ONLN));
}

Rounds::Rounds(std::vector<Command> commands, RoundsOptions options)
    : rounds_(std::max(options.rounds, 7)) {
  loadBefore_ = machineLoad();
  // Warm-up rounds have negative numbers: with a warmup of 1 the loop starts at -1, and round 0 is
  // the first one recorded.
  for (int round = -std::max(options.warmup, 0); round < rounds_; ++round) {
    for (const Command& c : commands) {
      Sample s = c.run();
      if (round < 0) continue;
      for (auto& [figure, value] : s) {
        auto it = std::find_if(series_.begin(), series_.end(), [&](const Series& x) {
          return x.command == c.name && x.figure == figure;
        });
        if (it == series_.end()) {
          // Round 0 settles which series exist. A name that first turns up later would have fewer
          // values than rounds, so it is refused at once.
          if (round > 0)
            throw std::invalid_argument(
                fmt::format("{}: figure \"{}\" missing from the first round", c.name, figure));
          series_.push_back({c.name, figure, {}});
          // push_back may move the elements and leave the old iterator invalid, so it is taken
          // anew.
          it = series_.end() - 1;
        }
        it->values.push_back(value);
      }
    }
  }
  // Catches a figure that was left out of a later round, and also one given twice in a sample,
  // whose series would be too long.
  for (const Series& s : series_)
    if (int(s.values.size()) != rounds_)
      throw std::invalid_argument(
          fmt::format("{}: figure \"{}\" missing from some rounds", s.command, s.figure));
  loadAfter_ = machineLoad();
}

// The reference points into series_, which does not change after construction, so it holds as long
// as the Rounds object does.
const std::vector<double>& Rounds::figures(std::string_view command,
                                           std::string_view figure) const {
  for (const Series& s : series_)
    if (s.command == command && s.figure == figure) return s.values;
  throw std::invalid_argument(fmt::format("no figure \"{}\" of \"{}\"", figure, command));
}

Spread Rounds::spread(std::string_view command, std::string_view figure) const {
  return spreadOf(figures(command, figure));
}

Spread Rounds::ratio(std::string_view a, std::string_view b, std::string_view figure) const {
  const auto& x = figures(a, figure);
  const auto& y = figures(b, figure);
  std::vector<double> r;
  // Dividing round by round is not the same as dividing medians: {2, 9, 4} over {1, 3, 4} gives 2,
  // 3 and 1, so a median of 2, while the medians alone would give 4 / 3.
  for (std::size_t i = 0; i < x.size(); ++i) r.push_back(x[i] / y[i]);
  return spreadOf(std::move(r));
}

namespace {

// Enough digits for figures from 0.001 ms to millions of calls a second.
std::string figureText(double v) {
  // The size decides the digits, so negative figures are formatted like positive ones.
  const double a = v < 0 ? -v : v;
  if (a >= 1000) return fmt::format("{:.0f}", v);
  if (a >= 10) return fmt::format("{:.1f}", v);
  if (a >= 1) return fmt::format("{:.2f}", v);
  return fmt::format("{:.3f}", v);
}

void printSpread(std::FILE* out, std::string_view label, std::string_view figure, const Spread& s) {
  fmt::print(out, "{:<50} {:<10} {:>10} {:>10} {:>10}\n", label, figure, figureText(s.min),
             figureText(s.median), figureText(s.max));
}

}  // namespace

void Rounds::print(std::FILE* out) const {
  fmt::print(out, "{} rounds interleaved; before: {}; after: {}\n", rounds_, loadBefore_,
             loadAfter_);
  fmt::print(out, "{:<50} {:<10} {:>10} {:>10} {:>10}\n", "", "", "min", "median", "max");
  std::string_view last;
  for (const Series& s : series_) {
    // The command's name is printed only on the first of its consecutive rows.
    printSpread(out, s.command == last ? "" : s.command, s.figure, spreadOf(s.values));
    last = s.command;
  }
}

void Rounds::printRatio(std::string_view a, std::string_view b, std::string_view figure,
                        std::FILE* out) const {
  printSpread(out, fmt::format("ratio {} / {}", a, b), figure, ratio(a, b, figure));
}

bool judge(std::string_view goal, bool met, std::FILE* out) {
  fmt::print(out, "goal: {}: {}\n", goal, met ? "met" : "NOT met");
  return met;
}

}  // namespace zevo::bench
