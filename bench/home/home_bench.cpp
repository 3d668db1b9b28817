// The home page with full data at 1280×820 (6 mixes, 14 artist picks,
// three rows of 12 tracks, 6 quick tiles, 8 friends for the shared wave,
// all known from before as after a first visit): its first build, layout
// and paint, and one wheel-scroll frame, each timed on the wall clock
// against copying a finished frame of the same size in the same run.
// Goals: the first frame under 8 ms, a scroll frame under 4 ms.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/page_frames.h"
#include "bench/support/shell_page.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "ui/home/home_page.h"

using namespace zevo::ui;
namespace kit = zevo::kit;
namespace core = zevo::core;
using namespace zevo::bench;

namespace {

constexpr int kWidth = 1280, kHeight = 820;
constexpr kit::Size kSize{kWidth, kHeight};

Track track(const std::string& row, int i) {
  Track t;
  t.source = "soundcloud";
  t.id = row + std::to_string(i);
  t.title = "Трек " + row + " " + std::to_string(i);
  t.artist = "Исполнитель " + std::to_string(i % 7);
  t.duration_sec = 150 + i * 7;
  t.url = "http://127.0.0.1:9/stream/" + t.id;
  return t;
}

std::vector<Track> row(const std::string& name, int n = 12) {
  std::vector<Track> out;
  for (int i = 0; i < n; ++i) out.push_back(track(name, i));
  return out;
}

HomeCaches fullData() {
  HomeCaches c;
  c.preview = row("wave");
  c.previewTime = kit::clock().now();
  c.favourites = row("fav");
  c.trending = row("top");
  c.trendingTime = kit::clock().now();
  // The favourites tile, the daily and on-repeat mixes and three of the five
  // playlists fill the six quick tiles.
  std::vector<core::Playlist> playlists;
  for (int p = 0; p < 5; ++p)
    playlists.push_back(
        core::Playlist{"pl" + std::to_string(p), "Плейлист " + std::to_string(p), row("pl", 4)});
  c.playlists = std::make_shared<const std::vector<core::Playlist>>(std::move(playlists));
  const char* keys[] = {"daily", "dejavu", "on_repeat", "capsule", "fresh", "moment_evening"};
  for (const char* key : keys) {
    Mix m;
    m.key = key;
    m.title = std::string("Микс ") + key;
    m.subtitle = "Свежий баланс твоих вкусов на сегодня";
    m.icon = "auto_awesome";
    m.tracks = row(key, 8);
    c.mixes.push_back(m);
  }
  for (int i = 0; i < 14; ++i)
    c.artistPicks.push_back(
        ArtistPick{"Артист " + std::to_string(i), "Твой топ", "soundcloud", {}});
  for (int i = 0; i < 8; ++i) {
    UserSummary f;
    f.id = i + 1;
    f.name = "Друг " + std::to_string(i);
    f.username = "friend" + std::to_string(i);
    c.friends.push_back(f);
  }
  c.friendsTime = kit::clock().now();
  return c;
}

template <class T>
std::function<kit::Task<std::vector<T>>()> answer(std::vector<T> list) {
  return [list]() -> kit::Task<std::vector<T>> { co_return list; };
}

}  // namespace

int main() {
  ShellPageBench shell(kSize);
  DesktopNavState& nav = shell.nav;
  const kit::MediaData& media = shell.media;
  const HomeCaches data = fullData();

  // Signed out, the loaders answer from memory what the caches hold.
  WaveCore waveCore;
  waveCore.makeWave = answer(data.preview);
  waveCore.favoriteTracks = answer(data.favourites.list());
  WaveService::Deps waveDeps;
  waveDeps.core = waveCore;
  waveDeps.player = [] { return nullptr; };
  WaveService wave(std::move(waveDeps));
  WaveBuilder builder;
  WaveBuilder::Deps builderDeps;
  builderDeps.wave = &wave;
  builderDeps.player = [] { return nullptr; };
  builder.configure(std::move(builderDeps));
  HomeCaches caches;
  auto deps = std::make_shared<HomePageDeps>();
  deps->model.core.favoriteTracks = answer(data.favourites.list());
  deps->model.core.trendingTracks = answer(data.trending);
  deps->model.core.myPlaylists = [held = data.playlists](PlaylistsRead) {
    auto shared = [](SharedPlaylistList lists) -> kit::Task<SharedPlaylistList> {
      co_return lists;
    };
    return shared(SharedPlaylistList(held));
  };
  deps->model.wave = &wave;
  deps->model.builder = &builder;
  deps->model.caches = &caches;
  deps->model.player = [] { return nullptr; };
  deps->localHour = [] { return 13; };
  std::shared_ptr<const HomePageDeps> shared = deps;
  auto page = [&] {
    return kit::navigator([&](kit::BuildContext&) {
      return kit::mediaScope(media, std::make_shared<HomePage>(&nav, shared));
    });
  };

  const std::vector<double> reference = copyReference(kSize);

  // The first frame with everything known from before.
  const FrameTimes first = firstFrames(page, kSize, {.before = [&] { caches = data; }});

  // Wheel-scroll frames of the page once it is shown.
  FrameTimes scroll;
  {
    caches = data;
    kit::UiRoot root;
    root.setView(page());
    scroll = wheelScrollFrames(root, shell.clock, kSize, {.turnEvery = 20});
    root.setView(nullptr);
    drain();
  }

  const double ref = percentile(reference, 0.5);
  const double firstMs = percentile(first.wall, 0.5);
  const double scrollMs = percentile(scroll.wall, 0.5);
  const double scrollP95 = percentile(scroll.wall, 0.95);
  std::printf(
      "home page, 6 mixes, 14 artists, 8 friends, three rows of 12 tracks, 6 tiles, %d×%d\n",
      kWidth, kHeight);
  std::printf("reference: copy of a finished frame, median %.3f ms\n", ref);
  std::printf("first build, layout and paint: median %.3f ms = %.1fx (goal < 8 ms)\n", firstMs,
              ref > 0 ? firstMs / ref : 0.0);
  std::printf("scroll frame: median %.3f ms = %.1fx, p95 %.3f ms (goal < 4 ms)\n", scrollMs,
              ref > 0 ? scrollMs / ref : 0.0, scrollP95);
  std::printf("CPU time of this thread: first frame median %.3f ms, scroll frame median %.3f ms\n",
              percentile(first.cpu, 0.5), percentile(scroll.cpu, 0.5));
  const bool ok = firstMs < 8 && scrollMs < 4;
  std::printf("goal: %s\n", ok ? "met" : "NOT met");
  return 0;
}
