// Loading a profile page: own or other by handle, the first paint from
// memory and the HTTP cache, overtaken loads, the error texts, and the own
// assembly's merge with its stale and privacy paths.
#include <gtest/gtest.h>

#include <ctime>

#include "tests/support/main_loop.h"
#include "toolkit/async/timer.h"
#include "ui/account/profile_data/tests/profile_fixture.h"
#include "ui/account/profile_data/track_key_set.h"

namespace zevo::ui {
namespace {

using testing::ProfileTest;
using zevo::test::FakeService;
using zevo::test::Reply;

// Serves two profiles: id 9 as another user and id 7 as the one the tests usually sign in as. The
// name served for anna differs from the session's, so a test can tell which side won a merge.
class ProfileLoaderTest : public ProfileTest {
 protected:
  ProfileLoaderTest() {
    profiles_.add_profile("vera",
                          R"({"id":9,"name":"Вера","username":"vera","stats":{"plays":4}})");
    profiles_.add_profile("anna",
                          R"j({"id":7,"name":"Анна (сервис)","username":"anna","bio":"served"})j");
  }
  // Does the first paint only; the caller sets its callbacks and runs load afterwards.
  std::shared_ptr<ProfileLoader> open(std::optional<std::string> handle) {
    auto page = ProfileLoader::create(std::move(handle));
    page->restoreCached();
    return page;
  }
};

TEST_F(ProfileLoaderTest, EachHandleFormLoadsTheRightProfile) {
  signIn(7, "anna");
  struct Case {
    std::optional<std::string> handle;
    bool own;
    long long id;
  };
  // A missing or blank handle means the own page, and so does one that names the session's user by
  // name or id. Case, surrounding spaces and a leading "@" do not matter: " @Vera " is looked up
  // as "vera".
  const std::vector<Case> cases = {
      {std::nullopt, true, 7}, {"  ", true, 7},    {"ANNA", true, 7},     {"@anna", true, 7},
      {"id:7", true, 7},       {"vera", false, 9}, {" @Vera ", false, 9}, {"id:9", false, 9},
  };
  for (const auto& c : cases) {
    auto page = open(c.handle);
    run(page->load(true));
    ASSERT_TRUE(page->data()) << c.handle.value_or("(none)");
    EXPECT_EQ(page->data()->isOwn, c.own) << c.handle.value_or("(none)");
    EXPECT_EQ(page->data()->profile.id, c.id) << c.handle.value_or("(none)");
  }
  // "@Vera" and "vera" share one entry under the lower-cased handle.
  EXPECT_TRUE(profilePageCache().contains("vera"));
  EXPECT_FALSE(profilePageCache().contains("@vera"));
}

TEST_F(ProfileLoaderTest, AnAnswerWithTheOwnIdEndsOnTheOwnPath) {
  signIn(7, "anna");
  // The handle matches neither the session's username nor its id, so only the id in the answer
  // reveals that this is the own profile.
  profiles_.add_profile("alias", R"({"id":7,"name":"x","username":"alias"})");
  auto page = open("alias");
  run(page->load(true));
  EXPECT_TRUE(page->data()->isOwn);
}

TEST_F(ProfileLoaderTest, TheFirstPaintComesFromMemoryThenFromTheHttpCache) {
  signIn();
  auto first = open("vera");
  EXPECT_TRUE(first->loading());
  EXPECT_FALSE(first->data());
  // Not forced: the answer is kept in the HTTP cache too.
  run(first->load(false));
  // A new page of the same user paints at once from memory.
  auto second = open("VERA");
  // Checked before any load of this page, so the data can only have come from restoreCached.
  ASSERT_TRUE(second->data());
  EXPECT_FALSE(second->loading());
  EXPECT_EQ(second->data()->profile.name, "Вера");

  // Without the memory, the saved answer paints before the request ends.
  clearProfilePageCache();
  // The delay leaves time for the saved answer to be shown before the new one arrives.
  profiles_.queue("GET", "/api/u/vera",
                  {FakeService::slow(Reply::json(R"({"id":9,"name":"Новая"})"),
                                     std::chrono::milliseconds(300))});
  auto third = open("vera");
  std::vector<std::string> shown;
  // Set after restoreCached has run, so the list holds only what load itself shows.
  third->onChanged = [&] {
    if (third->data()) shown.push_back(third->data()->profile.name);
  };
  run(third->load(false));
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown.front(), "Вера");
  EXPECT_EQ(shown.back(), "Новая");
}

TEST_F(ProfileLoaderTest, AnOvertakenLoadChangesNothingEvenWhenItAnswersLast) {
  signIn();
  // Queued replies are used in order: the first load gets the slow old answer, the second the
  // immediate new one.
  profiles_.queue("GET", "/api/u/vera",
                  {FakeService::slow(Reply::json(R"({"id":9,"name":"Старая"})"),
                                     std::chrono::milliseconds(400)),
                   Reply::json(R"({"id":9,"name":"Новая"})")});
  auto page = open("vera");
  bool firstDone = false;
  // The lambda captures nothing and takes its state as parameters, which are copied into the
  // coroutine's frame. Captures would live in the temporary lambda and be gone by the time the
  // coroutine resumes.
  kit::spawn([](std::shared_ptr<ProfileLoader> p, bool* done) -> kit::Task<void> {
    co_await p->load(true);
    *done = true;
  }(page, &firstDone));
  // The second load may start only once the first request has arrived, or it could take the slow
  // reply itself.
  zevo::test::pump_until([&] { return fake_.requests_to("GET", "/api/u/vera").size() == 1; });
  run(page->load(true));
  EXPECT_EQ(page->data()->profile.name, "Новая");
  // The last check means something only after the slow load has ended, when its old answer has had
  // its chance to overwrite the new one.
  ASSERT_TRUE(zevo::test::pump_until([&] { return firstDone; }));
  EXPECT_EQ(page->data()->profile.name, "Новая");
}

TEST_F(ProfileLoaderTest, ErrorsShowOnlyWhileNothingIsShown) {
  struct Case {
    const char* handle;
    bool signedIn;
    std::vector<Reply> replies;
    bool cachedFirst;
    std::optional<std::string> error;
  };
  std::vector<Case> cases;
  cases.push_back({"ghost", true, {}, false, "Профиль не найден"});
  cases.push_back(
      {"vera", true, zevo::test::FakeProfiles::unreachable(), false, "Нет связи с сервером"});
  // The same failure as the case before, but with a page already shown the error stays unset.
  cases.push_back({"vera", true, zevo::test::FakeProfiles::unreachable(), true, std::nullopt});
  cases.push_back({"vera", false, {}, false, "Войди в аккаунт, чтобы просматривать профили"});
  // 9e15 ms lies beyond the limit of 8.64e15, so reading the answer throws, and the page reports
  // it with the same text as a missing profile.
  cases.push_back(
      {"vera", true, {Reply::json(R"({"joined_at":9e15})")}, false, "Профиль не найден"});
  for (auto& c : cases) {
    // A page remembered by an earlier case would be painted and hide this case's error.
    clearProfilePageCache();
    if (c.signedIn) {
      signIn();
    } else {
      run(client_->logout());
    }
    // Has to come after the clearing and before open, which is when the memory is read.
    if (c.cachedFirst)
      putProfilePageCache("vera", ProfilePageData::fromProfileJson(Json{{"id", 9}}));
    if (!c.replies.empty()) profiles_.queue("GET", std::string("/api/u/") + c.handle, c.replies);
    auto page = open(c.handle);
    run(page->load(true));
    EXPECT_EQ(page->error(), c.error) << c.handle << " cached " << c.cachedFirst;
    EXPECT_FALSE(page->loading());
    EXPECT_EQ((page->data() != nullptr), c.cachedFirst) << c.handle;
    // A case may leave replies unused, and they would answer the next case's request.
    profiles_.clear_queued();
  }
}

TEST_F(ProfileLoaderTest, AClosedPageIgnoresItsAnswer) {
  signIn();
  auto page = open("vera");
  int changes = 0;
  page->onChanged = [&] { ++changes; };
  // The page is closed between making the task and running it to its end, so whatever the load
  // brings meets a closed page.
  auto task = page->load(true);
  page->close();
  run(std::move(task));
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(page->data());
}

TEST_F(ProfileLoaderTest, TheOwnAssemblyMergesLocalDataOverTheCopies) {
  signIn(7, "anna");
  favourites_ = {track("f1"), track("f2"), track("f3"), track("f4"), track("f5"), track("f6")};
  playlists_ = {{"p1", "Mix", {track("a")}}};
  // Seven keys in the order chosen by the user. Skipping "zz" leaves f6, f1, f2, f3, f4 and f5;
  // the limit of five then drops f5, so the last shown is f4.
  settings_.values["profile_showcase_v1"] =
      R"(["youtube:f6","youtube:f1","youtube:f2","youtube:zz","youtube:f3","youtube:f4","youtube:f5"])";
  settings_.values["profile_bio_v1"] = "";
  // This value stands for a banner taken away, and the merge gives no banner address.
  settings_.values["profile_banner_v1"] = "removed";
  settings_.values["cached_own_profile_v1"] = R"({"id":7,"stats":{"hours":3.5,"plays":1}})";
  auto page = open(std::nullopt);
  run(page->load(true));
  const ProfilePageData& d = *page->data();
  ASSERT_EQ(d.showcaseTracks.size(), 5u);  // the unknown key is skipped, five at most
  EXPECT_EQ(d.showcaseTracks[0].id, "f6");
  EXPECT_EQ(d.showcaseTracks[4].id, "f4");
  EXPECT_EQ(d.profile.bio, "");  // an empty bio setting wins over the service's
  EXPECT_FALSE(d.profile.bannerUrl);
  EXPECT_EQ(d.profile.stats->hours, 3.5);  // no native totals: the cached copy's
  // Six favourites and the playlist's track "a", which is not among them.
  EXPECT_EQ(d.profile.stats->tracksInLibrary, 7);
  EXPECT_EQ(d.libraryTiles, (std::vector<std::string>{"__fav__", "p1"}));
  EXPECT_TRUE(d.profile.canComment);
  EXPECT_FALSE(d.stale);
  EXPECT_EQ(page->likedKeys().size(), 6u);
  // Saved, and published once.
  ASSERT_TRUE(zevo::test::pump_until([&] { return profiles_.publications() == 1; }));
  EXPECT_EQ(profiles_.last_published()["public"]["showcase"].size(), 5u);
  // The session carries no display name, so its username is used, and it wins over the name the
  // service returned.
  EXPECT_EQ(Json::parse(settings_.values["cached_own_profile_v1"])["name"], "anna");
  EXPECT_EQ(ownProfilePageCache().ownerId, 7);
}

TEST_F(ProfileLoaderTest, TheOwnWeekAndDayPartsComeFromTheListeningStatistics) {
  signIn(7, "anna");
  // Figures unlike those set further down, so each check shows which source was used.
  settings_.values["cached_own_profile_v1"] =
      R"({"id":7,"stats":{"week_hours":[9,9,9,9,9,9,9],"day_parts":[1,0,0,0]}})";
  // Nothing stored: the cached copy's figures stay.
  profileSources().weekHours = []() -> kit::Task<std::optional<std::vector<double>>> {
    co_return std::nullopt;
  };
  auto page = open(std::nullopt);
  run(page->load(true));
  EXPECT_EQ(page->data()->profile.stats->weekHours, (std::vector<double>{9, 9, 9, 9, 9, 9, 9}));
  EXPECT_EQ(page->data()->profile.stats->dayParts, (std::vector<double>{1, 0, 0, 0}));

  const std::vector<double> week{0, 1.5, 0, 2, 0, 0, 0.5}, parts{0.1, 0.2, 0.3, 0.4};
  profileSources().weekHours = [week]() -> kit::Task<std::optional<std::vector<double>>> {
    co_return week;
  };
  profileSources().dayParts = [parts]() -> kit::Task<std::optional<std::vector<double>>> {
    co_return parts;
  };
  // The same page is loaded again: figures from the sources now replace the ones taken from the
  // cached copy.
  run(page->load(true));
  EXPECT_EQ(page->data()->profile.stats->weekHours, week);
  EXPECT_EQ(page->data()->profile.stats->dayParts, parts);
  EXPECT_EQ(page->data()->dayParts, parts);
  // The first load publishes too, with the cached week, so the wait is for a body with the new
  // week and not for a number of publications. Before any publication there may be no object to
  // look into, hence the is_object check.
  EXPECT_TRUE(zevo::test::pump_until([&] {
    const Json body = profiles_.last_published();
    return body.is_object() && body["public"]["stats"]["week_hours"] == Json(week);
  })) << "the published statistics carry the week";
}

// Without stored day stats the parts of the day come from the history's
// times (the local hour of each listen), on a load and on a refresh alike.
TEST_F(ProfileLoaderTest, WithoutStoredDayStatsTheDayPartsComeFromTheHistorysTimes) {
  signIn(7, "anna");
  // A listen on 7 March 2026 at the given local time.
  auto at = [](int hour, int minute) {
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 7;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    // Lets mktime work out daylight saving for that date. The time is built in the machine's own
    // zone, so the local hour comes out as given wherever the test runs.
    tm.tm_isdst = -1;
    // Widened before the multiplication, so that milliseconds fit even where time_t is 32 bits.
    return std::int64_t(std::mktime(&tm)) * 1000;
  };
  using Parts = std::optional<std::vector<double>>;
  // The parts are night, morning, day and evening, starting at 0, 6, 12 and 18 o'clock. "Every
  // part" sets listens on the edges: 0:00 and 5:59 are night, 12:00 and 17:59 day, 18:00 and 23:59
  // evening, and with two in the morning each part holds 2 of 8, or 0.25. A time of 0 is left out
  // of the total as well, so 13:00, 14:00 and 20:00 give 2/3 and 1/3 of three listens, not of
  // four.
  const struct {
    const char* name;
    std::vector<std::int64_t> times;
    Parts stored, expected;
  } cases[] = {
      {"mornings only", {at(6, 0), at(9, 30), at(11, 59)}, std::nullopt, Parts{{0, 1, 0, 0}}},
      {"every part",
       {at(0, 0), at(5, 59), at(12, 0), at(17, 59), at(18, 0), at(23, 59), at(8, 0), at(8, 1)},
       std::nullopt,
       Parts{{0.25, 0.25, 0.25, 0.25}}},
      {"a listen without a time counts nowhere",
       {at(13, 0), at(14, 0), at(20, 0), 0},
       std::nullopt,
       Parts{{0, 0, 2.0 / 3, 1.0 / 3}}},
      {"stored day stats win",
       {at(6, 0)},
       Parts{{0.1, 0.2, 0.3, 0.4}},
       Parts{{0.1, 0.2, 0.3, 0.4}}},
      {"no history, no stats: none", {}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    for (bool refresh : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (refresh ? " (refresh)" : " (load)"));
      // The last case's saved copy would fill the parts in.
      for (int i = 0; i < 20; ++i) kit::drain_main_context();
      // Comes after the draining, since a save still pending from the last case would put the copy
      // back.
      settings_.values.erase("cached_own_profile_v1");
      std::vector<ProfileHistoryEntry> history;
      for (std::size_t i = 0; i < c.times.size(); ++i)
        history.push_back({track("h" + std::to_string(i)), c.times[i]});
      // A refresh reads its sources again over a page loaded without them.
      auto setSources = [&](bool on) {
        // The sources stay installed after setSources returns, so the closures hold their own
        // copies and no references to its locals.
        const std::vector<ProfileHistoryEntry> given =
            on ? history : std::vector<ProfileHistoryEntry>{};
        profileSources().history = [given]() -> kit::Task<std::vector<ProfileHistoryEntry>> {
          co_return given;
        };
        const Parts stored = on ? c.stored : std::nullopt;
        profileSources().dayParts = [stored]() -> kit::Task<Parts> { co_return stored; };
      };
      auto page = open(std::nullopt);
      // For a refresh the page is first loaded with empty sources, so the parts found later can
      // only come from refreshOwnStats.
      setSources(!refresh);
      run(page->load(true));
      if (refresh) {
        EXPECT_FALSE(page->data()->dayParts);
        setSources(true);
        run(page->refreshOwnStats());
      }
      EXPECT_EQ(page->data()->dayParts, c.expected);
      // The figures are kept in two places, on the page and in the profile's statistics, and both
      // have to agree.
      EXPECT_EQ(page->data()->profile.stats->dayParts, c.expected);
    }
  }
}

// A session restored before the service named its user is the account kept
// under "cached_account_meta_v1"; a named session user refreshes that copy.
TEST_F(ProfileLoaderTest, ASessionWithoutAUserStandsOnTheKeptAccount) {
  const struct {
    const char* name;
    bool token;
    Json user;  // null: no session user
    std::optional<std::string> kept;
    long long id;
    std::optional<std::string> username;
    // An account without a username is asked for by its "id:" handle, whose colon is escaped in
    // the path: id 42 becomes "id%3A42".
    const char* asked;  // the service copy asked for; "" none
    // A case without a named user leaves the kept text as it was, even a broken one. The named
    // user's copy is written with its keys in alphabetical order, as nlohmann::json sorts them,
    // whatever order they were given in.
    std::optional<std::string> keptAfter;
  } cases[] = {
      {"no user: the kept one", true, nullptr, R"({"id":7,"username":"anna"})", 7, "anna",
       "/api/u/anna", R"({"id":7,"username":"anna"})"},
      {"a user with neither id nor name: the kept one", true, Json{{"id", 0}}, R"({"id":42})", 42,
       std::nullopt, "/api/u/id%3A42", R"({"id":42})"},
      {"nothing kept", true, nullptr, std::nullopt, 0, std::nullopt, "", std::nullopt},
      {"an unreadable copy", true, nullptr, "{broken", 0, std::nullopt, "", "{broken"},
      {"a named user refreshes the copy", true,
       Json{{"id", 7}, {"username", "anna"}, {"display_name", "Анна"}}, R"({"id":3})", 7, "anna",
       "/api/u/anna", R"({"display_name":"Анна","id":7,"username":"anna"})"},
      {"signed out: never the kept one", false, nullptr, R"({"id":7,"username":"anna"})", 0,
       std::nullopt, "", R"({"id":7,"username":"anna"})"},
  };
  // Registered by hand because these cases set the session directly and do not go through signIn.
  profiles_.add_publisher("tok", "anna", 7);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts signed out, so one without a token does not inherit the session before it.
    run(client_->logout());
    if (c.token) run(client_->setSession("tok", c.user));
    // The last case's writes land first; its saved profile would fill the
    // id in.
    for (int i = 0; i < 20; ++i) kit::drain_main_context();
    settings_.values.erase("cached_own_profile_v1");
    settings_.values.erase("cached_account_meta_v1");
    if (c.kept) settings_.values["cached_account_meta_v1"] = *c.kept;
    // Drops the parsed own profile and the last published body that the previous case left in
    // memory.
    clearProfileCache();
    // The requests counted below must be this case's alone.
    fake_.clear_log();
    auto page = open(std::nullopt);
    run(page->load(true));
    EXPECT_EQ(page->data()->profile.id, c.id);
    EXPECT_EQ(page->data()->profile.username, c.username);
    std::vector<std::string> asked;
    for (const auto& r : fake_.requests())
      if (r.method == "GET" && r.target.rfind("/api/u/", 0) == 0) asked.push_back(r.target);
    EXPECT_EQ(asked, std::string(c.asked).empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{c.asked});
    // The refreshed account copy may be written after load has returned, so pending work runs
    // before the setting is compared.
    for (int i = 0; i < 20; ++i) kit::drain_main_context();
    auto kept = settings_.values.find("cached_account_meta_v1");
    EXPECT_EQ(
        kept == settings_.values.end() ? std::nullopt : std::optional<std::string>(kept->second),
        c.keptAfter);
  }
}

