// The keyring is absent on this bus: writes fail and the fallback file holds
// the keys, owner-only.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/temp_dir.h"
#include "toolkit/plugins/plugin_error.h"
#include "toolkit/plugins/private_file.h"
#include "toolkit/plugins/secure_storage.h"
#include "toolkit/plugins/session_fallback_file.h"
#include "toolkit/plugins/tests/bus_environment.h"

namespace zevo::kit {
namespace {

const bool installed = [] {
  test::BusEnvironment::install({.keyring = false});
  return true;
}();

mode_t mode_of(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

TEST(FallbackFileTest, WithoutAKeyringWritesFailAndTheFileIsOwnerOnly) {
  SecureStorage store;
  EXPECT_THROW(block_on(store.write("zevo_session_v1", "tok")), PluginError);
  EXPECT_THROW(block_on(store.read("zevo_session_v1")), PluginError);

  zevo::test::TempDir dir;
  SessionFallbackFile file(dir / "support" / "zevo_session_fallback.json");
  mode_t old = ::umask(0);  // a careless umask must not widen the file
  file.put("zevo_session_v1", "tok");
  file.put("zevo_session_v1.user", R"({"id":3})");
  ::umask(old);
  EXPECT_EQ(mode_of(file.path()), 0600u);
  EXPECT_FALSE(std::filesystem::exists(file.path().string() + ".tmp"));
  EXPECT_EQ(file.get("zevo_session_v1"), "tok");
  EXPECT_EQ(file.get("zevo_session_v1.user"), R"({"id":3})");

  file.remove("zevo_session_v1");
  EXPECT_EQ(file.get("zevo_session_v1"), std::nullopt);
  EXPECT_TRUE(std::filesystem::exists(file.path()));
  file.remove("zevo_session_v1.user");
  EXPECT_FALSE(std::filesystem::exists(file.path()));  // empty: gone
}

TEST(FallbackFileTest, ReadsOnlyTextMembersOfAnObject) {
  zevo::test::TempDir dir;
  SessionFallbackFile file(dir / "f.json");
  struct Case {
    const char* content;
    std::map<std::string, std::string> expected;
  };
  const Case cases[] = {
      {R"({"a":"1","b":2,"c":null,"d":{"x":"y"},"e":""})", {{"a", "1"}, {"e", ""}}},
      {R"(["a","1"])", {}},
      {"not json", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    zevo::test::write_file(file.path(), c.content);
    EXPECT_EQ(file.read(), c.expected) << c.content;
  }
  EXPECT_EQ(file.get("e"), std::nullopt) << "an empty text counts as none";
  std::filesystem::remove(file.path());
  EXPECT_TRUE(file.read().empty());
}

TEST(PrivateFileTest, NeverWritesThroughAPlantedLink) {
  zevo::test::TempDir dir;
  auto target = dir / "secret.json";
  auto victim = dir / "victim";
  zevo::test::write_file(victim, "keep");
  std::filesystem::create_symlink(victim, target.string() + ".tmp");
  write_private_file(target, "data");
  EXPECT_EQ(zevo::test::read_file(victim), "keep");
  EXPECT_EQ(zevo::test::read_file(target), "data");
  EXPECT_EQ(mode_of(target), 0600u);
}

TEST(PrivateFileTest, ReplacesTheWholeFile) {
  zevo::test::TempDir dir;
  auto target = dir / "a";
  write_private_file(target, "a much longer first version");
  write_private_file(target, "short");
  EXPECT_EQ(zevo::test::read_file(target), "short");
  zevo::test::write_file(dir / "plain", "");
  EXPECT_THROW(write_private_file(dir / "plain" / "x", "y"), PluginError) << "parent is a file";
}

}  // namespace
}  // namespace zevo::kit
