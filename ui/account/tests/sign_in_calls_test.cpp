// The sign-in calls against the fake service's accounts: what each sends,
// the session it starts, the failures that start none, the Telegram poll
// that is never answered from the cache, and the service client's own
// guards (no redirect followed with the token).
#include "ui/account/sign_in_calls.h"

#include <gtest/gtest.h>

#include "tests/support/fake_account.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/async/completer.h"
#include "toolkit/async/timer.h"
#include "ui/account/account_calls.h"
#include "ui/service/sync/serial_tasks.h"
#include "ui/service/tests/service_fixture.h"

namespace zevo::ui {
namespace {

using testing::ServiceTest;

class SignInCallsTest : public ServiceTest {
 protected:
  SignInCallsTest() { accounts_.add_account("anna", "secret-pass", 7, "anna@example.org"); }
  zevo::test::FakeUserData data_{fake_};
  zevo::test::FakeAccount accounts_{fake_, data_};
};

// An account change the service made but answered without the changed user
// is still a success; the user is then asked for again.
TEST_F(SignInCallsTest, AChangeAnsweredWithoutItsUserSucceedsAndTheUserIsFetched) {
  run(loginWithPassword(*client_, "anna", "secret-pass"));
  const std::size_t before = fake_.requests_to("GET", "/api/me").size();
  accounts_.queue("DELETE", "/api/me/link/telegram", {zevo::test::Reply::json(R"({"ok":true})")});
  EXPECT_NO_THROW(run(unlinkLoginMethod(*client_, "telegram")));
  EXPECT_EQ(fake_.requests_to("GET", "/api/me").size(), before + 1);
  EXPECT_EQ(client_->currentUserId(), 7);
}

TEST_F(SignInCallsTest, PasswordSignInSendsTheCleanedLoginAndStartsTheSession) {
  run(loginWithPassword(*client_, "  @anna\xEF\xB8\x8E ", "secret-pass"));
  EXPECT_EQ(accounts_.last_body("/api/auth/login"),
            (Json{{"login", "anna"}, {"password", "secret-pass"}, {"device", "Linux"}}));
  ASSERT_EQ(accounts_.tokens().size(), 1u);
  EXPECT_EQ(client_->token(), accounts_.tokens()[0]);
  EXPECT_EQ(client_->currentUserId(), 7);
  settle();
  EXPECT_EQ(secrets_->values[kSessionTokenKey], accounts_.tokens()[0]);

  // The token now answers /api/me.
  EXPECT_EQ(run(client_->fetchMe(true))["user"]["id"], 7);
}

TEST_F(SignInCallsTest, WrongCredentialsStartNoSession) {
  EXPECT_EQ(failureCode(loginWithPassword(*client_, "anna", "nope")), "wrong_credentials");
  EXPECT_FALSE(client_->token());
  EXPECT_FALSE(client_->currentUser().value());
  EXPECT_EQ(client_->generation(), 0);
}

TEST_F(SignInCallsTest, RegistrationTrimsAndLeavesOutAnEmptyDisplayName) {
  run(registerAccount(*client_, " @@vera ", "long-enough", "Linux", std::string("   ")));
  EXPECT_EQ(accounts_.last_body("/api/auth/register"),
            (Json{{"username", "vera"}, {"password", "long-enough"}, {"device", "Linux"}}));
  EXPECT_EQ(client_->currentUser().value()->username(), "vera");
  EXPECT_EQ(failureCode(registerAccount(*client_, "vera", "long-enough")), "username_taken");
}

TEST_F(SignInCallsTest, EmailCodeAndPasswordResetSignIn) {
  run(startEmailCode(*client_, "anna@example.org", "login"));
  const std::string code = accounts_.email_code("anna@example.org");
  ASSERT_FALSE(code.empty());
  EXPECT_EQ(failureCode(verifyEmailCode(*client_, "anna@example.org", "000000")), "bad_code");
  run(verifyEmailCode(*client_, "anna@example.org", code));
  EXPECT_EQ(client_->currentUserId(), 7);

  run(startEmailCode(*client_, "anna@example.org", "reset"));
  run(resetPassword(*client_, "anna@example.org", accounts_.email_code("anna@example.org"),
                    "brand-new-pass"));
  EXPECT_EQ(client_->generation(), 2);
  run(loginWithPassword(*client_, "anna", "brand-new-pass"));
  EXPECT_EQ(client_->generation(), 3);
}

TEST_F(SignInCallsTest, AMalformedSignInAnswerChangesNothing) {
  for (const char* answer : {R"({"user": {"id": 1}})", R"({"token": "t", "user": [1]})",
                             R"({"token": 5, "user": {}})"}) {
    accounts_.queue("POST", "/api/auth/login", {zevo::test::Reply::json(answer)});
    EXPECT_THROW(run(loginWithPassword(*client_, "anna", "secret-pass")), std::runtime_error)
        << answer;
    EXPECT_FALSE(client_->token()) << answer;
    EXPECT_EQ(client_->generation(), 0) << answer;
  }
}

TEST_F(SignInCallsTest, AFailingSessionHookFailsTheSignInWithoutAToken) {
  client_->sessionChangedHook = [](long long) -> kit::Task<void> {
    throw std::runtime_error("the local data could not be cleared");
    co_return;
  };
  EXPECT_THROW(run(loginWithPassword(*client_, "anna", "secret-pass")), std::runtime_error);
  EXPECT_FALSE(client_->token());
  EXPECT_FALSE(client_->currentUser().value());
  settle();
  EXPECT_FALSE(secrets_->values.count(kSessionTokenKey));
}

// Account work queued after a failing task (a sync pass the service
// failed, a task that throws at once) still runs in its turn: the sign-in
// waits for the pass to end, its owner check runs, and every caller gets
// its own outcome.
TEST_F(SignInCallsTest, ASignInQueuedBehindFailingAccountTasksWaitsAndThenSignsIn) {
  kit::VirtualClock clock;
  kit::ClockOverride override(clock);
  std::vector<std::string> log;
  // As the program wires it: the owner check is a task of the chain.
  client_->sessionChangedHook = [&log](long long id) -> kit::Task<void> {
    auto ownerCheck = [&log, id]() -> kit::Task<void> {
      log.push_back("owner check " + std::to_string(id));
      co_return;
    };
    co_await runSerially(std::move(ownerCheck));
  };
  auto failingPass = runSerially([&log]() -> kit::Task<int> {
    log.push_back("pass");
    co_await kit::delay(std::chrono::seconds(5));
    log.push_back("pass failed");
    throw ApiException("http_500");
  });
  auto throwsAtOnce = runSerially([&log]() -> kit::Task<int> {
    log.push_back("broken");
    throw std::runtime_error("broken at once");
    co_return 0;
  });
  bool signedIn = false;
  kit::spawn([](ApiClient& c, bool& done) -> kit::Task<void> {
    co_await loginWithPassword(c, "anna", "secret-pass");
    done = true;
  }(*client_, signedIn));

  // The sign-in has begun its session and now waits in the chain.
  ASSERT_TRUE(zevo::test::pump_until([&] { return client_->generation() == 1; }, 20000));
  for (int i = 0; i < 20; ++i) kit::drain_main_context();
  EXPECT_EQ(log, std::vector<std::string>{"pass"});
  EXPECT_FALSE(client_->token());
  EXPECT_FALSE(client_->currentUser().value());

  clock.advance(std::chrono::seconds(5));
  ASSERT_TRUE(zevo::test::pump_until([&] { return signedIn; }, 20000));
  EXPECT_EQ(log, (std::vector<std::string>{"pass", "pass failed", "broken", "owner check 7"}));
  EXPECT_EQ(client_->currentUserId(), 7);
  EXPECT_EQ(client_->token(), accounts_.tokens().back());

  auto code = [this](kit::Future<int> f) {
    return failureCode([](kit::Future<int> f) -> kit::Task<int> {
      co_return co_await std::move(f);
    }(std::move(f)));
  };
  EXPECT_EQ(code(std::move(failingPass)), "http_500");
  EXPECT_THROW(run([](kit::Future<int> f) -> kit::Task<int> {
                 co_return co_await std::move(f);
               }(std::move(throwsAtOnce))),
               std::runtime_error);
  // A task queued after them all gets its own result.
  EXPECT_EQ(run([]() -> kit::Task<int> {
              auto answer = []() -> kit::Task<int> { co_return 42; };
              co_return co_await runSerially(std::move(answer));
            }()),
            42);
  client_->sessionChangedHook = nullptr;
}

TEST_F(SignInCallsTest, TelegramPollsAreNeverAnsweredFromTheCache) {
  TelegramAuthStart start = run(startTelegramAuth(*client_));
  EXPECT_EQ(start.confirm, "4821");
  EXPECT_EQ(accounts_.last_body("/api/auth/tg/start"), (Json{{"device", "Linux"}}));
  EXPECT_EQ(run(pollTelegramAuth(*client_, start)), "pending");
  // The poll token went as a query component.
  auto polls =
      fake_.requests_to("GET", "/api/auth/tg/poll?poll=" + encodeQueryComponent(start.poll));
  ASSERT_EQ(polls.size(), 1u);
  EXPECT_NE(polls[0].target.find("+%26x"), std::string::npos) << polls[0].target;

  // An unreachable service is a failure, not the last "pending".
  // (libsoup itself may repeat a request whose reused connection broke.)
  const auto broken = zevo::test::FakeService::reset();
  accounts_.queue("GET", "/api/auth/tg/poll", {broken, broken, broken, broken});
  EXPECT_EQ(failureCode(pollTelegramAuth(*client_, start)), "network");

  accounts_.telegram_confirm(start.poll, 7);
  EXPECT_EQ(run(pollTelegramAuth(*client_, start)), "ok");
  EXPECT_EQ(client_->currentUserId(), 7);
  // The same "ok" is not replayed from a cache: the fake has forgotten it.
  EXPECT_EQ(run(pollTelegramAuth(*client_, start)), "expired");
  EXPECT_EQ(client_->generation(), 1);
}

TEST_F(SignInCallsTest, TelegramPollOutcomesWithoutAToken) {
  const TelegramAuthStart start{"https://t.me/b", "1", "p"};
  run(client_->setSession("tok", Json{{"id", 7}, {"username", "anna"}}));
  accounts_.queue(
      "GET", "/api/auth/tg/poll",
      {zevo::test::Reply::json(
           R"({"status":"ok","user":{"id":7,"username":"anna","telegram":{"name":"A"}}})"),
       zevo::test::Reply::json(R"({})"),
       zevo::test::Reply::json(R"({"status":"ok","user":{"id":7,"telegram":{"name":"B"}}})")});
  EXPECT_EQ(run(pollTelegramAuth(*client_, start)), "ok");
  EXPECT_EQ(client_->currentUser().value()->label(), "anna");
  EXPECT_TRUE(client_->currentUser().value()->telegram());
  EXPECT_EQ(run(pollTelegramAuth(*client_, start)), "expired");
  // Not wanted any more: nothing is replaced.
  EXPECT_EQ(run(pollTelegramAuth(*client_, start, [] { return false; })), "ok");
  EXPECT_EQ((*client_->currentUser().value()->telegram())["name"], "A");
}

TEST_F(SignInCallsTest, ARedirectIsAFailureAndIsNotFollowedWithTheToken) {
  run(client_->setSession("tok", Json{{"id", 7}}));
  zevo::test::TestServer elsewhere;
  elsewhere.route("GET", "/steal", zevo::test::Reply::json(R"({"user":{"id":99}})"));
  data_.queue("GET", "/api/me", {zevo::test::Reply::redirect(302, elsewhere.url("/steal"))});
  EXPECT_EQ(failureCode(client_->fetchMe(true)), "http_302");
  EXPECT_TRUE(elsewhere.requests().empty());
  EXPECT_EQ(client_->currentUserId(), 7);
}

// A keyring stuck on a prompt that cannot show: its calls never answer.
class StuckSecrets final : public SecretStore {
 public:
  kit::Task<std::optional<std::string>> read(std::string) override {
    co_return co_await never<std::optional<std::string>>();
  }
  kit::Task<void> write(std::string, std::string) override { co_await never<bool>(); }
  kit::Task<void> remove(std::string) override { co_await never<bool>(); }

