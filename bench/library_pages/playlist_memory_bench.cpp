// The real zevo_music's resident memory with one playlist of 120,000 tracks
// that the real core stored: on an empty library, started again with the
// playlist, with the playlist's page open and played from it (every track
// in the queue), and what each track costs.
// Goals: under 250 MB with the page open, and still under it played, the
// queue adding under 300 bytes a track. Exit status 2 when one is missed.
//
// Usage: bench_playlist_memory [TRACKS [SHOTS_DIR]]
#include <cstdio>
#include <cstdlib>

#include "tests/support/playlist_memory.h"

int main(int argc, char** argv) {
  const int tracks = argc > 1 ? std::atoi(argv[1]) : 120'000;
  zevo::test::PlaylistMemoryOptions options{.tracks = tracks, .play = true};
  if (argc > 2) options.shots = argv[2];
  const auto m = zevo::test::measure_playlist_memory(options);
  if (!m.error.empty()) {
    std::printf("playlist memory: %s\n", m.error.c_str());
    return 1;
  }
  std::printf("one playlist of %d tracks, RSS of zevo_music\n", tracks);
  std::printf("empty library:        %7.1f MB\n", m.empty_kb / 1024.0);
  std::printf("with the playlist:    %7.1f MB\n", m.built_kb / 1024.0);
  std::printf("its page open:        %7.1f MB (peak %.1f MB)\n", m.open_kb / 1024.0,
              m.peak_kb / 1024.0);
  std::printf("per track:            %7.0f bytes\n", m.perTrackBytes(tracks));
  const double queued = double(m.playing_kb - m.open_kb) * 1024.0 / tracks;
  std::printf("played (all queued):  %7.1f MB, %.0f bytes a track more than the page open\n",
              m.playing_kb / 1024.0, queued);
  const bool ok = m.open_kb < 250 * 1024;
  std::printf("goal (page open < 250 MB): %s\n", ok ? "met" : "NOT met");
  const bool played = m.playing_kb < 250 * 1024 && queued < 300;
  std::printf("goal (played < 250 MB, queue < 300 bytes a track): %s\n",
              played ? "met" : "NOT met");
  return ok && played ? 0 : 2;
}
