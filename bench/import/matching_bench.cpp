// Matching speed: ranking one provider answer of 20 candidates (what the
// resolution does per search) and scoring 1,000 mixed Latin and Cyrillic
// titles, against a plain lower-case substring test in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/components/import/match_text.h"

namespace {

using namespace zevo::core;

std::vector<Track> candidates(int n) {
  std::vector<Track> out;
  for (int i = 0; i < n; ++i) {
    const bool cyr = i % 3 == 0;
    out.push_back(Track{"youtube", "id" + std::to_string(i),
                        cyr ? "Группа крови (Remastered " + std::to_string(i) + ")" : "Song Title feat. Guest " + std::to_string(i),
                        cyr ? "Kino" : "The Artist & Friend", std::nullopt, 180.0 + i % 40, ""});
  }
  return out;
}

void BM_RankAnswer(benchmark::State& state) {
  auto list = candidates(20);
  for (auto _ : state) benchmark::DoNotOptimize(import::rank_import_candidates(list, "Song Title", "The Artist", 200));
}
BENCHMARK(BM_RankAnswer);

void BM_Score1000(benchmark::State& state) {
  auto list = candidates(1000);
  for (auto _ : state) {
    int kept = 0;
    for (const auto& t : list) kept += import::score_import_candidate(t, "Группа крови", "Кино", 200).accepted;
    benchmark::DoNotOptimize(kept);
  }
}
BENCHMARK(BM_Score1000);

// The reference: ASCII lower-casing and one substring test per candidate.
void BM_PlainSubstring1000(benchmark::State& state) {
  auto list = candidates(1000);
  for (auto _ : state) {
    int kept = 0;
    for (const auto& t : list) {
      std::string low = t.title;
      std::transform(low.begin(), low.end(), low.begin(), [](unsigned char c) { return std::tolower(c); });
      kept += low.find("song title") != std::string::npos;
    }
    benchmark::DoNotOptimize(kept);
  }
}
BENCHMARK(BM_PlainSubstring1000);

}  // namespace

BENCHMARK_MAIN();
