// Library store speed, each against a plain SQLite reference in the same
// run: listing 10,000 favourites in the user's order, single settings reads
// and writes, and 1,000 single-track adds to one playlist.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/components/db/library.h"
#include "core/src/api/bodies.h"
#include "core/src/api/library/favorites.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace zevo::core;

// One library for the whole run, in a private temp folder.
struct Library {
  Library() {
    auto state = db::build_core_state(dir.path().string(), db::library_dir_for(dir.path().string()));
    if (!state) std::abort();
    db::install_library(std::move(*state));
    std::vector<Track> favs;
    for (int i = 0; i < 10000; ++i)
      favs.push_back(Track{"youtube", "vid" + std::to_string(i), "Title " + std::to_string(i), "Artist",
                           "https://i.ytimg.com/vi/x/hq.jpg", 200, ""});
    auto lib = db::lock_library();
    auto r = lib->db().in_transaction([&] { return lists::add_favorites(*lib, favs); });
    if (!r) std::abort();
    std::string order;
    for (int i = 0; i < 10000; i += 2) order += (order.empty() ? "" : "\n") + std::string("youtube:vid") + std::to_string(i);
    if (!lib->write("fav_order_v1", order)) std::abort();
  }
  zevo::test::TempDir dir;
};

Library& library() {
  static Library l;
  return l;
}

void BM_ListFavoriteTracks10k(benchmark::State& state) {
  library();
  for (auto _ : state) {
    auto r = api::favorite_tracks();
    if (!r || r->size() != 10000) state.SkipWithError("wrong favourites");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ListFavoriteTracks10k)->Unit(benchmark::kMillisecond);

// Reference: the bare favourites query, rows read into memory.
void BM_ReferenceFavoritesQuery10k(benchmark::State& state) {
  library();
  for (auto _ : state) {
    auto lib = db::lock_library();
    auto r = lib->db().list_favorites();
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ReferenceFavoritesQuery10k)->Unit(benchmark::kMillisecond);

void BM_GetSetting(benchmark::State& state) {
  library();
  (void)api::set_setting("ui_lang", "ru");
  for (auto _ : state) benchmark::DoNotOptimize(api::get_setting("ui_lang"));
}
BENCHMARK(BM_GetSetting)->Unit(benchmark::kMicrosecond);

void BM_SetSetting(benchmark::State& state) {
  library();
  int64_t i = 0;
  for (auto _ : state) {
    if (!api::set_setting("bench_key", std::to_string(i++))) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_SetSetting)->Unit(benchmark::kMicrosecond);

// 1,000 single adds to one playlist, each a read and a write of the whole
// stored value.
void BM_AddTrackToPlaylist1000(benchmark::State& state) {
  library();
  for (auto _ : state) {
    auto p = api::create_playlist("bench");
    for (int i = 0; i < 1000; ++i)
      if (!api::add_track_to_playlist(p->id, Track{"youtube", "t" + std::to_string(i), "Title", "Artist", std::nullopt, 180, ""}))
        state.SkipWithError("add failed");
    state.PauseTiming();
    (void)api::delete_playlist(p->id);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddTrackToPlaylist1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The integrity check start-up runs on the 10,000-favourite library, and the
// whole open around it (check, WAL switch, migrations already applied).
void BM_QuickCheck10k(benchmark::State& state) {
  library();
  for (auto _ : state) {
    auto lib = db::lock_library();
    if (!lib->db().connection().exec("PRAGMA quick_check")) state.SkipWithError("check failed");
  }
}
BENCHMARK(BM_QuickCheck10k)->Unit(benchmark::kMillisecond);

void BM_OpenLibrary10k(benchmark::State& state) {
  const std::string path = (library().dir / "player.db").string();
  for (auto _ : state) {
    auto db = db::Database::open(path);
    if (!db) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(db);
  }
}
BENCHMARK(BM_OpenLibrary10k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
