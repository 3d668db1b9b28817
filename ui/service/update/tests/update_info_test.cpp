// The announcement, the address rule and the build-number comparison.
#include "ui/service/update/update_info.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

namespace zevo::ui {
namespace {

using nlohmann::json;

// The base names port 8443 explicitly, so the rows below can differ from it in scheme, host or
// port one at a time.
const std::string kBase = "https://svc.example:8443";
const std::string kHash(64, 'a');

TEST(UpdateUrl, OnlyTheServicesOwnOrigin) {
  // Each row pairs an announced address with the expected result, nullopt meaning refused. The
  // upper-case host row is accepted because origins are compared in lower case, yet it comes back
  // with its own spelling and its query intact.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"", std::nullopt},
      {"//evil.example/p.deb", std::nullopt},
      {"/files/p.deb", "https://svc.example:8443/files/p.deb"},
      {"https://SVC.EXAMPLE:8443/p.deb?t=1", "https://SVC.EXAMPLE:8443/p.deb?t=1"},
      {"https://svc.example:9000/p.deb", std::nullopt},
      {"http://svc.example:8443/p.deb", std::nullopt},
      {"https://other.example:8443/p.deb", std::nullopt},
      {"not a url", std::nullopt},
  };
  for (const auto& [text, want] : cases) {
    auto got = resolveUpdateUrl(text, kBase);
    EXPECT_EQ(got.has_value(), want.has_value()) << text;
    if (got && want) {
      EXPECT_EQ(*got, *want) << text;
    }
  }
  // Plain http only for a loopback service.
  EXPECT_TRUE(resolveUpdateUrl("/p.deb", "http://127.0.0.1:5000"));
  // A relative path always lands on the base's own origin, so this refusal comes from the base
  // being plain http on a host that is not loopback.
  EXPECT_FALSE(resolveUpdateUrl("/p.deb", "http://svc.example"));
}

TEST(UpdateInfoParse, ChoosesThePackageAndItsHash) {
  // The spaces around deb_url and the upper-case B hash are deliberate: the expectations below
  // hold when addresses are trimmed and hashes lowered.
  json a = {{"linux",
             {{"version_code", 2124},
              {"version_name", "1.2.4"},
              {"deb_url", " /p.deb "},
              {"deb_sha256", std::string(64, 'B')},
              {"url", "/p.AppImage"},
              {"sha256", std::string(64, 'c')}}}};
  auto deb = parseUpdateInfo(a, kBase, false);
  ASSERT_TRUE(deb);
  EXPECT_EQ(deb->kind, UpdateArtifactKind::linuxDeb);
  EXPECT_EQ(deb->url, kBase + "/p.deb");
  EXPECT_EQ(deb->sha256, std::string(64, 'b'));
  EXPECT_EQ(deb->channel, "stable");
  // 2124 is not below 2000, so 2000 comes off and leaves 124.
  EXPECT_EQ(deb->baseVersionCode(), 124);
  EXPECT_TRUE(deb->isSha256Hex());
  // The same announcement read as a running AppImage. It has no appimage_url or appimage_sha256,
  // so the plain "url" and "sha256" keys supply the values.
  auto app = parseUpdateInfo(a, kBase, true);
  ASSERT_TRUE(app);
  EXPECT_EQ(app->kind, UpdateArtifactKind::linuxAppImage);
  EXPECT_EQ(app->sha256, std::string(64, 'c'));
  // An empty deb_url counts as no Debian address, so the AppImage is chosen although the caller
  // does not run from one.
  a["linux"]["deb_url"] = "";
  EXPECT_EQ(parseUpdateInfo(a, kBase, false)->kind, UpdateArtifactKind::linuxAppImage);
  a["linux_url"] = "/top.AppImage";
  // "url" inside the Linux entry ranks above the top-level "linux_url", so it has to go before the
  // latter can be reached.
  a["linux"].erase("url");
  EXPECT_EQ(parseUpdateInfo(a, kBase, false)->url, kBase + "/top.AppImage");
  // deb and app were parsed before the edits to the JSON and hold their own values, so both names
  // still carry 2124.
  EXPECT_EQ(updateFileName(*deb), "redadarur-update-2124.deb");
  EXPECT_EQ(updateFileName(*app), "RedaDarur-update-2124.AppImage");
}

TEST(UpdateInfoParse, NoUpdateForMalformedAnnouncements) {
  EXPECT_FALSE(parseUpdateInfo(json::object(), kBase, false));
  EXPECT_FALSE(parseUpdateInfo(json{{"linux", "x"}}, kBase, false));
  EXPECT_FALSE(
      parseUpdateInfo(json{{"linux", {{"version_code", 0}, {"url", "/a"}}}}, kBase, false));
  // The code 5 is valid here; the foreign host alone makes the result empty.
  EXPECT_FALSE(parseUpdateInfo(
      json{{"linux", {{"version_code", 5}, {"url", "https://x.example/a"}}}}, kBase, false));
  // A version code of the wrong type is reported by an exception, unlike the cases above, which
  // give an empty result.
  EXPECT_THROW(parseUpdateInfo(json{{"linux", {{"version_code", "5"}}}}, kBase, false),
               std::exception);
  UpdateInfo u;
  // 63 letters plus "g" make 64 characters, so the length test passes and the character test has
  // to reject it.
  u.sha256 = std::string(63, 'a') + "g";
  EXPECT_FALSE(u.isSha256Hex());
}

TEST(VersionCodes, PerArchitectureOffsets) {
  struct Case {
    const char* build;
    const char* arch;
    long long want;
  };
  // The rows cover codes under 1000, which stay as they are, one offset per architecture, the
  // general rule for an unknown name (2500 gives 500, 1500 stays) and text that is no number,
  // which gives 0.
  const Case cases[] = {
      {"4123", "linux x64", 123},    {"900", "linux x64", 900},    {"900", "arm", 900},
      {"3123", "windows ia32", 123}, {"2123", "linux arm64", 123}, {"1123", "linux arm", 123},
      {"2500", "other", 500},        {"1500", "other", 1500},      {"x", "linux x64", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(normaliseVersionCode(c.build, c.arch), c.want) << c.build;
  // An update counts as newer when the installed code is strictly smaller. Build 4123 on x64
  // becomes 123, which is below 2124's 124 but not below 123.
  UpdateInfo newer{.versionCode = 2124}, same{.versionCode = 123};
  EXPECT_LT(normaliseVersionCode("4123", "linux x64"), newer.baseVersionCode());
  EXPECT_FALSE(normaliseVersionCode("4123", "linux x64") < same.baseVersionCode());
}

// The running machine names the offset: an x86_64 build number must not
// lose the ia32 one (its name holds "x86"), and an arm64 machine's the x64 one.
TEST(VersionCodes, TheRunningMachineNamesTheArchitecture) {
  // The last row has spaces and capitals to show that the name is trimmed and lowered before it is
  // matched.
  const std::pair<const char*, const char*> machines[] = {
      {"x86_64", "linux x64"},      {"i686", "linux ia32"},    {"i386", "linux ia32"},
      {"aarch64", "linux arm64"},   {"armv7l", "linux arm"},   {"armv8l", "linux arm"},
      {"riscv64", "linux riscv64"}, {" X86_64 ", "linux x64"},
  };
  for (const auto& [machine, arch] : machines) EXPECT_EQ(platformArchFor(machine), arch) << machine;
  EXPECT_EQ(normaliseVersionCode("4123", platformArchFor("x86_64")), 123);
  EXPECT_EQ(normaliseVersionCode("2123", platformArchFor("aarch64")), 123);
  EXPECT_EQ(normaliseVersionCode("3123", platformArchFor("i686")), 123);
  // The test makes its own uname call, so the expected text follows whichever machine runs it.
  struct utsname u {};
  ASSERT_EQ(uname(&u), 0);
  EXPECT_EQ(platformArch(), platformArchFor(u.machine));
}

TEST(UpdateUrl, QueryParameters) {
  EXPECT_TRUE(hasQueryParameter("https://a/p?x=1&t=abc", "t"));
  // A parameter without "=" still counts as present.
  EXPECT_TRUE(hasQueryParameter("https://a/p?t", "t"));
  EXPECT_FALSE(hasQueryParameter("https://a/p?tt=1", "t"));
  // What follows "#" is the fragment and not part of the query.
  EXPECT_FALSE(hasQueryParameter("https://a/p#t=1", "t"));
}

}  // namespace
}  // namespace zevo::ui
