// The library page over 2,000 favourites and 50 playlists at 1280×820: the
// first build, layout and paint of the favourites' collection view, and one
// wheel-scroll frame of its track list, each timed on the wall clock against
// copying a finished frame of the same size in the same run. Goals: the
// first frame under 8 ms, a scroll frame under 4 ms.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/page_frames.h"
#include "bench/support/shell_page.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "ui/library/library_backend.h"
#include "ui/library/library_data.h"
#include "ui/library/library_page.h"
#include "ui/shell/frame/shell_playlists.h"

using namespace zevo::ui;
namespace kit = zevo::kit;
namespace core = zevo::core;
using namespace zevo::bench;

namespace {

constexpr int kWidth = 1280, kHeight = 820;
constexpr kit::Size kSize{kWidth, kHeight};

core::Track track(int i) {
  core::Track t;
  t.source = "soundcloud";
  t.id = std::to_string(i);
  t.title = "Track " + std::to_string(i);
  t.artist = "Artist " + std::to_string(i % 97);
  t.duration_sec = 150 + i % 120;
  t.url = "http://127.0.0.1:9/stream/" + t.id;
  return t;
}

LibrarySnapshot snapshot() {
  LibrarySnapshot s;
  std::vector<core::Track> favourites;
  for (int i = 0; i < 2000; ++i) favourites.push_back(track(i));
  s.favourites = std::move(favourites);
  std::vector<core::Playlist> playlists;
  for (int p = 0; p < 50; ++p) {
    core::Playlist pl;
    pl.id = "pl" + std::to_string(p);
    pl.name = "Playlist " + std::to_string(p);
    for (int i = 0; i < 40; ++i) pl.tracks.push_back(track(p * 40 + i));
    playlists.push_back(pl);
  }
  s.playlists = std::move(playlists);
  s.indexPlaylists();
  return s;
}

}  // namespace

int main() {
  ShellPageBench shell(kSize);
  DesktopNavState& nav = shell.nav;
  const kit::MediaData& media = shell.media;
  const LibrarySnapshot data = snapshot();
  libraryBackend().favoriteTracks = [&data]() -> kit::Task<std::vector<core::Track>> {
    co_return data.favourites;
  };
  playlistBackend().myPlaylists = [&data]() -> kit::Task<std::vector<core::Playlist>> {
    co_return data.playlists.list();
  };

  auto page = [&] {
    return kit::navigator([&](kit::BuildContext&) {
      return kit::mediaScope(media, libraryPage(&nav, true, std::nullopt));
    });
  };
  const std::vector<double> reference = copyReference(kSize);

  // The first frame of the favourites with the library known from before.
  const std::vector<double> first =
      firstFrames(page, kSize, {.before = [&] { libraryCache() = data; }}).wall;

  // Wheel-scroll frames of the favourites' list once it is shown.
  std::vector<double> scroll;
  {
    libraryCache() = data;
    kit::UiRoot root;
    root.setView(page());
    scroll = wheelScrollFrames(root, shell.clock, kSize, {.pointerY = 0.7}).wall;
  }

  const double ref = percentile(reference, 0.5);
  const double firstMs = percentile(first, 0.5);
  const double scrollMs = percentile(scroll, 0.5);
  const double scrollP95 = percentile(scroll, 0.95);
  std::printf("library page, 2,000 favourites and 50 playlists, %d×%d\n", kWidth, kHeight);
  std::printf("reference: copy of a finished frame, median %.3f ms\n", ref);
  std::printf("first build, layout and paint: median %.3f ms = %.1fx (goal < 8 ms)\n", firstMs,
              ref > 0 ? firstMs / ref : 0.0);
  std::printf("favourites scroll frame: median %.3f ms = %.1fx, p95 %.3f ms (goal < 4 ms)\n",
              scrollMs, ref > 0 ? scrollMs / ref : 0.0, scrollP95);
  const bool ok = firstMs < 8 && scrollMs < 4;
  std::printf("goal: %s\n", ok ? "met" : "NOT met");
  return 0;
}
