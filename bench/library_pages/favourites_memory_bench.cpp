// The real zevo_music's resident memory with 20,000 favourites the real
// core stored: on an empty library, started again with them (the home page
// reads them) and with the library page open, and what each costs.
// Goal: each favourite costs under 1 KB in both states (the median of three
// starts). Exit status 2 when it is missed.
//
// Usage: bench_favourites_memory [FAVOURITES [SHOTS_DIR]]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/support/playlist_memory.h"

int main(int argc, char** argv) {
  const int favourites = argc > 1 ? std::atoi(argv[1]) : 20'000;
  zevo::test::FavouritesMemoryOptions options{.favourites = favourites};
  if (argc > 2) options.shots = argv[2];
  // One start's resident size moves by a few megabytes (what the allocator
  // still holds when it is read): the median of three starts is judged.
  constexpr int kRuns = 3;
  std::vector<zevo::test::FavouritesMemory> runs;
  for (int i = 0; i < kRuns; ++i) {
    auto m = zevo::test::measure_favourites_memory(options);
    if (!m.error.empty()) {
      std::printf("favourites memory: %s\n", m.error.c_str());
      return 1;
    }
    runs.push_back(std::move(m));
  }
  auto median = [&](auto figure) {
    std::vector<double> v;
    for (const auto& m : runs) v.push_back(figure(m));
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const double empty = median([](const auto& m) { return double(m.empty_kb); });
  const double built = median([](const auto& m) { return double(m.built_kb); });
  const double open = median([](const auto& m) { return double(m.library_kb); });
  const double home =
      median([&](const auto& m) { return m.perTrackBytes(m.built_kb, favourites); });
  const double library =
      median([&](const auto& m) { return m.perTrackBytes(m.library_kb, favourites); });
  std::printf("%d favourites, RSS of zevo_music, median of %d starts\n", favourites, kRuns);
  std::printf("empty library:        %7.1f MB\n", empty / 1024.0);
  std::printf("with the favourites:  %7.1f MB (%.0f bytes each)\n", built / 1024.0, home);
  std::printf("library page open:    %7.1f MB (%.0f bytes each)\n", open / 1024.0, library);
  for (const auto& m : runs)
    std::printf("  one start: %.0f and %.0f bytes each\n", m.perTrackBytes(m.built_kb, favourites),
                m.perTrackBytes(m.library_kb, favourites));
  const bool ok = home < 1024 && library < 1024;
  std::printf("goal (home and library page open < 1 KB each): %s\n", ok ? "met" : "NOT met");
  return ok ? 0 : 2;
}