 private:
  template <class T>
  kit::Task<T> never() {
    kit::Completer<T> c;
    pending_.push_back(std::make_shared<kit::Completer<T>>(c));
    co_return co_await c.future();
  }
  std::vector<std::shared_ptr<void>> pending_;
};

TEST_F(SignInCallsTest, AKeyringThatNeverAnswersHoldsNeitherSignInNorSignOut) {
  auto stuck = std::make_shared<StuckSecrets>();
  ApiClient::Options o;
  o.config = ServiceConfig::parse(fake_.base_url());
  o.etagDirectory = dir_ / "stuck_cache";
  o.sessionFallbackFile = dir_ / "stuck" / kSessionFallbackName;
  o.secrets = stuck;
  o.proxy = &proxy_;
  ApiClient client(std::move(o));
  kit::VirtualClock clock;
  kit::ClockOverride override(clock);
  bool signedIn = false;
  kit::spawn([](ApiClient& c, bool& done) -> kit::Task<void> {
    co_await loginWithPassword(c, "anna", "secret-pass");
    done = true;
  }(client, signedIn));
  ASSERT_TRUE(zevo::test::pump_until([&] { return client.token().has_value(); }, 5000));
  EXPECT_FALSE(signedIn);  // the token is being stored
  clock.advance(kSecureWriteLimit);
  ASSERT_TRUE(zevo::test::pump_until([&] { return signedIn; }, 5000));
  EXPECT_EQ(client.currentUserId(), 7);
  // The token went to the owner-only fallback file instead.
  EXPECT_NE(zevo::test::read_file(dir_ / "stuck" / kSessionFallbackName).find(*client.token()),
            std::string::npos);

  bool signedOut = false;
  kit::spawn([](ApiClient& c, bool& done) -> kit::Task<void> {
    co_await c.logout();
    done = true;
  }(client, signedOut));
  for (int i = 0; i < 4 && !signedOut; ++i) {
    zevo::test::pump_until([&] { return signedOut; }, 200);
    clock.advance(kSecureWriteLimit);
  }
  EXPECT_TRUE(zevo::test::pump_until([&] { return signedOut; }, 5000));
  EXPECT_FALSE(client.currentUser().value());
}

TEST_F(SignInCallsTest, AuthMethodsAreRead) {
  EXPECT_EQ(run(getAuthMethods(*client_))["email"], true);
  accounts_.set_email_available(false);
  EXPECT_EQ(run(getAuthMethods(*client_))["email"], false);
}

}  // namespace
}  // namespace zevo::ui
