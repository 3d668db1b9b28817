// A session the service refuses (a 401) while a like is still unconfirmed:
// the device forgets the account's data as always, keeps the unsent like
// aside in a private file, and sends it with the same account's first pass
// after it signs in again; another account's sign-in drops it unsent.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "toolkit/plugins/app_dirs.h"
#include "ui/service/client_id.h"
#include "ui/service/realtime/realtime_client.h"
#include "ui/service/sync/serial_tasks.h"
#include "ui/service/sync/tests/sync_fixture.h"

namespace zevo::ui::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zevo::test::FakeService;
using zevo::test::pump_until;

int lineCount(const std::string& doc) {
  if (doc.empty()) return 0;
  return 1 + int(std::count(doc.begin(), doc.end(), '\n'));
}

unsigned modeOf(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

class KeptChangesTest : public SyncTest {
 protected:
  KeptChangesTest() {
    std::error_code ignored;
    fs::remove(keptFile(), ignored);
    // Signed in as 7 with twenty favourites and three playlists in step.
    signIn("tok-7", 7);
    for (int i = 0; i < 20; ++i) addFavourite("fav" + std::to_string(i));
    for (int i = 0; i < 3; ++i) (void)run(native::createPlaylist("List " + std::to_string(i)));
    pass();
  }
  ~KeptChangesTest() override {
    std::error_code ignored;
    fs::remove(keptFile(), ignored);
  }

  static fs::path keptFile() { return kit::AppDirs::support() / "sync_kept" / "changes.json"; }
  std::string serviceFavourites(long long user) {
    auto d = data_.doc(user, "favorites");
    return d ? d->value : std::string();
  }
  std::size_t localPlaylists() { return run(native::myPlaylists()).size(); }
  // Whether a favourites push carried the like.
  bool likeSent() {
    for (const auto& r : fake_.requests_to("PUT", "/api/sync/favorites"))
      if (r.body.find("like1") != std::string::npos) return true;
    return false;
  }
};

// The user's own steps: the like's push stalls, the next GET /api/sync is
// answered 401 while the socket says "resync".
TEST_F(KeptChangesTest, ALikeUnconfirmedAtARefusedSessionReachesTheServiceAfterSigningInAgain) {
  ASSERT_EQ(lineCount(serviceFavourites(7)), 20);
  ASSERT_EQ(localPlaylists(), 3u);
  // As the program's: it knows the pushes of its own ApiClient by their
  // client id and does not take their echo for another device's change.
  RealtimeClient rt(*client_, clientId());
  rt.hooks.syncNow = [this] { sync_->scheduleSync(0ms, false); };
  rt.start();
  ASSERT_TRUE(pump_until([&] { return rt.connected(); }, 10000)) << "no realtime socket";
  settle();

  fake_.clear_log();
  data_.queue("PUT", "/api/sync/favorites", {FakeService::slow(zevo::test::Reply::json("{}"), 30s)});
  addFavourite("like1");
  sync_->scheduleSync(0ms);
  ASSERT_TRUE(pump_until([&] { return !fake_.requests_to("PUT", "/api/sync/favorites").empty(); },
                         10000))
      << "the like was not pushed";
  data_.queue("GET", "/api/sync", {FakeService::error(401, "bad_token")});
  data_.ws_send(7, R"({"type":"resync"})");
  ASSERT_TRUE(pump_until([&] { return !client_->token(); }, 30000)) << "the 401 signed nobody out";
  ASSERT_TRUE(pump_until([&] { return exportDoc("favorites").empty() && localPlaylists() == 0; },
                         10000))
      << "the account's data stayed on the device";
  run(serialTasksDrained());
  // The stalled push carried the like; the service never kept it.
  EXPECT_EQ(lineCount(serviceFavourites(7)), 20);

  // Kept in the app's private data, readable by its owner only.
  ASSERT_TRUE(fs::exists(keptFile()));
  EXPECT_EQ(modeOf(keptFile()), 0600u);
  EXPECT_EQ(modeOf(keptFile().parent_path()), 0700u);
  rt.reset();

  signIn("tok-7", 7);
  EXPECT_FALSE(fs::exists(keptFile()));
  EXPECT_EQ(key("sync_dirty_v1"), "1");
  pass();
  // Sent and confirmed: nothing is left to send, and the next pass sends
  // nothing again.
  EXPECT_EQ(key("sync_dirty_v1"), "0");
  const std::string sent = serviceFavourites(7);
  EXPECT_EQ(lineCount(sent), 21);
  EXPECT_NE(sent.find("like1"), std::string::npos);
  EXPECT_NE(sent.find("fav0"), std::string::npos);
  EXPECT_EQ(lineCount(exportDoc("favorites")), 21);
  EXPECT_EQ(localPlaylists(), 3u);
  settle();
  fake_.clear_log();
  pass();
  EXPECT_TRUE(puts().empty());
  EXPECT_EQ(key("sync_dirty_v1"), "0");
}

// Kept changes are the refused account's alone, and only a refusal keeps
// any: another account's sign-in drops them unread, and a sign-out the
// user asked for keeps nothing, as before.
TEST_F(KeptChangesTest, OnlyTheRefusedAccountGetsItsChangesBack) {
  struct Case {
    const char* name;
    bool refused;       // a 401 ends the session, else the user signs out
    bool otherSignsIn;  // account 9 signs in before 7 comes back
  };
  const Case cases[] = {
      {"another account signs in after the 401", true, true},
      {"the user signed out", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!client_->token()) signIn("tok-7", 7);
    pass();
    ASSERT_EQ(lineCount(serviceFavourites(7)), 20);
    fake_.clear_log();
    addFavourite("like1");
    if (c.refused) {
      data_.queue("GET", "/api/sync", {FakeService::error(401, "bad_token")});
      EXPECT_ANY_THROW(pass());
      run(serialTasksDrained());
      ASSERT_FALSE(client_->token());
      EXPECT_TRUE(fs::exists(keptFile()));
    } else {
      run(client_->logout());
      run(serialTasksDrained());
      EXPECT_FALSE(fs::exists(keptFile()));
    }
    EXPECT_TRUE(exportDoc("favorites").empty());
    if (c.otherSignsIn) {
      signIn("tok-9", 9);
      EXPECT_FALSE(fs::exists(keptFile()));
      pass();
      EXPECT_EQ(exportDoc("favorites").find("like1"), std::string::npos);
      EXPECT_EQ(serviceFavourites(9).find("like1"), std::string::npos);
      run(client_->logout());
      run(serialTasksDrained());
    }
    signIn("tok-7", 7);
    pass();
    EXPECT_FALSE(likeSent());
    EXPECT_EQ(lineCount(serviceFavourites(7)), 20);
    EXPECT_EQ(exportDoc("favorites").find("like1"), std::string::npos);
    EXPECT_FALSE(fs::exists(keptFile()));
  }
}

}  // namespace
}  // namespace zevo::ui::testing
