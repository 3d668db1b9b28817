#pragma once
// A SyncService over the real core (libzevo_core.so of this build, opened
// through the real binding, its library in a private folder), the core's
// settings store, and an ApiClient on the fake service's user data. Each
// test starts from emptied local user data. Main thread only.

#include <gtest/gtest.h>

#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"
#include "ui/base/app_revisions.h"
#include "ui/base/native/core_api.h"
#include "ui/base/native/native_core.h"
#include "ui/base/settings_store.h"
#include "ui/service/sync/sync_service.h"
#include "ui/service/tests/service_fixture.h"

namespace zevo::ui::testing {

class SyncTest : public ServiceTest {
 protected:
  static void SetUpTestSuite() {
    static zevo::test::TempDir* home = nullptr;
    if (home) return;
    home = new zevo::test::TempDir();
    for (const char* var : {"HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
      setenv(var, home->path().c_str(), 1);
    setenv("ZEVO_CORE_PATH", (std::string(ZEVO_BIN_DIR) + "/libzevo_core.so").c_str(), 1);
    kit::block_on(native::NativeCore::instance().init());
    std::filesystem::create_directories(home->path() / "support");
    kit::block_on(native::initLibrary((home->path() / "support").string()));
  }

  SyncTest() {
    data_.add_user("tok-7", 7, "seven");
    data_.add_user("tok-9", 9, "nine");
    sync_ = std::make_unique<SyncService>(*client_, settings(), nativeSyncCore());
    sync_->log = [this](const std::string& line) { log_.push_back(line); };
    client_->sessionChangedHook = [this](long long id) { return sync_->onSessionChanged(id); };
    client_->loggedOutHook = [this](SignOutCause cause) { return sync_->onLoggedOut(cause); };
    run(sync_->resetLocalUserData());
    run(settings().set("sync_device_id", "dev0000001"));
  }
  ~SyncTest() override {
    sync_.reset();
    settle();
  }

  static SettingsStore& settings() { return nativeSettings(); }
  std::string key(const std::string& k) { return run(settings().get(k)).value_or(""); }
  void setKey(const std::string& k, const std::string& v) { run(settings().set(k, v)); }

  void signIn(const std::string& token, long long id) {
    run(client_->setSession(token, Json{{"id", id}}));
    settle();
  }
  // Adopts the user without a session change (a restored session).
  void restoreAs(const std::string& token, long long id) {
    auto hook = std::move(client_->sessionChangedHook);
    signIn(token, id);
    client_->sessionChangedHook = std::move(hook);
    setKey("sync_owner_account_id_v1", std::to_string(id));
  }
  void pass() { run(sync_->syncNow()); }
  // A user of its own for each case: a fresh store on the service and
  // here, adopted as a restored session (user_).
  void freshUser() {
    const long long id = nextUser_++;
    data_.add_user("tok-" + std::to_string(id), id);
    run(sync_->resetLocalUserData());
    restoreAs("tok-" + std::to_string(id), id);
    user_ = id;
  }

  // A favourite in the core; its line as the core exports it.
  static native::TrackInput track(const std::string& id) {
    native::TrackInput t;
    t.source = "youtube";
    t.id = id;
    t.title = "Title " + id;
    t.artist = "Artist";
    return t;
  }
  void addFavourite(const std::string& id) { (void)run(native::toggleFavorite(track(id))); }
  std::string exportDoc(const std::string& kind) { return run(native::syncExport(kind)); }
  void importDoc(const std::string& kind, const std::string& text) {
    run(native::syncImport(kind, text));
  }
  std::vector<std::string> puts() {
    std::vector<std::string> out;
    for (auto& r : fake_.requests())
      if (r.method == "PUT") out.push_back(r.path);
    return out;
  }

  zevo::test::FakeUserData data_{fake_};
  std::unique_ptr<SyncService> sync_;
  std::vector<std::string> log_;
  long long nextUser_ = 100;
  long long user_ = 0;
};

}  // namespace zevo::ui::testing
