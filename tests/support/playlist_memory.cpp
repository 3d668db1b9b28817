#include "tests/support/playlist_memory.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "core/components/db/library.h"
#include "core/src/api/bodies.h"
#include "core/src/api/library/favorites.h"
#include "tests/support/dbus_session.h"
#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/program_session.h"
#include "tests/support/sanitizer_build.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_shot.h"

namespace zevo::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The sidebar's first playlist row in the 1280 × 820 window, and the
// highlight that marks the open page's row.
constexpr int kFirstPlaylistX = 110, kFirstPlaylistY = 574;
constexpr std::uint32_t kSelectedRow = 0x9B7BFF;
// The sidebar's playlist rows and "Новый плейлист" below them.
constexpr int kRowsX = 16, kRowsY = 555, kRowsW = 220, kRowsH = 80;
// The playlist page's "Играть", the player bar's title and the sidebar's
// "Медиатека".
constexpr int kPlayX = 570, kPlayY = 304;
constexpr int kBarX = 90, kBarY = 750, kBarW = 260, kBarH = 45;
constexpr int kLibraryX = 98, kLibraryY = 197;

// The row at `y` sits on the highlight (two of three samples, so a
// snowflake on one does not count).
bool rowSelected(const Shot& s, int y) {
  return (s.at(20, y) == kSelectedRow) + (s.at(20, y + 8) == kSelectedRow) +
             (s.at(200, y - 8) == kSelectedRow) >=
         2;
}

// VmRSS and VmHWM of `pid` in KiB (0 when unreadable).
struct Resident {
  long rss_kb = 0, hwm_kb = 0;
};
Resident resident(int pid) {
  Resident r;
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long value = 0;
  while (in >> key) {
    if (key == "VmRSS:" && in >> value)
      r.rss_kb = value;
    else if (key == "VmHWM:" && in >> value)
      r.hwm_kb = value;
  }
  return r;
}

// The largest resident size over a second, from three seconds after the
// picture held still: the program hands freed memory back a second after
// its last large reply.
Resident restingResident(int pid) {
  std::this_thread::sleep_for(3s);
  Resident most;
  for (int i = 0; i < 10; ++i) {
    const Resident r = resident(pid);
    most.rss_kb = std::max(most.rss_kb, r.rss_kb);
    most.hwm_kb = std::max(most.hwm_kb, r.hwm_kb);
    std::this_thread::sleep_for(100ms);
  }
  return most;
}

// Every run measured goes on the test's session bus, without what the
// sanitizer build's allocator keeps for itself.
ProgramRun::Options measured(const DbusSession& bus) {
  return {.bus_address = bus.address(), .env = resident_measure_env()};
}

void keepShot(const PlaylistMemoryOptions& o, const Shot& shot, const std::string& name) {
  if (o.shots && !shot.empty()) shot.writePng(*o.shots / (name + ".png"));
}

// Opens the program's library under `home` in this process for `write`,
// and closes it again.
template <class Write>
bool write_program_library(const fs::path& home, Write write) {
  const std::string data = program_support_dir(home).string();
  fs::create_directories(data);
  core::db::reset_library_for_tests();
  auto state = core::db::build_core_state(data, core::db::library_dir_for(data));
  if (!state) {
    std::fprintf(stderr, "library not opened: %s\n", state.error().display().c_str());
    return false;
  }
  core::db::install_library(std::move(*state));
  const bool ok = write();
  core::db::reset_library_for_tests();
  return ok;
}

}  // namespace

bool write_program_favourites(const fs::path& home, std::vector<core::Track> tracks) {
  return write_program_library(home, [&] {
    if (auto added = core::lists::add_favorites(tracks); !added) {
      std::fprintf(stderr, "add_favorites: %s\n", added.error().display().c_str());
      return false;
    }
    return true;
  });
}

bool write_program_playlist(const fs::path& home, const std::string& name,
                            std::vector<core::Track> tracks) {
  return write_program_library(home, [&] {
    bool ok = false;
    if (auto made = core::api::create_playlist(name); !made) {
      std::fprintf(stderr, "create_playlist: %s\n", made.error().display().c_str());
    } else if (auto saved = core::api::save_playlist_tracks(made->id, std::move(tracks)); !saved) {
      std::fprintf(stderr, "save_playlist_tracks: %s\n", saved.error().display().c_str());
    } else {
      ok = true;
    }
    return ok;
  });
}

namespace {

// A private X server, session bus and home, and the program's resting size
// on the empty library every later run is measured against.
struct Stage {
  explicit Stage(const PlaylistMemoryOptions& options) {
    if (x.display().empty()) {
      error = "no private X server";
      return;
    }
    screen.emplace(x.display());
    ProgramRun program(x.display(), home.path(), measured(bus));
    if (!program.up()) {
      error = "the program did not come up on an empty library";
      return;
    }
    const Shot rest = program.settled();
    if (rest.empty()) {
      error = "the window never held still on an empty library";
      return;
    }
    keepShot(options, rest, "0_empty");
    noRows = screen->grab(program.window(), kRowsX, kRowsY, kRowsW, kRowsH);
    empty_kb = restingResident(program.pid()).rss_kb;
  }

