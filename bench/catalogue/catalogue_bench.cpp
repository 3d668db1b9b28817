// Catalogue matching speed: the candidate score over 1,000 mixed Latin and
// Cyrillic candidates (goal: under 20 ms), and a 100-track outside list
// matched against a 30-track provider pool with bestPlayableMatch (goal:
// under 60 ms), each beside a plain lower-case substring scan of the same
// data in the same run. The goals are printed with the measured times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/catalogue/readers/catalog_album.h"
#include "ui/common/matching/track_identity.h"

namespace {

using namespace zevo::ui;

struct Candidate {
  std::string title, artist;
  double duration;
};

std::vector<Candidate> candidates(int n) {
  std::vector<Candidate> out;
  for (int i = 0; i < n; ++i) {
    const bool cyr = i % 3 == 0;
    const std::string k = std::to_string(i);
    out.push_back(
        cyr ? Candidate{"Группа крови (Remastered " + k + ")", i % 2 ? "Кино" : "Kino",
                        280.0 + i % 40}
            : Candidate{"Song Title feat. Guest " + k + (i % 5 ? "" : " (Karaoke Version)"),
                        "The Artist & Friend", 180.0 + i % 40});
  }
  return out;
}

std::vector<CatalogTrack> outsideList(int n) {
  std::vector<CatalogTrack> out;
  for (int i = 0; i < n; ++i)
    out.push_back({i % 4 ? "Night Drive " + std::to_string(i) : "Ночной город " + std::to_string(i),
                   i % 4 ? "Neon Rider" : "Неоновый всадник", 200.0 + i % 30});
  return out;
}

std::vector<Track> pool(int n) {
  std::vector<Track> out;
  for (int i = 0; i < n; ++i) {
    Track t;
    t.source = i % 2 ? "youtube" : "soundcloud";
    t.id = "p" + std::to_string(i);
    t.title = i % 4 ? "Neon Rider - Night Drive " + std::to_string(i * 3) + " (Official Video)"
                    : "Nochnoy gorod " + std::to_string(i * 3);
    t.artist = i % 2 ? "Neon Rider - Topic" : "neonrider";
    t.duration_sec = 200.0 + i % 30;
    t.url = "http://127.0.0.1/t/" + t.id;
    out.push_back(std::move(t));
  }
  return out;
}

std::string lowerAscii(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

void BM_ScoreCandidate1000(benchmark::State& state) {
  const auto list = candidates(1000);
  const TrackIdentity identity = parseTrackIdentity("Группа крови", "Кино");
  for (auto _ : state) {
    int kept = 0;
    for (const auto& c : list)
      kept +=
          identity.scoreCandidate("Группа крови", 285, c.title, c.artist, c.duration).has_value();
    benchmark::DoNotOptimize(kept);
  }
  state.counters["goal_ms"] = 20;
}
BENCHMARK(BM_ScoreCandidate1000)->Unit(benchmark::kMillisecond);

void BM_PlainSubstring1000(benchmark::State& state) {
  const auto list = candidates(1000);
  for (auto _ : state) {
    int kept = 0;
    for (const auto& c : list)
      kept += lowerAscii(c.title).find("группа крови") != std::string::npos;
    benchmark::DoNotOptimize(kept);
  }
}
BENCHMARK(BM_PlainSubstring1000)->Unit(benchmark::kMillisecond);

void BM_BestPlayableMatch100x30(benchmark::State& state) {
  const auto list = outsideList(100);
  const auto found = pool(30);
  for (auto _ : state) {
    int matched = 0;
    for (const auto& t : list) matched += bestPlayableMatch(t, found, 1.15).has_value();
    benchmark::DoNotOptimize(matched);
  }
  state.counters["goal_ms"] = 60;
}
BENCHMARK(BM_BestPlayableMatch100x30)->Unit(benchmark::kMillisecond);

void BM_PlainSubstring100x30(benchmark::State& state) {
  const auto list = outsideList(100);
  const auto found = pool(30);
  for (auto _ : state) {
    int matched = 0;
    for (const auto& t : list) {
      const std::string want = lowerAscii(t.title);
      for (const auto& f : found) matched += lowerAscii(f.title).find(want) != std::string::npos;
    }
    benchmark::DoNotOptimize(matched);
  }
}
BENCHMARK(BM_PlainSubstring100x30)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
