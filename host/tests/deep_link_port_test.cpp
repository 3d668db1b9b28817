// Arguments that are links of a service at host:port are deep links.
#include <glib.h>
#include <gtest/gtest.h>

#include "host/deep_links.h"

namespace zevo::host {
namespace {

// Checks how is_deep_link() matches ports: a port written in the link must equal the service's, so
// 80800 is not taken for 8080, while a link without one passes even for 8443. Then
// service_web_port() is read from ZEVO_SERVICE_URL, where a URL without a port gives -1.
TEST(DeepLinks, LinksOfAServiceAtAPort) {
  struct Case {
    const char* arg;
    int port;
    bool want;
  } cases[] = {
      {"http://127.0.0.1:8080/p/c0de", 8080, true}, {"HTTPS://ZEVO.EXAMPLE:8443/u/x", 8443, true},
      {"https://zevo.example/u/x", 8443, true},     {"http://127.0.0.1:9090/p/c0de", 8080, false},
      {"http://127.0.0.1:8080/p/c0de", -1, false},  {"http://127.0.0.1:80800/p/c0de", 8080, false},
  };
  for (const auto& c : cases) {
    const std::string host =
        std::string(c.arg).find("127.0.0.1") != std::string::npos ? "127.0.0.1" : "zevo.example";
    EXPECT_EQ(is_deep_link(c.arg, host, c.port), c.want) << c.arg << " for port " << c.port;
  }
  g_setenv("ZEVO_SERVICE_URL", "http://127.0.0.1:8080/", TRUE);
  EXPECT_EQ(service_web_port(), 8080);
  g_setenv("ZEVO_SERVICE_URL", "https://zevo.example/api", TRUE);
  EXPECT_EQ(service_web_port(), -1);
  // Tests that run later in this process would otherwise see the variable.
  g_unsetenv("ZEVO_SERVICE_URL");
}

}  // namespace
}  // namespace zevo::host