  PrivateX x{"1400x900x24"};
  DbusSession bus;
  TempDir home;
  std::optional<Screen> screen;
  Shot noRows;  // the sidebar's playlist rows with none listed
  long empty_kb = 0;
  std::string error;
};

}  // namespace

PlaylistMemory measure_playlist_memory(const PlaylistMemoryOptions& options) {
  PlaylistMemory m;
  Stage stage(options);
  if (!stage.error.empty()) {
    m.error = stage.error;
    return m;
  }
  m.empty_kb = stage.empty_kb;
  auto& x = stage.x;
  auto& bus = stage.bus;
  auto& home = stage.home;
  Screen& screen = *stage.screen;
  const Shot& noRows = stage.noRows;
  std::vector<core::Track> tracks;
  tracks.reserve(options.tracks);
  for (int i = 0; i < options.tracks; ++i) tracks.push_back(big_playlist_track(i));
  if (!write_program_playlist(home.path(), "Все песни", std::move(tracks))) {
    m.error = "the playlist was not written";
    return m;
  }
  ProgramRun program(x.display(), home.path(), measured(bus));
  if (!program.up()) {
    m.error = "the program did not come up with the playlist";
    return m;
  }
  // The sidebar lists the playlist once the core answered.
  if (changed_shot(screen, program.window(), kRowsX, kRowsY, kRowsW, kRowsH, noRows, 120s)
          .empty()) {
    m.error = "the sidebar never listed the playlist";
    keepShot(options, program.settled(), "1_no_row");
    return m;
  }
  const Shot built = program.settled(60s);
  if (built.empty()) {
    m.error = "the window never held still with the playlist";
    return m;
  }
  keepShot(options, built, "1_built");
  m.built_kb = restingResident(program.pid()).rss_kb;
  // The page of a long list takes a while to come: its row's highlight
  // shows it was opened.
  if (!program.clickAt(kFirstPlaylistX, kFirstPlaylistY) ||
      !poll_until([&] { return rowSelected(screen.grab(program.window()), kFirstPlaylistY); },
                  120s)) {
    keepShot(options, screen.grab(program.window()), "2_not_open");
    m.error = "the playlist's page did not open";
    return m;
  }
  const Shot open = program.settled(60s);
  if (open.empty()) {
    m.error = "the playlist's page never held still";
    return m;
  }
  keepShot(options, open, "2_open");
  const Resident r = restingResident(program.pid());
  m.open_kb = r.rss_kb;
  m.peak_kb = r.hwm_kb;
  if (!options.play) return m;
  const Shot idleBar = screen.grab(program.window(), kBarX, kBarY, kBarW, kBarH);
  if (!program.clickAt(kPlayX, kPlayY) ||
      changed_shot(screen, program.window(), kBarX, kBarY, kBarW, kBarH, idleBar, 120s).empty()) {
    keepShot(options, screen.grab(program.window()), "3_not_playing");
    m.error = "the player bar never showed the playlist's first track";
    return m;
  }
  const Shot playing = program.settled(60s);
  keepShot(options, playing, "3_playing");
  m.playing_kb = restingResident(program.pid()).rss_kb;
  return m;
}

FavouritesMemory measure_favourites_memory(const FavouritesMemoryOptions& options) {
  FavouritesMemory m;
  PlaylistMemoryOptions shots{.shots = options.shots};
  Stage stage(shots);
  if (!stage.error.empty()) {
    m.error = stage.error;
    return m;
  }
  m.empty_kb = stage.empty_kb;
  auto& x = stage.x;
  auto& bus = stage.bus;
  auto& home = stage.home;
  std::vector<core::Track> tracks;
  tracks.reserve(std::size_t(options.favourites));
  for (int i = 0; i < options.favourites; ++i) tracks.push_back(big_playlist_track(i));
  if (!write_program_favourites(home.path(), std::move(tracks))) {
    m.error = "the favourites were not written";
    return m;
  }
  ProgramRun program(x.display(), home.path(), measured(bus));
  if (!program.up()) {
    m.error = "the program did not come up with the favourites";
    return m;
  }
  const Shot built = program.settled(60s);
  if (built.empty()) {
    m.error = "the window never held still with the favourites";
    return m;
  }
  keepShot(shots, built, "1_favourites_home");
  m.built_kb = restingResident(program.pid()).rss_kb;
  if (!program.clickAt(kLibraryX, kLibraryY)) {
    m.error = "the library entry could not be clicked";
    return m;
  }
  std::this_thread::sleep_for(2s);
  const Shot library = program.settled(60s);
  if (library.empty()) {
    m.error = "the library page never held still";
    return m;
  }
  keepShot(shots, library, "2_favourites_library");
  m.library_kb = restingResident(program.pid()).rss_kb;
  return m;
}

}  // namespace zevo::test
