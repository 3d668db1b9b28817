// Web links of a service at host:port: a link carrying that port is a
// deep link, as is one without a port; any other port is another server.
#include <glib.h>
#include <gtest/gtest.h>

#include "ui/base/deep_link.h"

namespace zevo::ui {
namespace {

TEST(ParseShareLink, AServiceAtAPortSharesLinksThatCarryIt) {
  struct Case {
    const char* link;
    int servicePort;
    bool deep;
  } cases[] = {
      {"http://127.0.0.1:8080/p/c0de", 8080, true},
      {"HTTPS://Zevo.Example:8443/u/bob", 8443, true},
      {"https://zevo.example:443/u/bob", 8443, true},
      {"https://zevo.example/u/bob", 8443, true},
      {"http://127.0.0.1:9090/p/c0de", 8080, false},
      {"http://127.0.0.1:8080/p/c0de", -1, false},
      {"https://other.example:8443/u/bob", 8443, false},
  };
  for (const Case& c : cases) {
    const std::string host =
        std::string(c.link).find("127.0.0.1") != std::string::npos ? "127.0.0.1" : "zevo.example";
    EXPECT_EQ(parseShareLink(c.link, host, c.servicePort).has_value(), c.deep)
        << c.link << " for port " << c.servicePort;
  }
}

TEST(ParseShareLink, TheServicePortComesFromTheServiceAddress) {
  g_setenv("ZEVO_SERVICE_URL", "http://127.0.0.1:8080/", TRUE);
  EXPECT_EQ(serviceWebPort(), 8080);
  const auto link = parseShareLink("http://127.0.0.1:8080/p/c0de");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->kind, WinDeepLinkKind::playlist);
  EXPECT_EQ(link->id, "c0de");
  g_setenv("ZEVO_SERVICE_URL", "https://zevo.example/api", TRUE);
  EXPECT_EQ(serviceWebPort(), -1);
  EXPECT_FALSE(parseShareLink("https://zevo.example:8080/p/c0de"));
  g_unsetenv("ZEVO_SERVICE_URL");
}

}  // namespace
}  // namespace zevo::ui
