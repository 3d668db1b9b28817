// Library store speed on a library of 10,000 favourites, in interleaved
// rounds. Judged: the favourites listing as the bridge answers it (rows to
// the reply's wire bytes, in the user's order) against the plain SQLite query
// of the same rows, each column's bytes copied out, on a statement kept like
// the listing's own. Also shown: single settings reads and writes through
// the bodies, 1,000 single-track adds to one playlist, the start-up check
// and the whole open of the library file.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench/support/rounds.h"
#include "contract/wire.h"
#include "core/components/db/library.h"
#include "core/src/api/bodies.h"
#include "core/src/api/library/favorites.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace zevo::core;
namespace bench = zevo::bench;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}
double us_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

[[noreturn]] void die(const char* what) {
  std::fprintf(stderr, "bench_library: %s\n", what);
  std::exit(2);
}

// One library for the whole run, in a private temp folder: 10,000
// favourites, every second one named by the user's order.
struct Library {
  Library() {
    auto state =
        db::build_core_state(dir.path().string(), db::library_dir_for(dir.path().string()));
    if (!state) die("no library");
    db::install_library(std::move(*state));
    std::vector<Track> favs;
    for (int i = 0; i < 10000; ++i)
      favs.push_back(Track{"youtube", "vid" + std::to_string(i), "Title " + std::to_string(i),
                           "Artist", "https://i.ytimg.com/vi/x/hq.jpg", 200, ""});
    auto lib = db::lock_library();
    auto r = lib->db().in_transaction([&] { return lists::add_favorites(*lib, favs); });
    if (!r) die("favourites not stored");
    std::string order;
    for (int i = 0; i < 10000; i += 2)
      order += (order.empty() ? "" : "\n") + std::string("youtube:vid") + std::to_string(i);
    if (!lib->write("fav_order_v1", order)) die("order not stored");
  }
  zevo::test::TempDir dir;
};

double list_favourites_ms() {
  wire::HeapWriter out;
  const auto t0 = Clock::now();
  if (!api::favorite_tracks_into(out)) die("listing failed");
  const double ms = ms_since(t0);
  wire::Reader r(out.data(), out.size());
  if (r.fixed<int32_t>() != 10000) die("wrong favourites");
  return ms;
}

// The reference: the same query on a statement prepared once, every row
// stepped and each column's bytes copied into one buffer.
double plain_query_ms(sqlite3_stmt* q) {
  std::string copied;
  const auto t0 = Clock::now();
  int rows = 0;
  {
    auto lib = db::lock_library();
    while (sqlite3_step(q) == SQLITE_ROW) {
      for (int c = 0; c < 6; ++c) {
        if (c == 4) {
          const double d = sqlite3_column_double(q, c);
          copied.append(reinterpret_cast<const char*>(&d), sizeof d);
          continue;
        }
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(q, c));
        if (p) copied.append(p, static_cast<size_t>(sqlite3_column_bytes(q, c)));
      }
      ++rows;
    }
    sqlite3_reset(q);
  }
  const double ms = ms_since(t0);
  if (rows != 10000) die("wrong rows");
  return ms;
}

bench::Sample settings_us() {
  std::vector<double> get, set;
  for (int i = 0; i < 2000; ++i) {
    const auto t0 = Clock::now();
    if (!api::get_setting("ui_lang")) die("read failed");
    get.push_back(us_since(t0));
  }
  static int64_t n = 0;
  for (int i = 0; i < 100; ++i) {
    const auto t0 = Clock::now();
    if (!api::set_setting("bench_key", std::to_string(n++))) die("write failed");
    set.push_back(us_since(t0));
  }
  return {{"get p50 us", bench::percentile(get, 0.5)}, {"set p50 us", bench::percentile(set, 0.5)}};
}

double add_to_playlist_ms() {
  auto p = api::create_playlist("bench");
  if (!p) die("no playlist");
  const auto t0 = Clock::now();
  for (int i = 0; i < 1000; ++i)
    if (!api::add_track_to_playlist(p->id, Track{"youtube", "t" + std::to_string(i), "Title",
                                                 "Artist", std::nullopt, 180, ""}))
      die("add failed");
  const double ms = ms_since(t0);
  (void)api::delete_playlist(p->id);
  return ms;
}

}  // namespace

// `bench_library profile [N]` only lists the favourites (N times, 100 by
// default), for a profiler, and `bench_library profile-reference [N]` only
// runs the plain query.
int main(int argc, char** argv) {
  Library library;
  const std::string_view mode = argc > 1 ? argv[1] : "";
  const int times = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
  if (mode == "profile") {
    for (int i = 0; i < times; ++i) (void)list_favourites_ms();
    return 0;
  }
  sqlite3_stmt* plain = nullptr;
  {
    auto lib = db::lock_library();
    if (sqlite3_prepare_v3(lib->db().connection().get(), db::kFavoritesList.data(),
                           int(db::kFavoritesList.size()), SQLITE_PREPARE_PERSISTENT, &plain,
                           nullptr) != SQLITE_OK)
      die("no plain statement");
  }
  if (mode == "profile-reference") {
    for (int i = 0; i < times; ++i) (void)plain_query_ms(plain);
    auto lib = db::lock_library();
    sqlite3_finalize(plain);
    return 0;
  }
  (void)api::set_setting("ui_lang", "ru");
  const std::string path = (library.dir / "player.db").string();

  const char* listing = "favourites listed to the wire";
  const char* query = "reference: plain query of the rows";
  bench::Rounds r({{listing,
                    [] {
                      return bench::Sample{{"ms", list_favourites_ms()}};
                    }},
                   {query,
                    [&] {
                      return bench::Sample{{"ms", plain_query_ms(plain)}};
                    }},
                   {"settings through the bodies", [] { return settings_us(); }},
                   {"1000 adds to one playlist",
                    [] {
                      return bench::Sample{{"ms", add_to_playlist_ms()}};
                    }},
                   {"quick check, 10k favourites",
                    [] {
                      auto lib = db::lock_library();
                      const auto t0 = Clock::now();
                      if (!lib->db().connection().exec("PRAGMA quick_check")) die("check failed");
                      return bench::Sample{{"ms", ms_since(t0)}};
                    }},
                   {"open, 10k favourites", [&] {
                      const auto t0 = Clock::now();
                      if (!db::Database::open(path)) die("open failed");
                      return bench::Sample{{"ms", ms_since(t0)}};
                    }}});
  {
    auto lib = db::lock_library();
    sqlite3_finalize(plain);
  }
  r.print();
  r.printRatio(listing, query, "ms");
  const bool ok = bench::judge("10k favourites listed <= 1.3x the plain query (median ratio)",
                               r.ratio(listing, query, "ms").median <= 1.3);
  return ok ? 0 : 1;
}
