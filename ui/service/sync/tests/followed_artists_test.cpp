// The followed-artist line form and follow/unfollow against a store that
// records its calls and the fake service.
#include "ui/service/followed_artists/followed_artists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "ui/base/app_revisions.h"
#include "ui/base/native/native_errors.h"
#include "ui/base/tests/fakes.h"
#include "ui/service/tests/service_fixture.h"

namespace zevo::ui::testing {
namespace {

using FA = FollowedArtist;

// One entry is written as source, \x1f, name, \x1f, avatar, newline. A name that is blank after
// trimming drops its entry, and a newline or \x1f inside a name becomes a space, since either
// would read back as the end of a line or field.
TEST(FollowedLines, EncodeCleansAndSkips) {
  EXPECT_EQ(encodeFollowedArtists({}), "");
  EXPECT_EQ(encodeFollowedArtists({{"youtube", "  ", std::nullopt}}), "");
  // An empty source is written as soundcloud. The expected literal is in two pieces because \x
  // takes every hex digit that follows: "\x1fA" in one piece would swallow the A.
  EXPECT_EQ(encodeFollowedArtists({{"", "A\nB", std::nullopt}}),
            "soundcloud\x1f"
            "A B\x1f\n");
  EXPECT_EQ(
      encodeFollowedArtists({{"yt", "X\x1fY", std::string("pic")}, {"sc", "Z", std::nullopt}}),
      "yt\x1fX Y\x1fpic\nsc\x1fZ\x1f\n");
}

TEST(FollowedLines, DecodeTable) {
  struct Case {
    const char* text;
    std::vector<FA> want;
  };
  // The avatar field may be absent, but a line with a single field or an empty name yields no
  // entry. Blank lines are passed over and the fields are trimmed, so " N " comes back as "N".
  const Case cases[] = {
      {"youtube\x1fName", {{"youtube", "Name", std::nullopt}}},
      {"\x1fName\x1f", {{"soundcloud", "Name", std::nullopt}}},
      {"x", {}},
      {"youtube\x1f\x1fpic", {}},
      {"a\x1f N \x1f p \n\n  \nb\x1fM\x1f\n",
       {{"a", "N", std::string("p")}, {"b", "M", std::nullopt}}},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeFollowedArtists(c.text), c.want) << c.text;
  // The round trip tidies instead of preserving: the empty source returns as soundcloud, the name
  // loses its outer spaces, and an empty avatar returns as nullopt.
  const std::vector<FA> list{{"", " Spaced ", std::string("")}, {"youtube", "Y", std::string("a")}};
  EXPECT_EQ(decodeFollowedArtists(encodeFollowedArtists(list)),
            (std::vector<FA>{{"soundcloud", "Spaced", std::nullopt},
                             {"youtube", "Y", std::string("a")}}));
}

// A raw slash in "AC/DC" would split the name into two path segments, so it must become %2F. Other
// text is escaped byte by byte in UTF-8, which turns ó into %C3%B3.
TEST(FollowedLines, DeletePathEncodesComponents) {
  EXPECT_EQ(followPath("soundcloud", "AC/DC"), "/api/follows/soundcloud/AC%2FDC");
  EXPECT_EQ(followPath("youtube", "Sigur Rós"), "/api/follows/youtube/Sigur%20R%C3%B3s");
}

// A core store in memory that logs each call.
struct RecordingStore {
  std::vector<FA> list;
  std::vector<std::string> calls;
  // The lambdas capture this, so the recorder must outlive the FollowStore it hands out. They are
  // coroutines too, and reach that capture through the lambda object, which must therefore live
  // until its task has ended.
  FollowStore store() {
    FollowStore s;
    s.list = [this]() -> kit::Task<std::vector<FA>> { co_return list; };
    // Parameters are taken by value so that the coroutine frame owns them; references could dangle
    // once the task suspends.
    s.follow = [this](std::string src, std::string name,
                      std::optional<std::string> a) -> kit::Task<bool> {
      // A missing avatar is logged as "-".
      calls.push_back("follow " + src + "|" + name + "|" + a.value_or("-"));
      list.push_back({src, name, a});
      co_return true;
    };
    s.unfollow = [this](std::string src, std::string name) -> kit::Task<bool> {
      calls.push_back("unfollow " + src + "|" + name);
      // Matches the exact stored spelling, with no trimming or case folding: removing "band" would
      // leave "band " in the list.
      std::erase_if(list, [&](const FA& e) { return e.source == src && e.name == name; });
      co_return true;
    };
    return s;
  }
};

class SetFollowed : public ServiceTest {
 protected:
  SetFollowed() {
    data_.add_user("tok", 7);
    followsChangedHook() = [this] { ++changed_; };
  }
  // The hook outlives the fixture and captures this, so it is cleared before the members go.
  ~SetFollowed() override { followsChangedHook() = nullptr; }
  // Tests start signed out until they call this.
  void signIn() {
    run(client_->setSession("tok", Json{{"id", 7}}));
    settle();
  }
  // Collects the target as sent, with its percent escapes, so tests can check the encoding.
  std::vector<std::string> deletes() {
    std::vector<std::string> out;
    for (auto& r : fake_.requests())
      if (r.method == "DELETE") out.push_back(r.target);
    return out;
  }
  zevo::test::FakeUserData data_{fake_};
  RecordingStore core_;
  int changed_ = 0;
};

TEST_F(SetFollowed, UnfollowRemovesEveryNameVariantOnceAndTellsTheService) {
  signIn();
  core_.list = {{"youtube", "band ", std::nullopt},
                {"soundcloud", "Band", std::nullopt},
                {"soundcloud", "Other", std::nullopt}};
  const int before = profileRevision().value();
  // " Band " matches both "Band" and "band ", ignoring case and outer spaces, whatever the source.
  // Each is removed under its stored spelling, the requested source first although it is listed
  // second.
  run(setArtistFollowed(core_.store(), *client_, std::nullopt, false, " Band ", "soundcloud"));
  EXPECT_EQ(core_.calls,
            (std::vector<std::string>{"unfollow soundcloud|Band", "unfollow youtube|band "}));
  ASSERT_TRUE(zevo::test::pump_until([&] { return deletes().size() == 2; }));
  // Sent without waiting: they may arrive in either order.
  auto sent = deletes();
  std::sort(sent.begin(), sent.end());
  EXPECT_EQ(sent, (std::vector<std::string>{"/api/follows/soundcloud/Band",
                                            "/api/follows/youtube/band%20"}));
  // Two entries went, yet the hook and the revision each moved only once.
  EXPECT_EQ(changed_, 1);
  EXPECT_EQ(profileRevision().value(), before + 1);
}

// A follow and the unfollow right after it: the DELETE waits for the POST's
// answer, so the service ends without the artist, as this device does. Sent
// side by side the DELETE could arrive first, and the service would keep a
// follow the next pass brings back here.
TEST_F(SetFollowed, AFollowAndTheUnfollowAfterItReachTheServiceInTheirOrder) {
  signIn();
  data_.slow_down(std::chrono::milliseconds(400));
  run(setArtistFollowed(core_.store(), *client_, std::nullopt, true, "Artist", "soundcloud"));
  run(setArtistFollowed(core_.store(), *client_, std::nullopt, false, "Artist", "soundcloud"));
  ASSERT_TRUE(
      zevo::test::pump_until([&] { return !fake_.requests_to("POST", "/api/follows").empty(); }));
  // This 200 ms window must stay shorter than the 400 ms delay set above; otherwise the POST could
  // be answered within it and a rightly timed DELETE would fail the check.
  EXPECT_FALSE(zevo::test::pump_until([&] { return !deletes().empty(); }, 200))
      << "the DELETE went out while the POST before it was unanswered";
  ASSERT_TRUE(zevo::test::pump_until([&] { return !deletes().empty(); }));
  std::vector<std::string> order;
  for (auto& r : fake_.requests())
    if (r.path.rfind("/api/follows", 0) == 0) order.push_back(r.method);
  EXPECT_EQ(order, (std::vector<std::string>{"POST", "DELETE"}));
  settle();
  EXPECT_TRUE(data_.follows(7).empty());
  EXPECT_TRUE(core_.list.empty());
}

TEST_F(SetFollowed, FollowStoresTheSourceAndPostsWhenSignedIn) {
  // A source such as "bandcamp" is stored as soundcloud.
  run(setArtistFollowed(core_.store(), *client_, std::string("pic"), true, "Artist", "bandcamp"));
  EXPECT_EQ(core_.calls, (std::vector<std::string>{"follow soundcloud|Artist|pic"}));
  EXPECT_EQ(changed_, 1);  // signed out: the sync layer is still told
  settle();
  EXPECT_TRUE(fake_.requests_to("POST", "/api/follows").empty());
  signIn();
  run(setArtistFollowed(core_.store(), *client_, std::nullopt, true, "Tube", "youtube"));
  ASSERT_TRUE(zevo::test::pump_until([&] { return data_.follows(7).size() == 1; }));
  EXPECT_EQ(data_.follows(7)[0], (zevo::test::FakeUserData::Follow{"youtube", "Tube", ""}));
  const int before = profileRevision().value();
  // A blank name does nothing: the revision stays, and the count of 2 below comes from "Artist"
  // and "Tube" alone.
  run(setArtistFollowed(core_.store(), *client_, std::nullopt, true, "   ", "youtube"));
  EXPECT_EQ(profileRevision().value(), before);
  EXPECT_EQ(changed_, 2);
}

// A follow or unfollow the core refuses leaves the toggle to its caller,
// which puts it back: the failure is logged and a full disk is said, the
// service is told nothing and the list stays.
TEST_F(SetFollowed, AWriteTheCoreRefusesIsLoggedAFullDiskSaidAndNothingSent) {
  ui::test::RecordingNotices notices;
  signIn();
  struct Case {
    const char* name;
    bool follow;
    std::function<std::exception_ptr()> failure;
    std::vector<std::string> said;
    // Looked for as a part of the captured stderr, so other output around it does no harm.
    const char* logged;
  } const cases[] = {
      {"follow, full disk",
       true,
       [] { return std::make_exception_ptr(native::DiskFullError("database or disk is full")); },
       {"Не хватает места на диске"},
       "[library] follow artist failed: BridgeError(database or disk is full)"},
      {"unfollow, full disk",
       false,
       [] { return std::make_exception_ptr(native::DiskFullError("database or disk is full")); },
       {"Не хватает места на диске"},
       "[library] unfollow artist failed: BridgeError(database or disk is full)"},
      {"follow, another failure",
       true,
       [] { return std::make_exception_ptr(std::runtime_error("core gone")); },
       {},
       "[library] follow artist failed: core gone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Notices and the request log are shared by all cases, so both are emptied to keep one case's
    // results out of the next.
    notices.shown.clear();
    fake_.clear_log();
    FollowStore refusing = core_.store();
    auto fail = c.failure;
    refusing.follow = [fail](std::string, std::string,
                             std::optional<std::string>) -> kit::Task<bool> {
      std::rethrow_exception(fail());
      // Never reached, but co_return is what makes the lambda a coroutine, so the failure arrives
      // through the awaited task as a real store's would.
      co_return false;
    };
    refusing.unfollow = [fail](std::string, std::string) -> kit::Task<bool> {
      std::rethrow_exception(fail());
      co_return false;
    };
    core_.list = {{"soundcloud", "Kept", std::nullopt}};
    ::testing::internal::CaptureStderr();
    EXPECT_ANY_THROW(
        run(setArtistFollowed(refusing, *client_, std::nullopt, c.follow, "Kept", "soundcloud")));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_EQ(notices.shown, c.said);
    // Gives a wrongly sent request time to arrive before the log is checked for none.
    settle();
    for (const auto& r : fake_.requests()) EXPECT_NE(r.path.rfind("/api/follows", 0), 0u) << r.path;
    EXPECT_EQ(core_.list.size(), 1u);
  }
}

}  // namespace
}  // namespace zevo::ui::testing
