#pragma once
// Comparing commands on a busy machine. The commands of a benchmark run
// interleaved (A B A B ...) for at least seven rounds, so a burst of load
// from elsewhere falls on all of them alike; every figure is reported as
// min / median / max over the rounds, a comparison as the spread of its
// round-by-round ratio, and a goal is judged on a median. The machine's load
// is printed beside the figures. No toolkit needed: core benches use it too.
//
//   zevo::bench::Rounds r({{"engine", [&] { return Sample{{"ms", engineMs()}}; }},
//                          {"reference", [&] { return Sample{{"ms", referenceMs()}}; }}});
//   r.print();
//   r.printRatio("engine", "reference", "ms");
//   bool ok = judge("engine <= 1.3x reference (median ratio)",
//                   r.ratio("engine", "reference", "ms").median <= 1.3);
//   return ok ? 0 : 1;

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zevo::bench {

// What one run of a command measured: its figures by name ("ms", "calls/s",
// "p50 us"), in the order they are printed.
using Sample = std::vector<std::pair<std::string, double>>;

struct Command {
  std::string name;
  std::function<Sample()> run;
};

struct Spread {
  double min = 0, median = 0, max = 0;
};
// For an even count the median is the mean of the two middle figures.
Spread spreadOf(std::vector<double> figures);

// The value at fraction p (0..1) of the sorted figures, nearest rank; for
// latencies of many single calls.
double percentile(std::vector<double> v, double p);

// "load 3.10 2.84 2.51 (16 processors)": /proc/loadavg's 1, 5 and 15 minute
// averages; "load unknown" where it cannot be read.
std::string machineLoad();

struct RoundsOptions {
  int rounds = 7;  // fewer are raised to 7
  int warmup = 1;  // whole rounds run first and not recorded
};

class Rounds {
 public:
  // Runs the commands, each once a round in the order given. A command must
  // give the same figure names every round.
  explicit Rounds(std::vector<Command> commands, RoundsOptions options = {});

  int rounds() const { return rounds_; }
  // Figures of one command, one a round; throws std::invalid_argument for a
  // name it has not measured.
  const std::vector<double>& figures(std::string_view command, std::string_view figure) const;
  Spread spread(std::string_view command, std::string_view figure) const;
  // figure(a) / figure(b) taken round by round: the rounds pair the runs
  // made under the same load.
  Spread ratio(std::string_view a, std::string_view b, std::string_view figure) const;

  // The load before and after the rounds, then each command's figures.
  void print(std::FILE* out = stdout) const;
  void printRatio(std::string_view a, std::string_view b, std::string_view figure,
                  std::FILE* out = stdout) const;

 private:
  struct Series {
    std::string command, figure;
    std::vector<double> values;
  };
  std::vector<Series> series_;
  int rounds_ = 0;
  std::string loadBefore_, loadAfter_;
};

// Prints the goal's verdict line, "goal: <text>: met" or "goal: <text>: NOT
// met", and returns whether it was met.
bool judge(std::string_view goal, bool met, std::FILE* out = stdout);

}  // namespace zevo::bench
