// The real zevo_music's resident memory with 20,000 favourites the real
// core stored: on an empty library, started again with them (the home page
// reads them) and with the library page open, and what each costs.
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
  std::printf("with the favourites:  %7.1f MB (%.0f bytes each)\n", m.built_kb / 1024.0,
              m.perTrackBytes(m.built_kb, favourites));
  std::printf("library page open:    %7.1f MB (%.0f bytes each)\n", m.library_kb / 1024.0,
              m.perTrackBytes(m.library_kb, favourites));
  return 0;
}
