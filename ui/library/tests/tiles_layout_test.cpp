// The tile layout over an in-memory settings store: loading each stored
// form, what is written back and when, the order for fresh counts with
// pinned tiles in place, and a synced document that keeps local covers.
#include "ui/library/tiles_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/async/combinators.h"
#include "toolkit/async/main_context.h"
#include "toolkit/async/task.h"
#include "ui/base/settings_store.h"

namespace zevo::ui {
namespace {

using Counts = std::vector<std::pair<std::string, long long>>;

// Blocks until the task has ended. An exception from the task comes out here, which the failing
// write test relies on.
void run(kit::Task<void> t) {
  kit::block_on(std::move(t));
}

// Writes made without waiting land once the main context has run.
void settle() {
  // Work that runs may queue more work, so this repeats until a pass finds nothing to do.
  while (kit::drain_main_context() > 0) {
  }
}

TEST(TilesLayoutLoad, EachStoredFormLoadsWhatItCanAndKeepsDefaultsForTheRest) {
  struct Case {
    const char* name;
    // Holds raw text as the store would return it, so a row can be broken JSON or 5000 open
    // brackets as well as a proper value.
    std::map<std::string, std::string> stored;
    std::vector<std::string> order, pinned;
    std::string icon, style;
    std::optional<std::string> favCover;
    std::string view;
    // Only the number of covers: of "p1" with an address, "p2" with an empty text and "p3" with
    // the number 4, just p1 stays, which gives 1.
    std::size_t covers;
  };
  // A bad value falls back alone. In the third row "pin" leaves the pinned list empty while the
  // order still loads as a, b. Style is checked and lowered in case, so "#A1B2C3" becomes
  // "#a1b2c3" and "pink" becomes "accent", but "LIST" is not accepted as a view.
  const std::vector<Case> cases = {
      {"fresh install", {}, {}, {}, "favorite", "accent", std::nullopt, "grid", 0},
      {"all seven keys empty",
       {{"tiles_order", ""},
        {"tiles_pinned", ""},
        {"tiles_counts", ""},
        {"tiles_fav", ""},
        {"tiles_covers", ""},
        {"tiles_view", ""},
        {"tiles_layout_v1", ""}},
       {},
       {},
       "favorite",
       "accent",
       std::nullopt,
       "grid",
       0},
      {"order loads, pinned is not JSON",
       {{"tiles_order", R"(["a","b"])"}, {"tiles_pinned", "pin"}, {"tiles_counts", R"({"a":3})"}},
       {"a", "b"},
       {},
       "favorite",
       "accent",
       std::nullopt,
       "grid",
       0},
      {"unknown icon, upper-case custom style, empty cover",
       {{"tiles_fav", R"({"icon":"skull","style":"#A1B2C3","cover":""})"}},
       {},
       {},
       "favorite",
       "#a1b2c3",
       std::nullopt,
       "grid",
       0},
      {"an invalid style is ignored",
       {{"tiles_fav", R"({"icon":"star","style":"pink"})"}},
       {},
       {},
       "star",
       "accent",
       std::nullopt,
       "grid",
       0},
      {"tiles_view in upper case is ignored",
       {{"tiles_view", "LIST"}},
       {},
       {},
       "favorite",
       "accent",
       std::nullopt,
       "grid",
       0},
      {"no tiles_view: the document's view",
       {{"tiles_layout_v1", R"({"view":"list","order":[]})"}},
       {},
       {},
       "favorite",
       "accent",
       std::nullopt,
       "list",
       0},
      {"covers drop empty and non-text members",
       {{"tiles_covers", R"({"p1":"file:///c.jpg","p2":"","p3":4})"},
        {"tiles_fav", R"({"icon":"bolt","style":"teal","cover":"https://x/c.jpg"})"}},
       {},
       {},
       "bolt",
       "teal",
       "https://x/c.jpg",
       "grid",
       1},
      {"a nesting bomb is not JSON",
       {{"tiles_order", std::string(5000, '[')}},
       {},
       {},
       "favorite",
       "accent",
       std::nullopt,
       "grid",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row has its own store, so no value or write count carries over.
    MemorySettings store;
    store.values = c.stored;
    TilesLayout l(&store);
    run(l.load());
    EXPECT_EQ(l.order, c.order);
    EXPECT_EQ(l.pinned, c.pinned);
    EXPECT_EQ(l.favIcon, c.icon);
    EXPECT_EQ(l.favStyle, c.style);
    EXPECT_EQ(l.favCover, c.favCover);
    EXPECT_EQ(l.view, c.view);
    EXPECT_EQ(l.covers.size(), c.covers);
    // The default look writes nothing.
    if (c.stored.empty()) {
      EXPECT_TRUE(store.writes.empty());
    }
  }
}

TEST(TilesLayoutLoad, AnUpgradeFromTheSixKeysWritesTheDocumentAndANewerMemberSurvives) {
  MemorySettings store;
  store.values = {{"tiles_order", R"(["__fav__","p1"])"}, {"tiles_pinned", R"(["p1"])"}};
  TilesLayout l(&store);
  run(l.load());
  // Loading alone writes the document here, once, because the separate keys hold a layout and no
  // document exists yet.
  ASSERT_EQ(store.writes["tiles_layout_v1"], 1);
  // Compared as text, so the order of the members counts too. Whatever the old keys lack is
  // written with its default, and a missing favourite cover becomes an empty text.
  EXPECT_EQ(
      store.values["tiles_layout_v1"],
      R"({"order":["__fav__","p1"],"pinned":["p1"],"fav":{"icon":"favorite","style":"accent","cover":""},"covers":{},"view":"grid"})");

  MemorySettings newer;
  // "sizes" is a member this layout has no field for. It must come through a load and a save
  // unchanged.
  newer.values = {{"tiles_layout_v1", R"({"sizes":{"p1":2},"order":[],"view":"grid"})"}};
  TilesLayout n(&newer);
  run(n.load());
  // The toggle forces a write, since the test needs a saved document to look for "sizes" in.
  run(n.togglePinned("p1"));
  EXPECT_EQ(
      newer.values["tiles_layout_v1"],
      R"({"sizes":{"p1":2},"order":[],"pinned":["p1"],"fav":{"icon":"favorite","style":"accent","cover":""},"covers":{},"view":"grid"})");
}

TEST(TilesLayoutPersist, LocalCoversStayOnTheDeviceAndAnInvalidStyleIsWrittenAsAccent) {
  MemorySettings store;
  TilesLayout l(&store);
  run(l.load());
  run(l.setCover("p1", "file:///home/u/.local/share/tile_cover_1.jpg"));
  run(l.setCover("p2", "/avatars/c/2.jpg"));
  run(l.setFavouriteTile({.cover = "file:///home/u/fav.jpg"}));
  // Set straight on the field, past any setter, so the check made while writing is the only one
  // that can catch it.
  l.favStyle = "pink";
  run(l.persist());
  EXPECT_EQ(store.values["tiles_covers"],
            R"({"p1":"file:///home/u/.local/share/tile_cover_1.jpg","p2":"/avatars/c/2.jpg"})");
  // Of the two covers only p2 is here, and the favourite's local cover appears as an empty text.
  EXPECT_EQ(
      store.values["tiles_layout_v1"],
      R"({"order":[],"pinned":[],"fav":{"icon":"favorite","style":"accent","cover":""},"covers":{"p2":"/avatars/c/2.jpg"},"view":"grid"})");
  // All seven keys were written by the first persist.
  for (const char* key : {"tiles_order", "tiles_pinned", "tiles_counts", "tiles_fav",
                          "tiles_covers", "tiles_view", "tiles_layout_v1"})
    EXPECT_GE(store.writes[key], 1) << key;
}

TEST(TilesLayoutPersist, TheSameViewWritesNothingAndEachChangeCallsTheHookOnce) {
  MemorySettings store;
  TilesLayout l(&store);
  int changes = 0;
  l.onChanged = [&] { ++changes; };
  // "grid" is already the view of a new layout, so nothing changes, nothing is stored and the hook
  // stays silent.
  run(l.setView("grid"));
  EXPECT_TRUE(store.writes.empty());
  EXPECT_EQ(changes, 0);
  run(l.toggleView());
  EXPECT_EQ(l.view, "list");
  EXPECT_EQ(store.values["tiles_view"], "list");
  run(l.togglePinned("p1"));
  run(l.togglePinned("p1"));
  EXPECT_TRUE(l.pinned.empty());
  run(l.removeTile("nowhere"));
  // One call for toggleView, two for the pair of pin toggles and one for removeTile, which calls
  // the hook even for an id the layout doesn't have.
  EXPECT_EQ(changes, 4);
  // A failing write ends the operation before the hook.
  store.failing.insert("tiles_counts");
  // The store's failure reaches the caller instead of being swallowed.
  EXPECT_ANY_THROW(run(l.togglePinned("p2")));
  EXPECT_EQ(changes, 4);
  // Memory changes before the store does, so the pin stays set although writing it failed.
  EXPECT_TRUE(l.isPinned("p2"));
}

TEST(TilesLayoutCounts, NewAndGrownTilesComeFirstWhilePinnedTilesKeepTheirPlace) {
  struct Case {
    const char* name;
    std::vector<std::string> order, pinned;
    // A tile moves to the front if the order lacks it or if its fresh count is above the stored
    // one. An id that is in the order but has no stored count is neither, so "a" with a fresh
    // count of 9 stays where it is.
    Counts stored, fresh;
    std::vector<std::string> expected, pinnedAfter;
  };
  // Pinned tiles keep their index while the others flow around them. With __fav__, a, b, c and b
  // pinned at 2, a new n gives n, __fav__, a, c for the unpinned ones; b then goes back in at 2,
  // which makes n, __fav__, b, a, c. A pinned id missing from the fresh counts loses both its
  // place and its pin.
  const std::vector<Case> cases = {
      {"first start: favourites only", {}, {}, {}, {{"__fav__", 0}}, {"__fav__"}, {}},
      {"a playlist gained a track",
       {"__fav__", "a", "b"},
       {},
       {{"__fav__", 1}, {"a", 2}, {"b", 2}},
       {{"__fav__", 1}, {"a", 2}, {"b", 3}},
       {"b", "__fav__", "a"},
       {}},
      {"a removed track moves nothing",
       {"__fav__", "a", "b"},
       {},
       {{"__fav__", 1}, {"a", 2}, {"b", 2}},
       {{"__fav__", 1}, {"a", 2}, {"b", 1}},
       {"__fav__", "a", "b"},
       {}},
      {"pinned at 2 stays at 2 when a playlist is new",
       {"__fav__", "a", "b", "c"},
       {"b"},
       {{"__fav__", 1}, {"a", 1}, {"b", 1}, {"c", 1}},
       {{"__fav__", 1}, {"a", 1}, {"b", 1}, {"c", 1}, {"n", 0}},
       {"n", "__fav__", "b", "a", "c"},
       {"b"}},
      {"pinned at 0: the new one goes to 1",
       {"a", "__fav__"},
       {"a"},
       {{"__fav__", 1}, {"a", 1}},
       {{"__fav__", 1}, {"a", 1}, {"n", 0}},
       {"a", "n", "__fav__"},
       {"a"}},
      {"a pinned tile that grew does not move",
       {"__fav__", "a"},
       {"a"},
       {{"__fav__", 1}, {"a", 1}},
       {{"__fav__", 1}, {"a", 5}},
       {"__fav__", "a"},
       {"a"}},
      {"a deleted playlist leaves order and pins",
       {"__fav__", "gone", "a"},
       {"gone"},
       {{"__fav__", 1}, {"gone", 1}, {"a", 1}},
       {{"__fav__", 1}, {"a", 1}},
       {"__fav__", "a"},
       {}},
      {"an id without a stored count stays",
       {"__fav__", "a"},
       {},
       {{"__fav__", 0}},
       {{"__fav__", 0}, {"a", 9}},
       {"__fav__", "a"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySettings store;
    TilesLayout l(&store);
    run(l.load());
    // Put straight into the fields after the load, so the store is still empty and any write found
    // later comes from updateCounts.
    l.order = c.order;
    l.pinned = c.pinned;
    l.counts = c.stored;
    // The new order is returned at once, without waiting for the store, so a caller can show it
    // immediately.
    EXPECT_EQ(l.updateCounts(c.fresh), c.expected);
    EXPECT_EQ(l.pinned, c.pinnedAfter);
    // The fresh counts become the stored ones even when no tile moved; otherwise the same growth
    // would be found again next time.
    EXPECT_EQ(l.counts, c.fresh);
    // The writes are still queued at this point; without this the checks below would look at the
    // store too early.
    settle();
    if (c.expected != c.order || c.pinnedAfter != c.pinned) {
      EXPECT_EQ(store.values["tiles_order"], tilesOrderText(c.expected));
    } else if (c.stored != c.fresh) {
      // Only a count differs, as when b drops from 2 to 1: the counts are written once and the
      // order is left alone.
      EXPECT_EQ(store.writes.count("tiles_order"), 0u);
      EXPECT_EQ(store.writes["tiles_counts"], 1);
    }
    // Neither the document nor the hook is touched.
    EXPECT_EQ(store.writes.count("tiles_layout_v1"), 0u);
  }
}

TEST(TilesLayoutSync, ADocumentReplacesRemoteStateAndKeepsLocalCovers) {
  MemorySettings store;
  TilesLayout l(&store);
  run(l.load());
  // One local and one remote cover, because the document below must treat them differently.
  l.covers = {{"p1", "file:///c1.jpg"}, {"p2", "https://old/2.jpg"}};
  l.favCover = "file:///fav.jpg";
  run(l.applySyncDocument(
      R"({"order":["p2","__fav__"],"pinned":["p2"],"fav":{"icon":"nope","style":"#FF0000","cover":""},"covers":{"p3":"/avatars/3.jpg","p4":"file:///evil"},"view":"list","later":true})"));
  EXPECT_EQ(l.order, (std::vector<std::string>{"p2", "__fav__"}));
  EXPECT_EQ(l.pinned, (std::vector<std::string>{"p2"}));
  // "nope" is no known icon, so the default takes its place and the rest of the document still
  // applies.
  EXPECT_EQ(l.favIcon, "favorite");
  EXPECT_EQ(l.favStyle, "#ff0000");
  // The document's empty cover doesn't clear a local one, since local covers are never written to
  // a document.
  EXPECT_EQ(l.favCover, "file:///fav.jpg");
  // p1 stays because it is local, p2 goes because the document no longer has it, and p3 is new. p4
  // is refused: a file address can't come from a document.
  EXPECT_EQ(l.covers, (std::map<std::string, std::string>{{"p1", "file:///c1.jpg"},
                                                          {"p3", "/avatars/3.jpg"}}));
  EXPECT_EQ(l.view, "list");
  // Unknown members are kept aside so that a later save can write them back.
  EXPECT_EQ(l.extra.dump(), R"({"later":true})");
  EXPECT_EQ(store.writes.count("tiles_layout_v1"), 0u);  // save, not persist
  EXPECT_EQ(store.values["tiles_view"], "list");
  // Garbage changes nothing.
  run(l.applySyncDocument("not json"));
  EXPECT_EQ(l.view, "list");
  l.reset();
  EXPECT_FALSE(l.loaded);
  EXPECT_TRUE(l.order.empty());
  EXPECT_EQ(l.view, "grid");
}

TEST(TilesLayoutLoad, CallersDuringTheFirstReadWaitForItAndLaterLoadsReadNothing) {
  MemorySettings store;
  store.values = {{"tiles_order", R"(["p1"])"}};
  TilesLayout l(&store);
  std::vector<std::string> seen;
  // The closure captures by reference and has to outlive its coroutine, which is why it is a named
  // variable and not a temporary.
  auto a = [&]() -> kit::Task<void> {
    co_await l.load();
    seen = l.order;
  };
  // The plain load comes first, so a() calls load() while that read is under way. If the second
  // call returned at once, seen would stay empty. The tasks are pushed one by one because an
  // initializer list would have to copy them.
  run(kit::when_all([&] {
    std::vector<kit::Task<void>> ts;
    ts.push_back(l.load());
    ts.push_back(a());
    return ts;
  }()));
  EXPECT_EQ(seen, (std::vector<std::string>{"p1"}));
  // Changed behind the back of a loaded layout: if the next load read the store again, p9 would
  // appear.
  store.values["tiles_order"] = R"(["p9"])";
  run(l.load());
  EXPECT_EQ(l.order, (std::vector<std::string>{"p1"}));
}

}  // namespace
}  // namespace zevo::ui
