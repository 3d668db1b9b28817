// Detection: the environment first, then GNOME settings read through a fake
// "gsettings" program, then a loopback auto-configuration file.
#include "ui/service/system_proxy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "toolkit/net/http_client.h"
#include "toolkit/net/proxy_routes.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using zevo::test::Reply;
using zevo::test::TempDir;
using zevo::test::TestServer;

class SystemProxyTest : public ::testing::Test {
 protected:
  // A "gsettings" that answers `get schema key` from a table and fails for
  // anything else.
  std::string fakeGsettings(const std::map<std::string, std::string>& table) {
    // The script is called as `gsettings get schema key`, so $2 and $3 form the table key, for
    // example "org.gnome.system.proxy mode".
    std::string script = "#!/bin/sh\ncase \"$2 $3\" in\n";
    // The value is echoed inside double quotes, which keeps the single quotes gsettings prints
    // around strings. The detection has to strip them itself: 'proxy.corp' becomes proxy.corp.
    for (const auto& [k, v] : table) script += "  \"" + k + "\") echo \"" + v + "\" ;;\n";
    script += "  *) echo 'No such key' >&2; exit 1 ;;\nesac\n";
    const fs::path p = tmp_ / "gsettings";
    zevo::test::write_file(p, script);
    ::chmod(p.c_str(), 0755);
    return p.string();
  }
  SystemProxy::Options gnome(const std::map<std::string, std::string>& table) {
    SystemProxy::Options o;
    o.gsettings = fakeGsettings(table);
    // An empty environment hides the proxy variables of the machine that runs the tests and lets
    // detection go on to GNOME.
    o.environment = [] { return ProxySettings{}; };
    return o;
  }
  ProxySettings detect(SystemProxy& p) {
    // Passing true forces a detection, so the result does not depend on how recent the last one
    // was.
    kit::block_on([](SystemProxy& p) -> kit::Task<void> { co_await p.refresh(true); }(p));
    return p.settings();
  }
  TempDir tmp_;
};

TEST_F(SystemProxyTest, EnvironmentWinsOverGnome) {
  // GNOME is in manual mode here, so its settings would be consulted if the environment did not
  // come first.
  auto o = gnome({{"org.gnome.system.proxy mode", "'manual'"}});
  o.environment = [] { return ProxySettings{.httpProxy = "env:1", .httpsProxy = "env:1"}; };
  SystemProxy p(o);
  EXPECT_EQ(detect(p).httpProxy, "env:1");
  EXPECT_EQ(p.describe(), "proxy:env:1");
}

TEST_F(SystemProxyTest, GnomeManualSettings) {
  // The first case names only an http proxy, and https takes it over as well. The second names
  // both, and each scheme keeps its own.
  struct Case {
    std::map<std::string, std::string> table;
    std::optional<std::string> http, https;
  } cases[] = {
      {{{"org.gnome.system.proxy mode", "'manual'"},
        {"org.gnome.system.proxy.http host", "'proxy.corp'"},
        {"org.gnome.system.proxy.http port", "3128"}},
       "proxy.corp:3128",
       "proxy.corp:3128"},
      {{{"org.gnome.system.proxy mode", "'manual'"},
        {"org.gnome.system.proxy.http host", "'h.corp'"},
        {"org.gnome.system.proxy.http port", "80"},
        {"org.gnome.system.proxy.https host", "'s.corp'"},
        {"org.gnome.system.proxy.https port", "443"}},
       "h.corp:80",
       "s.corp:443"},
      // Port 0 gives no proxy.
      {{{"org.gnome.system.proxy mode", "'manual'"},
        {"org.gnome.system.proxy.http host", "'proxy.corp'"},
        {"org.gnome.system.proxy.http port", "0"}},
       std::nullopt,
       std::nullopt},
      {{{"org.gnome.system.proxy mode", "'none'"}}, std::nullopt, std::nullopt},
      {{}, std::nullopt, std::nullopt},  // gsettings fails
  };
  for (const auto& c : cases) {
    SystemProxy p(gnome(c.table));
    const auto s = detect(p);
    EXPECT_EQ(s.httpProxy, c.http);
    EXPECT_EQ(s.httpsProxy, c.https);
    EXPECT_FALSE(s.fromPac);
    EXPECT_TRUE(s.noProxy.empty());
  }
}

TEST_F(SystemProxyTest, MissingProgramGivesDirect) {
  SystemProxy::Options o;
  // Here the program cannot be started at all, which is a different path from the script that runs
  // and exits with 1.
  o.gsettings = (tmp_ / "absent").string();
  o.environment = [] { return ProxySettings{}; };
  SystemProxy p(o);
  EXPECT_FALSE(detect(p).hasProxy());
  EXPECT_EQ(p.describe(), "direct");
}

