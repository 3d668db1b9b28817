// A background update that is ready reaches the desktop notification
// service of a private session bus through the notification set-up.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/dbus_session.h"
#include "tests/support/fake_notifications.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "toolkit/plugins/desktop_notifier.h"
#include "ui/base/notification_center.h"
#include "ui/service/tests/service_fixture.h"
#include "ui/service/update/self_updater.h"
#include "ui/service/update/update_start.h"

namespace zevo::ui::testing {
namespace {

namespace fs = std::filesystem;

TEST(UpdateNotification, AReadyBackgroundUpdateIsAnnouncedOnTheSessionBus) {
  // GSettings in memory: the dconf module would hold a session bus
  // connection of its own, and GLib ends the process when that bus closes.
  zevo::test::EnvGuard settings("GSETTINGS_BACKEND", "memory");
  // Locals are destroyed in reverse order, so the bus outlives the fake desktop and the notifier
  // declared after it.
  zevo::test::DbusSession bus;
  zevo::test::FakeNotifications desktop(bus.address());
  desktop.set_caps({});

  kit::DesktopNotifier notifier("Zevo Music");
  NotificationCenter::Deps deps;
  // The lambda holds notifier by reference, so notifier has to be declared before the centre that
  // calls it.
  deps.showNotification = [&](const kit::DesktopNotification& n) { notifier.show(n); };
  NotificationCenter centre(deps);
  // The installed centre is a local object reached through a pointer; the last line of the test
  // uninstalls it before it goes out of scope.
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
  // The hook has to be set before update() runs, since it is what passes the ready update on to
  // the installed centre.
  wireUpdateReady(updater);

  const std::string bytes = "#!/bin/sh\nexit 0\n";
  data.package("z.AppImage", bytes);
  // The same bytes are written to a scratch file to get their hash. The temporary stream closes at
  // the end of this statement, so the file is complete when it is hashed below.
  std::ofstream(dir.path() / "scratch") << bytes;
  UpdateInfo u;
  u.versionCode = 2124;
  u.versionName = "1.2.4";
  u.url = fake.url("/packages/z.AppImage");
  u.sha256 = sha256OfFile(dir.path() / "scratch");
  u.kind = UpdateArtifactKind::linuxAppImage;
  EXPECT_TRUE(kit::block_on(updater.update(u, true)));
  EXPECT_EQ(updater.stage(), UpdateStage::readyToRestart);
  // The notification travels over the bus, so the main loop is pumped until it arrives. ASSERT
  // stops the test on a timeout, before shown()[0] would read an empty list.
  ASSERT_TRUE(zevo::test::pump_until([&] { return !desktop.shown().empty(); }));
  const std::string summary = desktop.shown()[0].summary;
  EXPECT_NE(summary.find("1.2.4"), std::string::npos) << summary;
  NotificationCenter::install(nullptr);
}

}  // namespace
}  // namespace zevo::ui::testing