// The service's answers are asked for while the local sources still read:
// a local read that ends only once the service was asked does not hold the
// assembly.
TEST_F(ProfileLoaderTest, TheServiceIsAskedBeforeTheLocalSourcesAreAwaited) {
  signIn(7, "anna");
  bool friendsAsked = false;
  profileSources().friendLists = [&](bool, bool) -> kit::Task<FriendListsData> {
    friendsAsked = true;
    co_return FriendListsData{
        {UserSummary::fromJson(Json{{"id", 9}, {"username", "vera"}})}, {}, {}};
  };
  bool askedFirst = false;
  // Plays a slow local source: it waits up to 500 times 10 ms for both service requests to be
  // seen. If the assembly awaited it before asking the service, the loop would run out after about
  // five seconds and the test would fail instead of hanging.
  profileSources().totals = [&]() -> kit::Task<core::ListenTotals> {
    auto asked = [&] { return friendsAsked && !fake_.requests_to("GET", "/api/u/anna").empty(); };
    for (int i = 0; i < 500 && !asked(); ++i) co_await kit::delay(std::chrono::milliseconds(10));
    askedFirst = asked();
    co_return core::ListenTotals{};
  };
  auto page = open(std::nullopt);
  run(page->load(true));
  EXPECT_TRUE(askedFirst);
  // Counted from the friend list, which holds one user.
  EXPECT_EQ(page->data()->profile.friendsCount, 1);
  EXPECT_EQ(page->data()->profile.bio, "served");
}

