#pragma once
// The real program's resident memory with one large playlist: measured on
// its own X server and session bus, in a private home whose library gets
// the playlist through the real core between two starts.
//
//   auto m = zevo::test::measure_playlist_memory({.tracks = 120'000});
//   if (m.error.empty()) ... m.open_kb ...

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "contract/track.h"
#include "tests/support/big_playlist.h"

namespace zevo::test {

// Makes a playlist named `name` with `tracks` in the library the real
// program keeps under `home` (see program_support_dir), through the core's
// own playlist calls; the program must not be running. False when the
// library cannot be opened or a call fails (said on stderr).
bool write_program_playlist(const std::filesystem::path& home, const std::string& name,
                            std::vector<core::Track> tracks);

// The normal build's program at rest on an empty library
// (bench_playlist_memory: some 78 MB), that its bounds on the whole
// resident size leave room over (see resident_bound_kb).
inline constexpr long kNormalEmptyProgramKb = 80 * 1024;

struct PlaylistMemoryOptions {
  int tracks = 120'000;
  // Then plays the playlist from its page ("Играть"), which puts every
  // track in the queue.
  bool play = false;
  // Pictures of the steps go here when set.
  std::optional<std::filesystem::path> shots;
};

// Resident sizes of the program's process in KiB (VmRSS, and its peak
// VmHWM), each read once the window held still and then for a second more
// (the largest reading).
struct PlaylistMemory {
  long empty_kb = 0;    // started on an empty library
  long built_kb = 0;    // started again with the playlist in the library
  long open_kb = 0;     // the playlist's page open
  long peak_kb = 0;     // the most it held over that second run
  long playing_kb = 0;  // played from its page: every track in the queue
  std::string error;    // what went wrong; empty when every step ran
  double perTrackBytes(int tracks) const {
    return tracks > 0 ? double(open_kb - empty_kb) * 1024.0 / tracks : 0.0;
  }
};

// Needs Xvfb, xdotool and dbus-daemon on PATH.
PlaylistMemory measure_playlist_memory(const PlaylistMemoryOptions& options);

// Likes `tracks` in the library of the real program under `home`, like
// write_program_playlist.
bool write_program_favourites(const std::filesystem::path& home, std::vector<core::Track> tracks);

struct FavouritesMemoryOptions {
  int favourites = 20'000;
  std::optional<std::filesystem::path> shots;
};

// The program's resident sizes in KiB with many favourites: on an empty
// library, started again with the favourites (the home page, which reads
// them, open) and with the library page open.
struct FavouritesMemory {
  long empty_kb = 0;
  long built_kb = 0;
  long library_kb = 0;
  std::string error;
  double perTrackBytes(long kb, int tracks) const {
    return tracks > 0 ? double(kb - empty_kb) * 1024.0 / tracks : 0.0;
  }
};

FavouritesMemory measure_favourites_memory(const FavouritesMemoryOptions& options);

}  // namespace zevo::test
