// The reference every other benchmark is read against: the cost of a call
// that does nothing on this machine today.
#include <benchmark/benchmark.h>

static void BM_EmptyCall(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(state.iterations());
}
BENCHMARK(BM_EmptyCall);

BENCHMARK_MAIN();
