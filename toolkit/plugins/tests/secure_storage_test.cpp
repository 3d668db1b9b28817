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

}  // namespace
}  // namespace zevo::kit
