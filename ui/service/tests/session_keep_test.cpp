// A sign-in whose token can be kept neither in the secure store nor in the
// fallback file fails and publishes no user; any place that keeps it lets
// the sign-in through.
#include <gtest/gtest.h>

#include <filesystem>

#include "ui/service/tests/service_fixture.h"

namespace zevo::ui::testing {
namespace {

namespace fs = std::filesystem;

class SessionKeepTest : public ServiceTest {};

TEST_F(SessionKeepTest, SignInFailsWhenTheTokenCanBeKeptNowhere) {
  struct Case {
    const char* name;
    bool keyringFails;
    bool fallbackBlocked;  // the fallback file's folder is a plain file
    bool signedIn;
  };
  const Case cases[] = {
      {"keyring", false, true, true},
      {"fallback file", true, false, true},
      {"nowhere", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "support");
    if (c.fallbackBlocked) zevo::test::write_file(dir_ / "support", "not a folder");
    secrets_->values.clear();
    secrets_->failing = c.keyringFails;
    makeClient(fake_.base_url());
    int published = 0;
    auto sub = client_->currentUser().listen([&] { ++published; });

    const std::string code = failureCode(client_->setSession("tok", Json{{"id", 5}}));
    settle();
    if (c.signedIn) {
      EXPECT_EQ(code, "");
      EXPECT_EQ(client_->token(), "tok");
      EXPECT_EQ(client_->currentUserId(), 5);
      EXPECT_EQ(published, 1);
    } else {
      EXPECT_EQ(code, kSessionNotStored);
      EXPECT_FALSE(client_->token());
      EXPECT_FALSE(client_->currentUser().value());
      EXPECT_EQ(published, 0);
      EXPECT_EQ(client_->generation(), 1);  // answers of the attempt are not applied
    }
  }
}

}  // namespace
}  // namespace zevo::ui::testing
