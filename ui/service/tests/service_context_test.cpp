// The process-wide service parts, made from the environment at first use.
#include "ui/service/service_context.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/fake_service.h"
#include "tests/support/temp_dir.h"
#include "toolkit/net/proxy_routes.h"

namespace zevo::ui {
namespace {

TEST(ServiceContext, BuiltFromTheEnvironmentAndWiredTogether) {
  zevo::test::TempDir tmp;
  zevo::test::FakeService fake;
  fake.resource("/api/app/status", zevo::test::FakeService::maintenance_body(true, " Работы "));
  zevo::test::EnvGuard url("ZEVO_SERVICE_URL", fake.base_url());
  zevo::test::EnvGuard cache("XDG_CACHE_HOME", (tmp / "cache").string());
  zevo::test::EnvGuard data("XDG_DATA_HOME", (tmp / "data").string());
  zevo::test::EnvGuard proxy("HTTP_PROXY", "http://127.0.0.1:9");
  setUnderTestHarness(true);

  kit::block_on(initHttpOverrides());
  EXPECT_EQ(kit::net::find_proxy("http://music.example/"), "PROXY 127.0.0.1:9; DIRECT");
  EXPECT_EQ(kit::net::find_proxy(fake.url("/api/me")), "DIRECT");

  ASSERT_TRUE(apiClient().isConfigured());
  EXPECT_EQ(apiClient().statusMonitor(), &serviceStatusMonitor());
  EXPECT_FALSE(kit::block_on(serviceStatusMonitor().check()));
  EXPECT_TRUE(serviceStatusMonitor().status().maintenance);
  EXPECT_EQ(serviceStatusMonitor().status().message, "Работы");
  serviceStatusMonitor().start();  // under the harness: no timers
  EXPECT_FALSE(serviceStatusMonitor().started());

  fake.cover("c.jpg", "IMG");
  setArtworkUpgrade([](const std::string& u, int) { return u + "?v=2"; });
  EXPECT_EQ(kit::block_on(coverCache().loadBytes("/covers/c.jpg", 300)), "IMG");
  EXPECT_TRUE(std::filesystem::is_directory(tmp / "cache" / "com.quorvan.zevo_music" / "covers"));
  int upgraded = 0;
  for (auto& r : fake.requests())
    if (r.target == "/covers/c.jpg?v=2") ++upgraded;
  EXPECT_EQ(upgraded, 1);
}

}  // namespace
}  // namespace zevo::ui