TEST_F(ProfileLoaderTest, AnUnreachableServiceShowsTheLocalProfileAndPublishesNothing) {
  signIn(7, "anna");
  settings_.values["cached_own_profile_v1"] = R"({"id":7,"name":"saved","friends_count":4})";
  profiles_.queue("GET", "/api/u/anna", zevo::test::FakeProfiles::unreachable());
  auto page = open(std::nullopt);
  run(page->load(true));
  EXPECT_TRUE(page->data()->stale);
  EXPECT_EQ(page->data()->profile.friendsCount, 4);
  EXPECT_FALSE(page->error());
  // Something that must not happen cannot be waited for, so pending work is given twenty rounds
  // before the count is checked.
  for (int i = 0; i < 20; ++i) kit::drain_main_context();
  EXPECT_EQ(profiles_.publications(), 0);
  // The saved copy still has its old name, so a page built without the service did not overwrite
  // it.
  EXPECT_EQ(Json::parse(settings_.values["cached_own_profile_v1"])["name"], "saved");
}

TEST_F(ProfileLoaderTest, AProfileNeverPublishedIsNotStaleAndGetsItsFirstPublication) {
  signIn(12, "nova");  // the service has no profile of it yet: 404
  auto page = open(std::nullopt);
  run(page->load(true));
  // A 404 is an answer, unlike a failed connection, so the page is not stale and publication goes
  // ahead.
  EXPECT_FALSE(page->data()->stale);
  ASSERT_TRUE(zevo::test::pump_until([&] { return profiles_.publications() == 1; }));
  EXPECT_EQ(profiles_.last_published()["public"]["username"], "nova");
}

