// Against a real secret service: gnome-keyring on a private session bus.
#include "toolkit/plugins/secure_storage.h"

#include <gtest/gtest.h>

#include "toolkit/plugins/plugin_error.h"
#include "toolkit/plugins/tests/bus_environment.h"

namespace zevo::kit {
namespace {

const bool installed = [] {
  test::BusEnvironment::install({.keyring = true});
  return true;
}();

TEST(SecureStorageTest, WritesReadsReplacesAndDeletes) {
  SecureStorage store;
  EXPECT_EQ(block_on(store.read("zevo_session_v1")), std::nullopt);
  block_on(store.write("zevo_session_v1", "token-1"));
  EXPECT_EQ(block_on(store.read("zevo_session_v1")), "token-1");
  block_on(store.write("zevo_session_v1", "token-2"));
  EXPECT_EQ(block_on(store.read("zevo_session_v1")), "token-2");
  block_on(store.remove("zevo_session_v1"));
  EXPECT_EQ(block_on(store.read("zevo_session_v1")), std::nullopt);
  EXPECT_NO_THROW(block_on(store.remove("zevo_session_v1")));  // absent: fine
}

TEST(SecureStorageTest, KeysAndServicesAreSeparate) {
  SecureStorage ours;
  SecureStorage other("org.example.other");
  block_on(ours.write("zevo_session_v1.user", R"({"id":7,"name":"Аня"})"));
  block_on(ours.write("notif_last_id_v1", "42"));
  EXPECT_EQ(block_on(ours.read("zevo_session_v1.user")), R"({"id":7,"name":"Аня"})");
  EXPECT_EQ(block_on(ours.read("notif_last_id_v1")), "42");
  EXPECT_EQ(block_on(other.read("notif_last_id_v1")), std::nullopt);
}

// libsecret is opened by the first operation; one that is missing, or lacks
// a function the storage calls, makes every operation fail with the reason,
// as a keyring that cannot be reached does, and stores nothing.
TEST(SecureStorageTest, WithoutLibsecretEveryOperationFails) {
  struct Case {
    const char* soname;
    std::string failure;
  } cases[] = {
      {"libzevo-no-such-secret.so.1", "cannot open libzevo-no-such-secret.so.1: "},
      {"libglib-2.0.so.0", "libglib-2.0.so.0 has no secret_password_lookup_sync"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.soname);
    const SecretLibrary none = open_secret_library(c.soname);
    EXPECT_EQ(none.functions, nullptr);
    EXPECT_EQ(none.failure.substr(0, c.failure.size()), c.failure);
    SecureStorage store("com.quorvan.zevo_music", &none);
    const std::string reason = "secure storage: unavailable: " + none.failure;
    auto failure_of = [&](auto task) -> std::string {
      try {
        block_on(std::move(task));
      } catch (const PluginError& e) {
        return e.what();
      }
      return "no failure";
    };
    EXPECT_EQ(failure_of(store.write("zevo_session_v1", "token-1")), reason);
    EXPECT_EQ(failure_of(store.read("zevo_session_v1")), reason);
    EXPECT_EQ(failure_of(store.remove("zevo_session_v1")), reason);
  }
  EXPECT_EQ(block_on(SecureStorage().read("zevo_session_v1")), std::nullopt);
}

}  // namespace
}  // namespace zevo::kit
