// Sign-in, sign-out and the restore at start, with a working and a failing
// secure store and the owner-only fallback file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "ui/service/api_session_port.h"
#include "ui/service/tests/service_fixture.h"

namespace zevo::ui::testing {
namespace {

namespace fs = std::filesystem;

// The helpers ask client_ at the time of the call, so they stay right after makeClient() replaces
// the client. fallback() dereferences the optional path, so these tests need a store that has a
// fallback file.
class SessionTest : public ServiceTest {
 protected:
  fs::path fallback() const { return *client_->sessionStore().fallbackFile(); }
  Json fallbackJson() const { return Json::parse(zevo::test::read_file(fallback())); }
};

TEST_F(SessionTest, WorkingKeyringLeavesNoFallbackAndDropsOldMembers) {
  fs::create_directories(fallback().parent_path());
  // The seeded file holds one member of the session store and one foreign member. A sign-in the
  // keyring accepts must remove the first and leave the second, which is why the file survives
  // here.
  zevo::test::write_file(fallback(), R"({"zevo_session_v1":"old","other":"x"})");
  run(client_->setSession("tok", Json{{"id", 3}}));
  settle();
  EXPECT_EQ(secrets_->values[kSessionTokenKey], "tok");
  // The user is stored as JSON text, so it has to be parsed before its id can be compared.
  EXPECT_EQ(Json::parse(secrets_->values[kSessionUserKey])["id"], 3);
  EXPECT_EQ(fallbackJson(), (Json{{"other", "x"}}));
  EXPECT_EQ(client_->generation(), 1);
  EXPECT_EQ(client_->currentUserId(), 3);
}

TEST_F(SessionTest, FailingKeyringWritesAnOwnerOnlyFallbackAndSignOutDeletesIt) {
  secrets_->failing = true;
  run(client_->setSession("tok", Json{{"id", 3}}));
  settle();
  ASSERT_TRUE(fs::exists(fallback()));
  struct stat st {};
  ASSERT_EQ(::stat(fallback().c_str(), &st), 0);
  // The mask drops the file type bits of st_mode and leaves the permission bits: read and write
  // for the owner, nothing for group and others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(fallbackJson()[kSessionTokenKey], "tok");
  // The file is JSON whose user member is itself a string of JSON, hence the two parses.
  EXPECT_EQ(Json::parse(fallbackJson()[kSessionUserKey].get<std::string>())["id"], 3);

  // A fresh run restores from the file.
  makeClient(fake_.base_url());
  // The keyring is still failing, so the token can only come from the file the first client wrote.
  EXPECT_TRUE(run(client_->restore()));
  EXPECT_EQ(client_->token(), "tok");
  EXPECT_EQ(client_->currentUserId(), 3);

  run(client_->logout());
  // With no foreign members left, sign-out removes the file itself and not just the session's
  // members.
  EXPECT_FALSE(fs::exists(fallback()));
  EXPECT_FALSE(client_->currentUser().value());
}

TEST_F(SessionTest, EmptyKeyringTokenFallsBackToTheFile) {
  // An empty token in the keyring counts as no token. Taken literally it would hide the usable one
  // in the file.
  secrets_->values[kSessionTokenKey] = "";
  fs::create_directories(fallback().parent_path());
  zevo::test::write_file(fallback(),
                         R"({"zevo_session_v1":"from-file","zevo_session_v1.user":"{\"id\":4}"})");
  EXPECT_TRUE(run(client_->restore()));
  EXPECT_EQ(client_->token(), "from-file");
  EXPECT_EQ(client_->currentUserId(), 4);
}

TEST_F(SessionTest, TokenWithoutUserRunsWithAPlaceholderUntilMeAnswers) {
  secrets_->values[kSessionTokenKey] = "tok";
  fake_.resource("/api/me", R"({"user":{"id":11,"name":"Аня"}})");
  bool saw_placeholder = false;
  // The listener has to be in place before restore(), because the placeholder user with id 0 lasts
  // only until the answer of /api/me replaces it.
  auto sub = client_->currentUser().listen([&] {
    if (client_->currentUser().value() && client_->currentUserId() == 0) saw_placeholder = true;
  });
  EXPECT_TRUE(run(client_->restore()));
  EXPECT_TRUE(saw_placeholder);
  // restore() returns before /api/me has been applied. The loop turns the main context up to 200
  // times, so a missing answer fails the next check instead of hanging the test.
  for (int i = 0; i < 200 && client_->currentUserId() != 11; ++i) kit::iterate_main_context();
  EXPECT_EQ(client_->currentUserId(), 11);
  EXPECT_EQ(fake_.requests_to("GET", "/api/me").at(0).header("Authorization"), "Bearer tok");
}

TEST_F(SessionTest, UserThatIsNotAnObjectRestoresNothingAndKeepsTheKeys) {
  secrets_->values[kSessionTokenKey] = "tok";
  // This is valid JSON but an array, so the parse succeeds and the check for an object has to
  // reject it.
  secrets_->values[kSessionUserKey] = "[1,2]";
  EXPECT_FALSE(run(client_->restore()));
  EXPECT_FALSE(client_->token());
  EXPECT_FALSE(client_->currentUser().value());
  // Both keys are still there: a user that cannot be read refuses the restore but does not erase
  // what was stored.
  EXPECT_EQ(secrets_->values.size(), 2u);
}

TEST_F(SessionTest, SignInClearsTheCacheAndAwaitsTheHook) {
  run(client_->etagCache().store("/api/friends", Json{{"old", 1}}, std::nullopt));
  // Starts at -1, which the hook never receives here, so a hook that did not run cannot pass for
  // one called with id 8.
  long long hooked = -1;
  std::optional<std::string> token_at_hook;
  client_->sessionChangedHook = [&](long long id) -> kit::Task<void> {
    hooked = id;
    token_at_hook = client_->token();
    co_return;
  };
  bool logged_out = false;
  client_->loggedOutHook = [&](SignOutCause) -> kit::Task<void> {
    logged_out = true;
    // The exception must not stop the sign-out. The unreachable co_return below makes the lambda a
    // coroutine, so the failure travels in the task and is not thrown at the call.
    throw std::runtime_error("ignored");
    co_return;
  };
  run(client_->setSession("tok", Json{{"id", 8}}));
  EXPECT_EQ(hooked, 8);
  EXPECT_FALSE(token_at_hook);  // the hook runs before the token is set
  // The body stored under the previous session is gone, so one account cannot be shown the cached
  // friends of another.
  EXPECT_FALSE(run(client_->etagCache().readBody("/api/friends")));
  run(client_->logout());
  EXPECT_TRUE(logged_out);
  EXPECT_FALSE(client_->currentUser().value());
}

TEST_F(SessionTest, SameAccountKeepsItsLocalAvatar) {
  run(client_->setSession("tok", Json{{"id", 2}, {"avatar", "a.jpg"}}));
  Json with_local = client_->currentUser().value()->object;
  with_local["avatar_local"] = "/home/u/a.jpg";
  // Puts avatar_local into the live user directly, as a member the service knows nothing about.
  // The next setUser() carries id 2 without it and must bring it over.
  client_->currentUser().set(SessionUser{with_local});
  client_->setUser(Json{{"id", 2}, {"avatar", "b.jpg"}});
  settle();
  EXPECT_EQ(client_->currentUser().value()->object["avatar_local"], "/home/u/a.jpg");
  // The local path lives only in memory: the stored copy of the user goes without it.
  EXPECT_FALSE(Json::parse(secrets_->values[kSessionUserKey]).contains("avatar_local"));
  // A different id means a different account, so the local picture of user 2 must not pass to user
  // 3.
  client_->setUser(Json{{"id", 3}, {"avatar", "c.jpg"}});
  EXPECT_FALSE(client_->currentUser().value()->object.contains("avatar_local"));
}

TEST_F(SessionTest, SessionPortAnswersFromTheClient) {
  ApiSessionPort port(*client_);
  EXPECT_FALSE(port.hasBearerToken());
  int changes = 0;
  auto sub = port.onCurrentUserChanged([&] { ++changes; });
  run(client_->setSession("tok", Json{{"id", 12}, {"username", "anya"}}));
  EXPECT_TRUE(port.hasBearerToken());
  EXPECT_EQ(port.currentUserId(), 12);
  EXPECT_EQ(port.currentUsername(), "anya");
  EXPECT_EQ(changes, 1);
  // The share code "a/b" contains a slash, which has to be sent as %2F. Left alone it would split
  // into two path segments and miss this route.
  fake_.resource("/api/share/a%2Fb",
                 R"({"source":"youtube","id":"x1","title":"T","artwork":"https://i/a.jpg"})");
  auto share = run(port.getShare("a/b"));
  EXPECT_EQ(share.source, "youtube");
  EXPECT_EQ(share.id, "x1");
  EXPECT_EQ(share.title, "T");
  EXPECT_EQ(share.artwork, "https://i/a.jpg");
  EXPECT_EQ(failureCode(port.getShare("nope")), "not_found");
}

// A keyring that never answers, like a Secret Service stuck in D-Bus
// activation.
class SilentSecrets final : public SecretStore {
 public:
  // Suspends until the test completes `pending`, and counts the call first, so a read that never
  // ends is still visible in `reads`.
  kit::Task<std::optional<std::string>> read(std::string) override {
    ++reads;
    co_return co_await pending.future();
  }
  kit::Task<void> write(std::string, std::string) override { co_return; }
  kit::Task<void> remove(std::string) override { co_return; }
  kit::Completer<std::optional<std::string>> pending;
  int reads = 0;
};

TEST_F(SessionTest, StartUpRestoreNeverWaitsOnTheKeyringForLong) {
  auto silent = std::make_shared<SilentSecrets>();
  ApiClient::Options o;
  o.config = ServiceConfig::parse(fake_.base_url());
  o.secrets = silent;
  o.status = &monitor_;
  o.proxy = &proxy_;
  ApiClient stuck(std::move(o));
  // The limit is cut to 50 ms so that the test waits that long and no longer on a keyring that
  // stays silent.
  ApiSessionPort port(stuck, std::chrono::milliseconds(50));
  EXPECT_FALSE(run(port.restore()));
  // One read shows that restore() did reach the keyring and gave up waiting, rather than skipping
  // it.
  EXPECT_EQ(silent->reads, 1);
  EXPECT_FALSE(port.hasBearerToken());
  // An answer after the limit is dropped: the run stays signed out.
  silent->pending.complete(std::optional<std::string>("late"));
  // Gives the late answer the chance to travel through the client, so the check after it means
  // something.
  settle();
  EXPECT_FALSE(port.hasBearerToken());

  // Without a service address the keyring is not even asked.
  o = {};
  o.config = ServiceConfig::parse(std::nullopt);
  o.secrets = silent;
  o.status = &monitor_;
  o.proxy = &proxy_;
  ApiClient unconfigured(std::move(o));
  EXPECT_FALSE(run(ApiSessionPort(unconfigured).restore()));
  // The count is still the one from the first client.
  EXPECT_EQ(silent->reads, 1);
}

TEST_F(SessionTest, StartUpRestoreThroughThePort) {
  secrets_->values[kSessionTokenKey] = "tok";
  secrets_->values[kSessionUserKey] = R"({"id":21})";
  ApiSessionPort port(*client_);
  EXPECT_TRUE(run(port.restore()));
  EXPECT_TRUE(port.hasBearerToken());
  EXPECT_EQ(port.currentUserId(), 21);
}

}  // namespace
}  // namespace zevo::ui::testing
