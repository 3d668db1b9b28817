// Profiles, in one run, each against a reference of the same run:
// - the own profile's load over 10,000 favourites, 200 playlists and a full
//   history with the service absent, against the same local reads made
//   alone (goal: at most 1.5×);
// - reading a 200 KB profile answer (JSON parse and the profile reader)
//   against the bare JSON parse of it (goal: at most 2×);
// - another user's full profile page (5 showcase tracks, 8 artists, five
//   tiles, 20 playlists, 50 comments) at 1280×820 painted from memory: the
//   first build and layout (and with its paint) and one wheel-scroll frame,
//   against copying a finished frame (goals: under 8 ms and under 4 ms),
//   and the first frame shown before any request.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/page_frames.h"
#include "toolkit/async/clock.h"
#include "toolkit/async/main_context.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "ui/account/profile_data/profile_loader.h"
#include "ui/account/profile_data/profile_records.h"
#include "ui/account/profile_data/profile_service.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/settings_store.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/profile/profile_page.h"
#include "ui/shell/frame/app_theme_scope.h"

using namespace zevo::ui;
namespace kit = zevo::kit;
namespace core = zevo::core;
using Json = nlohmann::json;
using namespace zevo::bench;

namespace {

// Feeds the profile code made-up data held in memory and times it in three stages that share one
// set of settings and one profile environment. The first stage loads the own profile through
// ProfileLoader beside the bare source reads, the second parses one large answer with and without
// the reader. The third puts a parsed profile into the page cache and builds, paints and scrolls
// the page from it. Medians are compared at the end, after all the stages have run. The sources
// and settings must be in place before the first load, and the cache filled before the first
// frame.
constexpr int kWidth = 1280, kHeight = 820;
constexpr kit::Size kSize{kWidth, kHeight};

// Starts the task and runs the main context on this thread until the result is ready, so the
// caller can time asynchronous work as one plain call. It has no timeout: a task that never
// finishes keeps it looping.
void await(kit::Task<void> task) {
  auto f = kit::start(std::move(task));
  while (!f.ready()) kit::iterate_main_context();
}

// Depends on the index alone, so equal indices give the same track wherever they are used, and
// playlists and history overlap the favourites. For example, track(7) is youtube "t7" by "Artist
// 7", 157 s long; every third one, from track(0) on, is a soundcloud track.
core::Track track(int i) {
  core::Track t;
  t.source = i % 3 ? "youtube" : "soundcloud";
  t.id = "t" + std::to_string(i);
  t.title = "Track " + std::to_string(i);
  t.artist = "Artist " + std::to_string(i % 311);
  t.artwork = "https://img.example/" + t.id + ".jpg";
  t.duration_sec = 150 + i % 120;
  return t;
}

// Ids start at 1000 and so never meet the profile's own id, 9. The avatar is an explicit null,
// which the reader must accept.
Json userSummary(int i) {
  return Json{{"id", 1000 + i},
              {"name", "Friend " + std::to_string(i)},
              {"username", "friend" + std::to_string(i)},
              {"avatar_url", nullptr}};
}

// Another user's whole profile answer; `extra` comments pad it.
Json profileAnswer(int comments, int friends) {
  Json showcase = Json::array();
  for (int i = 0; i < 5; ++i)
    showcase.push_back(Json{{"source", "youtube"},
                            {"id", "s" + std::to_string(i)},
                            {"title", "Showcase " + std::to_string(i)},
                            {"artist", "Artist " + std::to_string(i)},
                            {"duration_sec", 200 + i}});
  // Plays fall by 30 from one artist to the next, from 400 to 190, so the list is already in
  // descending order.
  Json top = Json::array();
  for (int i = 0; i < 8; ++i)
    top.push_back(Json{{"name", "Artist " + std::to_string(i)}, {"plays", 400 - i * 30}});
  Json playlists = Json::array();
  for (int i = 0; i < 20; ++i)
    playlists.push_back(Json{{"id", "p" + std::to_string(i)},
                             {"name", "Playlist " + std::to_string(i)},
                             {"track_count", 10 + i},
                             {"artworks", Json::array()}});
  // Authors repeat after 40 comments, while ids and texts stay distinct. Times rise by one minute
  // per comment, and likes run from 0 to 6.
  Json list = Json::array();
  for (int i = 0; i < comments; ++i)
    list.push_back(
        Json{{"id", i + 1},
             {"author", userSummary(i % 40)},
             {"text", "Отличная подборка, спасибо! Комментарий номер " + std::to_string(i)},
             {"at", 1'700'000'000'000LL + i * 60'000LL},
             {"likes", i % 7}});
  Json people = Json::array();
  for (int i = 0; i < friends; ++i) people.push_back(userSummary(i));
  // The friend and comment totals equal the lengths of the lists sent with them. Two values are
  // checked later: main compares the id with 9 after each read, and looks for the name in the
  // painted page.
  return Json{{"id", 9},
              {"name", "Вера"},
              {"username", "vera"},
              {"bio", "Джаз и пост-рок"},
              {"friends_count", friends},
              {"followers_count", 3},
              {"following_count", 2},
              {"joined_at", 1'600'000'000'000LL},
              {"showcase", showcase},
              {"stats", Json{{"hours", 120.5},
                             {"plays", 3400},
                             {"top_artists", top},
                             {"week_hours", {1, 2, 0, 0, 3, 1, 0.5}},
                             {"day_parts", {0.1, 0.2, 0.2, 0.5}},
                             {"tracks_in_library", 1200}}},
              {"playlists", playlists},
              {"friends", people},
              {"comments", list},
              {"comments_total", comments},
              {"can_comment", true},
              {"friend_state", "none"}};
}

// Searches the render tree depth first and stops at the first paragraph whose whole text equals
// the wanted one; a paragraph that merely contains it does not count. The node must not be null,
// as its children are read without a check.
bool showsText(kit::RenderNode* n, const std::string& text) {
  if (auto* p = dynamic_cast<kit::RenderParagraph*>(n); p && p->textLayout().text() == text)
    return true;
  for (auto& c : n->children())
    if (showsText(c.get(), text)) return true;
  return false;
}

}  // namespace

int main() {
  registerSourceTreeFonts();
  MemorySettings settings;
  // The environment takes a plain pointer to the local settings, and most sources set below
  // capture main's vectors by reference. These locals must therefore outlive every load and every
  // page.
  ProfileEnv& env = profileEnv();
  env.api = nullptr;  // the service is absent
  env.settings = &settings;

  // ---- the own profile's load ----
  std::vector<core::Track> favourites;
  std::vector<ProfileHistoryEntry> history;
  // Favourites are t0 to t9999. The history steps through 12,000 indices by 7, which gives 5,000
  // different tracks, some of them outside the favourites: listen 1429 is t10003.
  for (int i = 0; i < 10'000; ++i) favourites.push_back(track(i));
  // One listen every 17 minutes back from a fixed day: every part of the day.
  for (int i = 0; i < 5'000; ++i)
    history.push_back({track(i * 7 % 12'000), 1'772'841'600'000LL - i * 17LL * 60'000});
  std::vector<core::Playlist> playlists;
  // Each playlist takes the next 30 indices, so the 200 lists hold t0 to t5999 without repeats,
  // all of them also favourites.
  for (int p = 0; p < 200; ++p) {
    core::Playlist pl;
    pl.id = "pl" + std::to_string(p);
    pl.name = "Playlist " + std::to_string(p);
    for (int i = 0; i < 30; ++i) pl.tracks.push_back(track(p * 30 + i));
    playlists.push_back(std::move(pl));
  }
  // Keys have the form source:id and are taken from the favourites at 0, 97, 194, 291 and 388, so
  // each one names an existing track: the first two are soundcloud:t0 and youtube:t97.
  Json showcaseKeys = Json::array();
  for (int i = 0; i < 5; ++i)
    showcaseKeys.push_back(favourites[std::size_t(i * 97)].source + ":" +
                           favourites[std::size_t(i * 97)].id);
  settings.values["profile_showcase_v1"] = showcaseKeys.dump();
  settings.values["profile_bio_v1"] = "Слушаю всё подряд";
  ProfileSources& src = profileSources();
  // Each call copies the whole vector into its result. The baseline makes the same call, so that
  // copy is part of the reference time too.
  src.favourites = [&]() -> kit::Task<std::vector<core::Track>> { co_return favourites; };
  src.playlists = [&]() -> kit::Task<SharedPlaylistList> { co_return playlists; };
  env.playlists = [&]() -> kit::Task<std::vector<core::Playlist>> { co_return playlists; };
  src.totals = []() -> kit::Task<core::ListenTotals> {
    core::ListenTotals t;
    t.hours = 512.5;
    t.listens = 40'000;
    co_return t;
  };
  src.topArtists = [](int limit) -> kit::Task<std::vector<core::ArtistCount>> {
    std::vector<core::ArtistCount> out;
    for (int i = 0; i < limit; ++i) out.push_back({"Artist " + std::to_string(i), 900 - i});
    co_return out;
  };
  src.history = [&]() -> kit::Task<std::vector<ProfileHistoryEntry>> { co_return history; };

  // The same reads alone, as the assembly makes them.
  const char* keys[] = {"profile_bio_v1",        "profile_banner_v1",
                        "profile_showcase_v1",   "profile_showcase_meta_v1",
                        "cached_own_profile_v1", "stats_layout_v2",
                        "profile_order",         "profile_privacy_v1"};
  // Awaits the reads one after another, so the time is their sum. The results are held to the end
  // and freed inside the task, which puts their release in the measured time as well. The closure
  // must stay alive while the task runs, because the captures live in it.
  auto readsAlone = [&]() -> kit::Task<void> {
    auto f = co_await src.favourites();
    auto p = co_await src.playlists();
    auto t = co_await src.totals();
    auto a = co_await src.topArtists(8);
    auto h = co_await src.history();
    for (const char* k : keys) (void)co_await settings.get(k);
    (void)f;
    (void)p;
    (void)t;
    (void)a;
    (void)h;
  };
  std::vector<double> reads, loads;
  // Both figures are taken in every round, so a slow spell of the machine tends to touch the two
  // alike.
  for (int round = 0; round < 15; ++round) {
    auto t0 = Clock::now();
    await(readsAlone());
    reads.push_back(ms(Clock::now() - t0));
    // Without this, a page kept from an earlier round could answer the load. Clearing and creating
    // the loader both happen before the clock is read again.
    clearProfilePageCache();
    auto loader = ProfileLoader::create(std::nullopt);
    t0 = Clock::now();
    await(loader->load(true));
    loads.push_back(ms(Clock::now() - t0));
    // Closing and draining come after the load's time is taken and before the next round starts,
    // so they count in neither figure.
    loader->close();
    drain(20);
  }

  // ---- reading a profile answer ----
  int comments = 50;
  // Adds 50 comments at a time until the text reaches 204,800 bytes. The size is counted in UTF-8
  // bytes, where a Cyrillic letter takes two.
  std::string body = profileAnswer(comments, 40).dump();
  while (body.size() < 200 * 1024) body = profileAnswer(comments += 50, 40).dump();
  std::vector<double> bare, read;
  for (int round = 0; round < 40; ++round) {
    auto t0 = Clock::now();
    Json j = Json::parse(body);
    bare.push_back(ms(Clock::now() - t0));
    t0 = Clock::now();
    // Parses the text again rather than reusing j, so the figure covers parse and read together,
    // and a ratio of 2 means the reader costs as much as the parse itself.
    UserProfile p = parseUserProfile(Json::parse(body));
    read.push_back(ms(Clock::now() - t0));
    // Uses both results, so neither parse is idle work, and ends the run with status 1 if the
    // wrong profile was read.
    if (p.id != 9 || j.empty()) return 1;
  }

  // ---- another user's page painted from memory ----
  kit::VirtualClock clock;
  kit::ClockOverride use(clock);
  ProfilePageData page;
  page.profile = parseUserProfile(profileAnswer(50, 12));
  // The key must equal the handle given to profilePage below. As the environment has no service,
  // this entry is where the page's content comes from.
  putProfilePageCache("vera", page);
  DesktopNavState nav(settings);
  kit::MediaData media;
  media.size = {kWidth, kHeight};
  media.disableAnimations = true;
  ThemeContext theme;
  theme.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
  theme.presetId = "obsidian_violet";
  // Makes a fresh view for each root. The builder refers to theme, media and nav by reference, so
  // they must outlive every root that shows it.
  auto pageView = [&] {
    return provideAppTheme(theme, kit::navigator([&](kit::BuildContext&) {
                             return kit::mediaScope(media,
                                                    profilePage({.handle = "vera", .nav = &nav}));
                           }));
  };

  const std::vector<double> reference = copyReference(kSize);
  bool paintedFromMemory = true;
  const FrameTimes first =
      firstFrames(pageView, kSize, {.timeLayout = true, .after = [&](kit::UiRoot& root) {
                                      // One run without the name turns the flag false for good.
                                      // The root is tested first because showsText needs a node.
                                      paintedFromMemory = paintedFromMemory && root.renderRoot() &&
                                                          showsText(root.renderRoot(), "Вера");
                                    }});
  std::vector<double> scroll;
  {
    kit::UiRoot root;
    root.setView(pageView());
    scroll = wheelScrollFrames(root, clock, kSize, {.pointerY = 0.6, .drainEach = false}).wall;
    // Drops the view while the root and everything the view refers to are still alive.
    root.setView(nullptr);
  }

  const double readsMs = median(reads), loadMs = median(loads);
  const double bareMs = median(bare), readMs = median(read);
  const double ref = median(reference), builtMs = median(first.laidOut),
               firstMs = median(first.wall), scrollMs = median(scroll);
  std::printf("own profile load, 10,000 favourites, 200 playlists, 5,000 history, no service\n");
  std::printf("  reads alone: median %.3f ms; load: median %.3f ms = %.2fx (goal <= 1.5x)\n",
              readsMs, loadMs, readsMs > 0 ? loadMs / readsMs : 0.0);
  std::printf("profile answer of %zu KB\n", body.size() / 1024);
  std::printf(
      "  bare JSON parse: median %.3f ms; parse and read: median %.3f ms = %.2fx (goal <= 2x)\n",
      bareMs, readMs, bareMs > 0 ? readMs / bareMs : 0.0);
  std::printf("another user's page, full profile, %d×%d\n", kWidth, kHeight);
  std::printf("  reference: copy of a finished frame, median %.3f ms\n", ref);
  std::printf("  first build and layout: median %.3f ms = %.1fx (goal < 8 ms)\n", builtMs,
              ref > 0 ? builtMs / ref : 0.0);
  std::printf("  first build, layout and paint: median %.3f ms = %.1fx\n", firstMs,
              ref > 0 ? firstMs / ref : 0.0);
  std::printf("  scroll frame: median %.3f ms, p95 %.3f ms (goal < 4 ms)\n", scrollMs,
              percentile(scroll, 0.95));
  std::printf("  first frame from memory, before any request: %s\n",
              paintedFromMemory ? "yes" : "NO");
  // Compares by multiplying, so a zero reference needs no special case: reads of 2 ms allow a load
  // of up to 3 ms. Scrolling is judged by its median; the 95th percentile is only printed.
  const bool ok = loadMs <= 1.5 * readsMs && readMs <= 2 * bareMs && builtMs < 8 && scrollMs < 4 &&
                  paintedFromMemory;
  // A missed goal shows in this line alone and leaves the exit status at 0.
  std::printf("goal: %s\n", ok ? "met" : "NOT met");
  clearProfilePageCache();
  clearProfileCache();
  return 0;
}