TEST_F(ProfileLoaderTest, AnUnreadablePrivacyShowsTheDefaultsAndPublishesNothing) {
  signIn(7, "anna");
  settings_.values["profile_privacy_v1"] = "{broken";
  auto page = open(std::nullopt);
  run(page->load(true));
  // The page shows the all-everyone defaults, while publication reads the stored privacy itself
  // and stops when it is unreadable.
  EXPECT_EQ(page->data()->privacy, ProfilePrivacy{});
  for (int i = 0; i < 20; ++i) kit::drain_main_context();
  EXPECT_EQ(profiles_.publications(), 0);
  // Once the setting can be read, the next load of the same page publishes, with the hidden
  // statistics as null.
  settings_.values["profile_privacy_v1"] = R"({"stats":"nobody"})";
  run(page->load(true));
  ASSERT_TRUE(zevo::test::pump_until([&] { return profiles_.publications() == 1; }));
  EXPECT_TRUE(profiles_.last_published()["public"]["stats"].is_null());
}

TEST_F(ProfileLoaderTest, TheTopicFollowsTheShownProfile) {
  std::vector<std::string> calls;
  profileEnv().subscribe = [&](const std::string& t) { calls.push_back("+" + t); };
  profileEnv().unsubscribe = [&](const std::string& t) { calls.push_back("-" + t); };
  signIn();
  auto page = open("vera");
  run(page->load(true));
  run(page->load(true));  // the same profile subscribes once
  // An id of 0 ends the watching. The second call finds no topic and so adds no second
  // unsubscribe.
  page->watchProfile(0);
  page->watchProfile(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"+profile:9", "-profile:9"}));
  EXPECT_FALSE(page->topic());
}

