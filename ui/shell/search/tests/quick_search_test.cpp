// The quick search's timing, staleness and failure rules under the virtual
// clock, with scripted sources.
#include "ui/shell/search/quick_search.h"

#include <gtest/gtest.h>

#include "ui/base/app_revisions.h"
#include "ui/shell/search/tests/quick_search_fixture.h"

namespace zevo::ui::test {
namespace {

using Strings = std::vector<std::string>;
using Tracks = std::vector<core::Track>;

// Both requests are open at once, and the older one is answered first, while the newer text is
// already in the field.
TEST_F(QuickSearchTest, SuggestionsForAnOlderTextAreDropped) {
  localTracks({});
  focusField();
  type("nig");
  // Suggestions are asked for 180 ms after the last edit.
  advance(180);
  ASSERT_EQ(suggest.pending.size(), 1u);
  EXPECT_EQ(suggest.pending[0].argument, "nig");
  type("night");
  advance(180);
  ASSERT_EQ(suggest.pending.size(), 2u);
  suggest.answer(0, {"nig late"});
  settle();
  EXPECT_TRUE(state().suggestions.empty()) << "an answer for an older text";
  suggest.answer(1, {"night drive"});
  settle();
  EXPECT_EQ(state().suggestions, Strings{"night drive"});
  EXPECT_TRUE(state().open);
}

TEST_F(QuickSearchTest, TypingAWordAndDeletingItClosesAndLateAnswersStayHidden) {
  localTracks({track("sc", "1", "Night Drive")});
  focusField();
  type("night");
  EXPECT_TRUE(state().visible()) << "local results at once";
  // Passes both delays, 180 ms for suggestions and 260 ms for the online search, so requests of
  // both kinds are open when the text is cleared.
  advance(260);
  ASSERT_EQ(suggest.pending.size(), 1u);
  ASSERT_EQ(youtube.pending.size(), 1u);
  type("");
  EXPECT_FALSE(state().open);
  EXPECT_TRUE(state().tracks.empty());
  suggest.answer(0, {"night drive"});
  soundcloud.answer(0, {track("soundcloud", "s", "Night")});
  youtube.answer(0, {track("youtube", "y", "Night")});
  settle();
  // Compares the whole state, so a late answer that left anything behind would show. The heart
  // keys remain because they come from the loaded favourites and not from the query.
  EXPECT_EQ(state(), QuickSearchState{.favouriteKeys = {"sc:1"}});
}

TEST_F(QuickSearchTest, FastTypingStartsOneRequestOfEachKindPerPause) {
  localTracks({});
  focusField();
  // The edits are 120 ms apart, less than the 180 ms delay, so each one restarts the wait before
  // anything is sent.
  for (const char* text : {"n", "ni", "nig", "nigh"}) {
    type(text);
    advance(120);
  }
  type("night");
  EXPECT_EQ(suggest.count + soundcloud.count + youtube.count, 0);
  // Checks the exact edges: nothing at 179 ms, suggestions at 180, and the online search at 180 +
  // 80 = 260.
  advance(179);
  EXPECT_EQ(suggest.count, 0);
  advance(1);
  EXPECT_EQ(suggest.count, 1);
  EXPECT_EQ(soundcloud.count, 0);
  advance(80);
  EXPECT_EQ(soundcloud.count, 1);
  EXPECT_EQ(youtube.count, 1);
  EXPECT_EQ(soundcloud.pending[0].argument, "night");
  EXPECT_EQ(favourites.count, 1) << "one local load however many keystrokes";
}

TEST_F(QuickSearchTest, OnlySpacesCloseTheDropdownAndStartNothing) {
  localTracks({});
  focusField();
  type("   ");
  advance(1000);
  // The text is blank once trimmed, so not even the local load starts.
  EXPECT_EQ(suggest.count + soundcloud.count + youtube.count + favourites.count, 0);
  EXPECT_EQ(state(), QuickSearchState{});
}

TEST_F(QuickSearchTest, LocalTracksAppearWhenTheCachesLoadWithoutWaitingForTheOnlineSearch) {
  // History answers at once and favourites are held back, which shows that the local list is
  // published only when both have loaded.
  history.automatic = [](const std::string&) {
    return Tracks{track("sc", "h", "Nightcall", "Kavinsky")};
  };
  focusField();
  type("night");
  ASSERT_EQ(favourites.pending.size(), 1u) << "the load starts at the first keystroke";
  EXPECT_TRUE(state().tracks.empty());
  favourites.answer(0, {track("sc", "f", "Night Drive", "Neon", 201)});
  settle();
  // Both titles start with the query and score 90, neither has artwork, and "f" goes first for its
  // duration of 201 seconds.
  EXPECT_EQ(shownIds(), (Strings{"f", "h"}));
  EXPECT_TRUE(state().open);
  EXPECT_EQ(state().favouriteKeys, std::set<std::string>{"sc:f"});
  EXPECT_EQ(soundcloud.count, 0);
  // A later keystroke ranks the cached lists at once, with no new load.
  type("nightc");
  // There is no settle() here, so the ranking has to happen within the edit. "nightc" starts
  // "Nightcall" but matches nothing in "Night Drive", which drops out.
  EXPECT_EQ(shownIds(), Strings{"h"});
  EXPECT_EQ(favourites.count, 1);
}

TEST_F(QuickSearchTest, OneLocalLoadServesEveryStepThatWaits) {
  history.automatic = [](const std::string&) { return Tracks{}; };
  focusField();
  type("song");
  advance(260);  // the online step now waits for the same load
  ASSERT_EQ(soundcloud.pending.size(), 1u);
  // Both online answers are in before the favourites, so the only thing still holding back the
  // results is the local load.
  soundcloud.answer(0, {track("soundcloud", "s", "Song", "", 100)});
  youtube.answer(0, {});
  settle();
  EXPECT_TRUE(state().tracks.empty()) << "the online step waits for the local tracks";
  EXPECT_EQ(favourites.count, 1);
  EXPECT_TRUE(search->localLoadRunning());
  favourites.answer(0, {track("sc", "f", "Songbird")});
  settle();
  EXPECT_FALSE(search->localLoadRunning());
  // "Song" equals the query and ranks above "Songbird", which only starts with it.
  EXPECT_EQ(shownIds(), (Strings{"s", "f"}));
}

TEST_F(QuickSearchTest, EachFailingSourceContributesNothing) {
  struct Case {
    std::string name;
    bool soundcloudFails, youtubeFails, localFails;
    Strings shown;
  } cases[] = {
      // "Night" with a duration, "Night" without, then "Nights".
      {"all answer", false, false, false, {"s", "l", "y"}},
      {"SoundCloud fails", true, false, false, {"l", "y"}},
      {"YouTube fails", false, true, false, {"s", "l"}},
      {"local caches fail", false, false, true, {"s", "y"}},
      {"everything fails", true, true, true, {}},
  };
  // The cases share one search, so its state and the scripts are reset for each of them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    search->resetQuickResults();
    // Without this the tracks cached by an earlier case would hide the failing local load.
    // Emptying the scripts also clears their old calls, so index 0 below is this case's request.
    search->cachedFavourites.reset();
    search->cachedHistory.reset();
    favourites = {};
    history = {};
    soundcloud = {};
    youtube = {};
    if (c.localFails) {
      favourites.automatic = [](const std::string&) -> Tracks { throw std::runtime_error("db"); };
      history.automatic = [](const std::string&) -> Tracks { throw std::runtime_error("db"); };
    } else {
      localTracks({track("sc", "l", "Night")});
    }
    // With no suggestions, whether the dropdown is open depends on the tracks alone, as the last
    // check expects.
    suggest.automatic = [](const std::string&) { return Strings{}; };
    focusField();
    // The field still holds "night" from the case before; clearing it makes the next line a real
    // change that starts a query.
    type("");
    type("night");
    advance(260);
    ASSERT_EQ(soundcloud.pending.size(), 1u);
    if (c.soundcloudFails)
      soundcloud.fail(0);
    else
      soundcloud.answer(0, {track("soundcloud", "s", "Night", "SC", 100)});
    if (c.youtubeFails)
      youtube.fail(0);
    else
      youtube.answer(0, {track("youtube", "y", "Nights", "YT", 100)});
    settle();
    EXPECT_EQ(shownIds(), c.shown);
    EXPECT_EQ(state().open, !c.shown.empty());
  }
}

TEST_F(QuickSearchTest, AtMostFourSuggestionsAndFiveTracks) {
  Tracks many;
  for (int i = 0; i < 8; ++i)
    many.push_back(track("sc", std::to_string(i), "Song " + std::to_string(i)));
  localTracks(many);
  suggest.automatic = [](const std::string&) { return Strings{"a", "b", "c", "d", "e", "f"}; };
  focusField();
  type("song");
  // Stops at 180 ms, before the online search starts, so the five tracks are cut from the eight
  // local ones alone.
  advance(180);
  EXPECT_EQ(state().suggestions, (Strings{"a", "b", "c", "d"}));
  EXPECT_EQ(state().tracks.size(), 5u);
}

TEST_F(QuickSearchTest, TheDropdownStaysClosedWithoutFocusAndReopensWithIt) {
  localTracks({track("sc", "1", "Night Drive")});
  suggest.automatic = [](const std::string&) { return Strings{"night drive"}; };
  soundcloud.automatic = youtube.automatic = [](const std::string&) { return Tracks{}; };
  // Typed without focus: the sources are still asked and the lists filled, but the dropdown stays
  // shut until the field gets focus.
  type("night");
  advance(300);
  EXPECT_FALSE(state().open);
  EXPECT_EQ(shownIds(), Strings{"1"});
  EXPECT_EQ(state().suggestions, Strings{"night drive"});
  focusField();
  EXPECT_TRUE(state().visible());
  // Losing focus only closes the dropdown, unlike a reset, which empties the lists too.
  focus.focus(nullptr);
  EXPECT_FALSE(state().open);
  EXPECT_EQ(shownIds(), Strings{"1"}) << "the lists stay for the next focus";
  focusField();
  EXPECT_TRUE(state().open);
}

TEST_F(QuickSearchTest, FilterPagesTakeTheTextAsTypedAndOpenNoDropdown) {
  localTracks({track("sc", "1", "Night Drive")});
  for (DesktopNavTab tab :
       {DesktopNavTab::library, DesktopNavTab::favorites, DesktopNavTab::history}) {
    // On these pages the text filters the page, so it goes to the page's query with its spaces and
    // no source is called, even long after both delays.
    nav.select(tab);
    focusField();
    type(" night ");
    EXPECT_EQ(nav.searchQuery, " night ");
    advance(1000);
    EXPECT_EQ(state(), QuickSearchState{});
    // Empties the field so that the next tab sees the same text as a new edit.
    type("");
  }
  EXPECT_EQ(suggest.count + soundcloud.count + favourites.count, 0);
  // Submitting there keeps the text untrimmed too.
  search->submitSearch(" night ");
  EXPECT_EQ(nav.searchQuery, " night ");
  // The last tab of the loop is still selected, so submitting on a filter page opens no search
  // page.
  EXPECT_EQ(nav.tab, DesktopNavTab::history);
}

TEST_F(QuickSearchTest, SubmittingOpensTheSearchPageAndSearchesAgainOnIt) {
  int shellSubmits = 0;
  // Takes the shell's part: counts the calls and opens the search page.
  search->shellSubmit = [&] {
    ++shellSubmits;
    nav.select(DesktopNavTab::search);
  };
  localTracks({});
  search->submitSearch("   ");
  // A blank submit is still counted, but it doesn't reach the shell.
  EXPECT_EQ(search->searchSubmitCount.value(), 1);
  EXPECT_EQ(nav.tab, DesktopNavTab::home) << "an empty field stays on the page";
  EXPECT_EQ(shellSubmits, 0);

  focusField();
  type("  night  ");
  search->submitSearch(search->searchText->text());
  EXPECT_EQ(nav.tab, DesktopNavTab::search);
  // The surrounding spaces are trimmed both for the page's query and in the field.
  EXPECT_EQ(nav.searchQuery, "night");
  EXPECT_EQ(search->searchText->text(), "night");
  EXPECT_FALSE(search->searchFocus->hasFocus());
  EXPECT_EQ(search->searchSubmitCount.value(), 2);
  // Waits well past both delays, because rewriting the field's text could otherwise count as
  // typing.
  advance(1000);
  EXPECT_EQ(suggest.count, 0) << "writing the submitted text starts no new query";

  search->submitSearch("night");
  EXPECT_EQ(search->searchSubmitCount.value(), 3);
  // The two submits of "night" reached the shell and the blank one did not, so three submits give
  // two calls.
  EXPECT_EQ(shellSubmits, 2) << "the search page searches the same query again";
}

TEST_F(QuickSearchTest, ASuggestionTapSubmitsItAndClosesTheDropdown) {
  localTracks({});
  suggest.automatic = [](const std::string&) { return Strings{"night drive"}; };
  focusField();
  type("nig");
  advance(180);
  ASSERT_TRUE(state().visible());
  search->submitSearch(state().suggestions[0]);
  EXPECT_EQ(nav.searchQuery, "night drive");
  // Equal to the default state, so the lists are cleared as well as closed; there are no heart
  // keys because the favourites were empty.
  EXPECT_EQ(state(), QuickSearchState{});
}

TEST_F(QuickSearchTest, TheHeartFlipsAtOnceAndFollowsTheAnswerOrFlipsBack) {
  // A store answer wins over the guess and is announced even when it contradicts it: in the third
  // case the heart goes on, the store says false, and it goes off with one change notice. A failed
  // toggle restores the old heart and announces nothing.
  struct Case {
    std::string name;
    bool startsLiked;
    std::optional<bool> answer;  // none: the toggle fails
    bool endsLiked;
    int changes;
  } cases[] = {
      {"like", false, true, true, 1},
      {"unlike", true, false, false, 1},
      {"the store says otherwise", false, false, false, 1},
      {"like while offline", false, std::nullopt, false, 0},
      {"unlike while offline", true, std::nullopt, true, 0},
  };
  const core::Track t = track("sc", "1", "Night Drive");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the call of the case before, so index 0 is this case's toggle.
    toggle = {};
    favouritesChangedCount = 0;
    search->favouriteKeys = c.startsLiked ? std::set<std::string>{"sc:1"} : std::set<std::string>{};
    search->spawn(search->toggleQuickFavourite(t));
    // Read before any settle(), so the flip has to be published before the toggle first waits.
    EXPECT_EQ(state().favouriteKeys.contains("sc:1"), !c.startsLiked) << "flips before the answer";
    ASSERT_EQ(toggle.pending.size(), 1u);
    if (c.answer)
      toggle.answer(0, *c.answer);
    else
      toggle.fail(0);
    settle();
    EXPECT_EQ(search->favouriteKeys.contains("sc:1"), c.endsLiked);
    EXPECT_EQ(state().favouriteKeys.contains("sc:1"), c.endsLiked);
    EXPECT_EQ(favouritesChangedCount, c.changes);
  }
}

