// A background update that is ready reaches the desktop notification
// service of a private session bus through the notification set-up.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include "tests/support/dbus_session.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "toolkit/plugins/desktop_notifier.h"
#include "toolkit/plugins/tests/fake_service.h"
#include "ui/app/notification_center.h"
#include "ui/service/tests/service_fixture.h"
#include "ui/service/update/self_updater.h"
#include "ui/service/update/update_start.h"

namespace zevo::ui::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kXml = R"(<node><interface name="org.freedesktop.Notifications">
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="Notify"><arg type="s"/><arg type="u"/><arg type="s"/><arg type="s"/><arg type="s"/>
    <arg type="as"/><arg type="a{sv}"/><arg type="i"/><arg type="u" direction="out"/></method>
  <method name="CloseNotification"><arg type="u"/></method>
  <method name="GetServerInformation"><arg type="s" direction="out"/><arg type="s" direction="out"/>
    <arg type="s" direction="out"/><arg type="s" direction="out"/></method>
  <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
</interface></node>)";

TEST(UpdateNotification, AReadyBackgroundUpdateIsAnnouncedOnTheSessionBus) {
  // GSettings in memory: the dconf module would hold a session bus
  // connection of its own, and GLib ends the process when that bus closes.
  zevo::test::EnvGuard settings("GSETTINGS_BACKEND", "memory");
  zevo::test::DbusSession bus;
  std::mutex mutex;
  std::vector<std::string> summaries;
  kit::test::FakeService server(bus.address(), "org.freedesktop.Notifications",
                                "/org/freedesktop/Notifications", kXml,
                                [&](const std::string& method, GVariant* params) -> GVariant* {
                                  if (method == "GetCapabilities")
                                    return g_variant_new("(as)", nullptr);
                                  if (method == "GetServerInformation")
                                    return g_variant_new("(ssss)", "fake", "zevo", "1", "1.2");
                                  if (method == "Notify") {
                                    const gchar* summary = nullptr;
                                    g_variant_get_child(params, 3, "&s", &summary);
                                    std::lock_guard lock(mutex);
                                    summaries.push_back(summary ? summary : "");
                                    return g_variant_new("(u)", 1u);
                                  }
                                  return g_variant_new("()");
                                });

  kit::DesktopNotifier notifier("Zevo Music");
  NotificationCenter::Deps deps;
  deps.showNotification = [&](const kit::DesktopNotification& n) { notifier.show(n); };
  NotificationCenter centre(deps);
  NotificationCenter::install(&centre);

  zevo::test::TempDir dir;
  zevo::test::FakeService fake;
  zevo::test::FakeUserData data(fake);
  ServiceStatusMonitor monitor{ServiceStatusMonitor::Options{.under_test_harness = true}};
  SystemProxy proxy{directProxyOptions()};
  ApiClient::Options o;
  o.config = ServiceConfig::parse(fake.base_url());
  o.etagDirectory = dir.path() / "etag";
  o.secrets = std::make_shared<MemorySecrets>();
  o.status = &monitor;
  o.proxy = &proxy;
  ApiClient api(std::move(o));

  SelfUpdater::Deps d;
  d.api = &api;
  d.directory = dir.path() / "ota_update";
  d.selfExe = (dir.path() / "zevo_music").string();
  d.translate = [](const std::string& s) { return s; };
  SelfUpdater updater(d);
  wireUpdateReady(updater);

  const std::string bytes = "#!/bin/sh\nexit 0\n";
  data.package("z.AppImage", bytes);
  std::ofstream(dir.path() / "scratch") << bytes;
  UpdateInfo u;
  u.versionCode = 2124;
  u.versionName = "1.2.4";
  u.url = fake.url("/packages/z.AppImage");
  u.sha256 = sha256OfFile(dir.path() / "scratch");
  u.kind = UpdateArtifactKind::linuxAppImage;
  EXPECT_TRUE(kit::block_on(updater.update(u, true)));
  EXPECT_EQ(updater.stage(), UpdateStage::readyToRestart);
  ASSERT_TRUE(zevo::test::pump_until([&] {
    std::lock_guard lock(mutex);
    return !summaries.empty();
  }));
  std::lock_guard lock(mutex);
  EXPECT_NE(summaries[0].find("1.2.4"), std::string::npos) << summaries[0];
  NotificationCenter::install(nullptr);
}

}  // namespace
}  // namespace zevo::ui::testing