TEST_F(ProfileLoaderTest, ThePushedPageAsksTheServiceWhileSignedOut) {
  // The second argument lets the page ask without a session; without it a signed-out load of the
  // same handle ends in the sign-in error.
  auto page = ProfileLoader::create("vera", true);
  page->restoreCached();
  run(page->load(true));
  ASSERT_TRUE(page->data());
  EXPECT_EQ(page->data()->profile.name, "Вера");
}

TEST(ProfileLoaderRules, SessionPageAndDayParts) {
  const ProfilePageData none = ProfileLoader::buildFromSession(std::nullopt);
  EXPECT_EQ(none.profile.id, 0);
  EXPECT_FALSE(none.profile.canComment);
  EXPECT_EQ(none.libraryTiles, (std::vector<std::string>{"__fav__"}));
  EXPECT_EQ(none.profile.activity->kind, ActivityKind::online);
  // An id is enough to allow comments. The creation time is small enough to be seconds, so
  // 1600000000 becomes 1600000000000 ms.
  const auto withId =
      ProfileLoader::buildFromSession(SessionUser{Json{{"id", 42}, {"created_at", 1600000000}}});
  EXPECT_TRUE(withId.profile.canComment);
  EXPECT_EQ(withId.profile.joinedAt, 1600000000000LL);
  EXPECT_EQ(dayPartsOfHours({6, 7, 11}), (std::vector<double>{0, 1, 0, 0}));
  // No hours give no value at all, which keeps "nothing known" apart from four zero shares.
  EXPECT_FALSE(dayPartsOfHours({}));
}