TEST_F(QuickSearchTest, AHeartTheStoreTookStaysWhenTheChangeNoticeFails) {
  // The sources are given when a search is made, so this needs one of its own. Only the two
  // sources a heart uses are set; the others stay empty, and no text is typed that would call
  // them.
  QuickSearchSources s;
  s.toggleFavourite = [this](core::Track t) { return toggle.call(t.key()); };
  s.favouritesChanged = [] { throw std::runtime_error("listener failed"); };
  QuickSearch own(nav, std::move(s), [] { return nullptr; });
  own.spawn(own.toggleQuickFavourite(track("sc", "1", "Night Drive")));
  // The store accepts the heart first and the notice throws afterwards. That late failure must not
  // be treated like a failed toggle, which would flip the heart back.
  toggle.answer(0, true);
  settle();
  EXPECT_TRUE(own.favouriteKeys.contains("sc:1"));
  EXPECT_TRUE(own.quickResults.value().favouriteKeys.contains("sc:1"));
}

TEST_F(QuickSearchTest, ChoosingAResultPlaysItOrTogglesTheCurrentOne) {
  const core::Track t = track("sc", "1", "Night Drive");
  localTracks({t});
  focusField();
  type("night");
  ASSERT_TRUE(state().visible());
  search->spawn(search->playQuickResult(t));
  settle();
  EXPECT_EQ(player.calls, Strings{"playQueue 0"});
  EXPECT_EQ(player.queued, Tracks{t});
  EXPECT_FALSE(state().open);
  EXPECT_FALSE(search->searchFocus->hasFocus());

  // The track is now the player's current one, so choosing it again toggles it: the first call
  // finds it playing and pauses, the second finds it paused and plays. The queue is not started
  // again.
  search->spawn(search->playQuickResult(t));  // the current track, playing
  search->spawn(search->playQuickResult(t));
  settle();
  EXPECT_EQ(player.calls, (Strings{"playQueue 0", "pause", "play"}));
}

