// The real zevo_music's resident memory with 20,000 favourites the real
// core stored: on an empty library, started again with them (the home page
// reads them) and with the library page open, and what each costs.
// Goal: each favourite costs under 1 KB in both states. Exit status 2 when
// it is missed.
//
// Usage: bench_favourites_memory [FAVOURITES [SHOTS_DIR]]
#include <cstdio>
#include <cstdlib>

#include "tests/support/playlist_memory.h"

int main(int argc, char** argv) {
  const int favourites = argc > 1 ? std::atoi(argv[1]) : 20'000;
  zevo::test::FavouritesMemoryOptions options{.favourites = favourites};
  if (argc > 2) options.shots = argv[2];
  const auto m = zevo::test::measure_favourites_memory(options);
  if (!m.error.empty()) {
    std::printf("favourites memory: %s\n", m.error.c_str());
    return 1;
  }
  std::printf("%d favourites, RSS of zevo_music\n", favourites);
  std::printf("empty library:        %7.1f MB\n", m.empty_kb / 1024.0);
  const double home = m.perTrackBytes(m.built_kb, favourites);
  const double library = m.perTrackBytes(m.library_kb, favourites);
  std::printf("with the favourites:  %7.1f MB (%.0f bytes each)\n", m.built_kb / 1024.0, home);
  std::printf("library page open:    %7.1f MB (%.0f bytes each)\n", m.library_kb / 1024.0, library);
  const bool ok = home < 1024 && library < 1024;
  std::printf("goal (home and library page open < 1 KB each): %s\n", ok ? "met" : "NOT met");
  return ok ? 0 : 2;
}