TEST_F(SystemProxyTest, LoopbackPacGivesADirectFirstRoute) {
  TestServer pac;
  pac.route(
      "GET", "/proxy.pac",
      Reply::text(
          200, "function FindProxyForURL(url, host) { return \"PROXY 127.0.0.1:8080; DIRECT\"; }",
          "application/x-ns-proxy-autoconfig"));
  SystemProxy p(
      gnome({{"org.gnome.system.proxy mode", "'auto'"},
             {"org.gnome.system.proxy autoconfig-url", "'" + pac.url("/proxy.pac") + "'"}}));
  const auto s = detect(p);
  EXPECT_TRUE(s.fromPac);
  // The script names the proxy first, but the route puts DIRECT before it: a proxy from a PAC file
  // serves as the second choice only.
  EXPECT_EQ(p.findProxy("https://music.example/x"), "DIRECT; PROXY 127.0.0.1:8080");
  // Loopback targets skip the proxy even when one is known.
  EXPECT_EQ(p.findProxy("http://127.0.0.1:5/x"), "DIRECT");
  EXPECT_EQ(p.describe(), "direct+pac:127.0.0.1:8080");
}

TEST_F(SystemProxyTest, PacFailuresGiveDirect) {
  TestServer pac;
  pac.route("GET", "/missing.pac", Reply::status_only(404));
  // The body is a rule that would give a proxy if it arrived, so only the delay of 1.5 s can make
  // this case end without one.
  pac.route("GET", "/slow.pac",
            Reply::text(200, "PROXY 127.0.0.1:1").with_delay(std::chrono::milliseconds(1500)));
  // 600000 bytes of padding exceed the 256 KiB that are read (262144 bytes), so the rule behind
  // them is never seen.
  std::string big(600000, ' ');
  big += "PROXY 127.0.0.1:9";  // past the read limit
  pac.route("GET", "/big.pac", Reply::text(200, big).in_chunks(65536));
  // The last address is not on loopback, and such a file must give no proxy either.
  for (const std::string& url : {pac.url("/missing.pac"), pac.url("/slow.pac"), pac.url("/big.pac"),
                                 std::string("http://wpad.corp.example/wpad.dat")}) {
    EXPECT_FALSE(kit::block_on(SystemProxy::fetchPac(url)).hasProxy()) << url;
  }
}

TEST_F(SystemProxyTest, BigPacIsReadUpToTheLimitAndOnlyFromA200) {
  // The rule sits in the first chunk; the rest is padding past 256 KiB.
  const std::string big = "PROXY 127.0.0.1:3128\n" + std::string(600000, ' ');
  TestServer pac;
  pac.route("GET", "/ok.pac", Reply::text(200, big).in_chunks(65536));
  // The same body under an error status must give nothing, which shows that the status is checked
  // and not just the text.
  pac.route("GET", "/error.pac", Reply::text(404, big).in_chunks(65536));
  pac.route("GET", "/broken.pac", Reply::text(500, big));
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"/ok.pac", "127.0.0.1:3128"}, {"/error.pac", std::nullopt}, {"/broken.pac", std::nullopt}};
  for (const auto& [path, want] : cases) {
    const auto s = kit::block_on(SystemProxy::fetchPac(pac.url(path)));
    EXPECT_EQ(s.httpProxy, want) << path;
    EXPECT_EQ(s.fromPac, want.has_value()) << path;
  }
}

TEST_F(SystemProxyTest, ConcurrentRefreshesShareOneDetection) {
  SystemProxy p(gnome({{"org.gnome.system.proxy mode", "'none'"}}));
  kit::block_on([](SystemProxy& p) -> kit::Task<void> {
    // All three tasks exist before the first is awaited. Even the two forced ones must join the
    // detection already under way.
    auto a = p.refresh(true);
    auto b = p.refresh(true);
    auto c = p.refresh(false);
    co_await std::move(a);
    co_await std::move(b);
    co_await std::move(c);
  }(p));
  // One detection means one round of gsettings processes, however many callers ask together.
  EXPECT_EQ(p.detections(), 1);
  // Within 3 s of the last detection a plain refresh does nothing.
  kit::block_on([](SystemProxy& p) -> kit::Task<void> { co_await p.refresh(false); }(p));
  EXPECT_EQ(p.detections(), 1);
}

TEST_F(SystemProxyTest, InstalledRuleRoutesEveryConnection) {
  auto o = gnome({});
  o.environment = [] {
    return ProxySettings{.httpProxy = "127.0.0.1:9", .httpsProxy = "127.0.0.1:9"};
  };
  {
    // The inner block ends the life of `p`, so the check after it sees the routes without the
    // installed rule.
    SystemProxy p(o);
    // install() runs before any detection, and the route below still has the detected proxy: the
    // rule looks at the settings when it is asked.
    p.install();
    detect(p);
    // A proxy from the environment comes before DIRECT, the reverse of the order used for a PAC
    // file.
    EXPECT_EQ(kit::net::find_proxy("http://music.example/"), "PROXY 127.0.0.1:9; DIRECT");
    EXPECT_EQ(kit::net::find_proxy("http://127.0.0.1:1/"), "DIRECT");
  }
  EXPECT_EQ(kit::net::find_proxy("http://music.example/"),
            "DIRECT");  // uninstalled with the object
}

}  // namespace
}  // namespace zevo::ui