TEST_F(QuickSearchTest, LibraryChangesDropTheCachesAndRepublishTheHearts) {
  localTracks({track("sc", "1", "Night Drive")});
  focusField();
  type("night");
  ASSERT_EQ(state().favouriteKeys, std::set<std::string>{"sc:1"});
  // Replaced before the notice, so the reload returns a different list and a stale cache would be
  // noticed.
  favourites.automatic = [](const std::string&) { return Tracks{track("sc", "2", "Other")}; };
  bump(favouritesRevision());
  settle();
  // One load came from typing and the second from the notice, which reloads at once because the
  // dropdown is open.
  EXPECT_EQ(favourites.count, 2);
  EXPECT_EQ(state().favouriteKeys, std::set<std::string>{"sc:2"});
  EXPECT_EQ(shownIds(), Strings{"1"}) << "the shown tracks stay until the next query";
  // With the dropdown closed the caches are only dropped.
  search->resetQuickResults();
  bump(listenStatsRevision());
  settle();
  // The cache is gone while the count stays at 2, so the reload is left to the next query.
  EXPECT_FALSE(search->cachedFavourites.has_value());
  EXPECT_EQ(favourites.count, 2);
}

TEST_F(QuickSearchTest, OpeningThePlayerPageResetsTheQuickResults) {
  localTracks({track("sc", "1", "Night Drive")});
  focusField();
  type("night");
  ASSERT_TRUE(state().visible());
  // Expanding the player both clears the lists and takes focus from the field.
  nav.setPlayerExpanded(true);
  EXPECT_EQ(state().tracks.size(), 0u);
  EXPECT_FALSE(search->searchFocus->hasFocus());
}

TEST_F(QuickSearchTest, ADestroyedSearchDropsItsPendingSteps) {
  localTracks({});
  focusField();
  type("night");
  // Takes the search to where the suggestion and online steps are both waiting for their sources.
  advance(260);
  ASSERT_EQ(suggest.pending.size(), 1u);
  // The scripts belong to the fixture, not the search, so their calls can still be answered after
  // it is gone.
  search.reset();
  suggest.answer(0, {"night drive"});
  soundcloud.answer(0, {});
  settle();  // nothing resumes into the freed state
  SUCCEED();
}

}  // namespace
}  // namespace zevo::ui::test
