// The keyring is absent on this bus: writes fail and the fallback file holds
// the keys, owner-only.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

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

// The file holds a token and a user object: one past its bound (damaged or
// planted) is unreadable, as is anything that is not a regular file, and
// neither is loaded whole nor waited on.
TEST(FallbackFileTest, AFilePastItsBoundOrNotAPlainFileIsUnreadable) {
  zevo::test::TempDir dir;
  SessionFallbackFile file(dir / "f.json");
  // {"zevo_session_v1":"tok","pad":"xxx…"} of exactly `size` bytes.
  auto holding = [](std::size_t size) {
    const std::string head = R"({"zevo_session_v1":"tok","pad":")", tail = R"("})";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
  };
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    std::optional<std::string> token;
  };
  const Case cases[] = {
      {"at the bound",
       [&](const auto& p) { zevo::test::write_file(p, holding(SessionFallbackFile::kMaxBytes)); },
       "tok"},
      {"a byte past it",
       [&](const auto& p) {
         zevo::test::write_file(p, holding(SessionFallbackFile::kMaxBytes + 1));
       },
       std::nullopt},
      {"a FIFO", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(file.path());
    c.make(file.path());
    EXPECT_EQ(file.get("zevo_session_v1"), c.token);
  }
  // A put over an unreadable file replaces it with what can be read back.
  file.put("zevo_session_v1", "new");
  EXPECT_EQ(file.get("zevo_session_v1"), "new");
  // A map that would pass the bound is refused and the file stays.
  EXPECT_THROW(file.put("zevo_session_v1.user", std::string(SessionFallbackFile::kMaxBytes, 'u')),
               PluginError);
  EXPECT_EQ(file.get("zevo_session_v1"), "new");
  EXPECT_EQ(file.get("zevo_session_v1.user"), std::nullopt);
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