TEST(TrackKeySet, HoldsEachKeyOnceThroughGrowthAndRemovals) {
  std::vector<core::Track> tracks(3000);
  for (int i = 0; i < 3000; ++i) {
    tracks[std::size_t(i)].source = i % 2 ? "youtube" : "soundcloud";
    // Tracks i and i + 2000 share an id and, having the same parity, a source too, so 3000 tracks
    // make 2000 different keys. Even numbers are from soundcloud and odd ones from youtube.
    tracks[std::size_t(i)].id = "t" + std::to_string(i % 2000);  // 1000 repeats
  }
  TrackKeySet keys;
  keys.assign(tracks);
  EXPECT_EQ(keys.size(), 2000u);
  EXPECT_EQ(keys.count("youtube:t1"), 1u);
  EXPECT_EQ(keys.count("soundcloud:t0"), 1u);
  EXPECT_EQ(keys.count("youtube:t0"), 0u) << "the source is part of the key";
  // A mere beginning of stored keys such as "youtube:t1" must not match.
  EXPECT_EQ(keys.count("youtube:t"), 0u);
  EXPECT_EQ(keys.count("youtube:t10"), 0u) << "even numbers are from soundcloud";
  EXPECT_TRUE(keys.erase("youtube:t1"));
  EXPECT_FALSE(keys.erase("youtube:t1"));
  EXPECT_EQ(keys.count("youtube:t1"), 0u);
  EXPECT_EQ(keys.count("youtube:t3"), 1u) << "a removal leaves the others found";
  // A removed key can be added again and counts as new once, which brings the size back to 2000.
  EXPECT_TRUE(keys.insert("youtube:t1"));
  EXPECT_FALSE(keys.insert("youtube:t1"));
  // Adds 5000 new keys to the 2000, far past the size given to assign; keys from before and after
  // the growth are then looked up.
  for (int i = 0; i < 5000; ++i) keys.insert("local:" + std::to_string(i));
  EXPECT_EQ(keys.size(), 7000u);
  EXPECT_EQ(keys.count("local:4999"), 1u);
  EXPECT_EQ(keys.count("youtube:t1999"), 1u);
  // Assigning replaces the contents and does not add to them, so an empty list empties the set.
  keys.assign({});
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(keys.count("youtube:t3"), 0u);
}

}  // namespace
}  // namespace zevo::ui
