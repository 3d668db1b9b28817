#include "ui/shell/frame/playlists_read.h"

#include <compare>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "toolkit/async/blocking.h"
#include "toolkit/async/in_flight.h"
#include "ui/base/app_revisions.h"
#include "ui/shell/frame/shell_playlists.h"

namespace zevo::ui {
namespace {

using Lists = std::vector<core::Playlist>;

// From this many tracks a list is compared and freed off the main loop:
// comparing 120,000 tracks, or freeing their half a million texts, held it
// for tens of milliseconds.
constexpr std::size_t kLongListTracks = 20'000;

bool isLong(const Lists& lists) {
  std::size_t tracks = 0;
  for (const core::Playlist& p : lists) tracks += p.tracks.size();
  return tracks >= kLongListTracks;
}

// Where the library's history stood when a read started.
struct Stamp {
  int library = 0;
  int sync = 0;
  int epoch = 0;  // forgetPlaylistsRead's
  auto operator<=>(const Stamp&) const = default;
};

struct ReadState {
  // The list of the last read or share; weak: it lives as long as its
  // holders, never for this alone.
  std::weak_ptr<const Lists> last;
  // The revisions `last` was read at, when nothing moved during its read.
  std::optional<Stamp> lastStamp;
  int epoch = 0;
  kit::InFlight<Stamp, SharedPlaylistList> reads;
};

ReadState& state() {
  static ReadState s;
  return s;
}

Stamp stampNow() {
  return {libraryRevision().value(), syncRevision().value(), state().epoch};
}

// A long list goes off the main loop when its last holder lets it go.
std::shared_ptr<const Lists> made(Lists lists) {
  if (!isLong(lists)) return std::make_shared<const Lists>(std::move(lists));
  return std::shared_ptr<const Lists>(new Lists(std::move(lists)), [](const Lists* gone) {
    kit::free_off_loop(std::unique_ptr<const Lists>(gone));
  });
}

SharedPlaylistList keep(Lists fresh) {
  auto list = made(std::move(fresh));
  state().last = list;
  return SharedPlaylistList(std::move(list));
}

// sharePlaylists with the comparison of a long list on a thread of its own.
kit::Task<SharedPlaylistList> shareRead(Lists fresh) {
  std::shared_ptr<const Lists> held = state().last.lock();
  if (!held || !isLong(fresh) || held->size() != fresh.size())
    co_return sharePlaylists(std::move(fresh));
  auto both = std::make_shared<std::pair<Lists, std::shared_ptr<const Lists>>>(std::move(fresh),
                                                                               std::move(held));
  auto compare = [both] { return both->first == *both->second; };
  const bool same = co_await kit::run_blocking(std::move(compare));
  if (same) {
    kit::free_off_loop(std::move(both->first));
    state().last = both->second;
    co_return SharedPlaylistList(both->second);
  }
  co_return keep(std::move(both->first));
}

kit::Task<SharedPlaylistList> readAt(Stamp at) {
  // A copy: the backend may be replaced while the read runs.
  const auto source = playlistBackend().myPlaylists;
  Lists fresh = co_await source();
  SharedPlaylistList shared = co_await shareRead(std::move(fresh));
  ReadState& s = state();
  // Only a read that no change overtook stands for its revisions.
  if (stampNow() == at && s.last.lock() == shared.pointer()) s.lastStamp = at;
  co_return shared;
}

}  // namespace

SharedPlaylistList sharePlaylists(std::vector<core::Playlist> fresh) {
  ReadState& s = state();
  if (auto held = s.last.lock(); held && *held == fresh) return SharedPlaylistList(held);
  // A list of a read of its own: the revisions it stands for are unknown.
  s.lastStamp.reset();
  return keep(std::move(fresh));
}

kit::Task<SharedPlaylistList> readPlaylists(PlaylistsRead how) {
  ReadState& s = state();
  const Stamp at = stampNow();
  if (how == PlaylistsRead::ifChanged && s.lastStamp == at) {
    if (auto held = s.last.lock()) co_return SharedPlaylistList(std::move(held));
  }
  kit::Future<SharedPlaylistList> answer = s.reads.get(at, [at] { return readAt(at); });
  co_return co_await std::move(answer);
}

void forgetPlaylistsRead() {
  ReadState& s = state();
  ++s.epoch;
  s.last.reset();
  s.lastStamp.reset();
}

}  // namespace zevo::ui
