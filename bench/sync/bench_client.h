#pragma once
// What the sync benches share: the real core opened through the binding
// with its library in a private home, and a client of the fake service
// (an ApiClient with the status monitor and the direct proxy it reports
// to, its token in memory) with the sync service over it.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "toolkit/async/task.h"
#include "ui/base/native/core_api.h"
#include "ui/base/native/native_core.h"
#include "ui/base/settings_store.h"
#include "ui/service/api_client.h"
#include "ui/service/sync/sync_service.h"
#include "ui/service/tests/service_fixture.h"

namespace zevo::ui::bench {

template <class T>
T wait(kit::Task<T> task) {
  return kit::block_on(std::move(task));
}

// The core of this build, its library (and every folder the UI keeps data
// in) under `home`.
inline void openCore(const std::filesystem::path& home) {
  for (const char* var : {"HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
    setenv(var, home.c_str(), 1);
  setenv("ZEVO_CORE_PATH", (std::string(ZEVO_BIN_DIR) + "/libzevo_core.so").c_str(), 1);
  wait(native::NativeCore::instance().init());
  wait(native::initLibrary((home / "data").string()));
}

struct BenchClient {
  BenchClient(const std::string& baseUrl, const std::filesystem::path& etagDirectory)
      : api(options(baseUrl, etagDirectory, monitor, proxy)) {
    sync.log = [](const std::string&) {};
  }

  // Signed in as user `id`, whose data the device's already is.
  void signIn(const std::string& token, long long id) {
    wait(api.setSession(token, nlohmann::json{{"id", id}}));
    wait(nativeSettings().set("sync_owner_account_id_v1", std::to_string(id)));
  }

  static ApiClient::Options options(const std::string& baseUrl,
                                    const std::filesystem::path& etagDirectory,
                                    ServiceStatusMonitor& monitor, SystemProxy& proxy) {
    ApiClient::Options o;
    o.config = ServiceConfig::parse(baseUrl);
    o.etagDirectory = etagDirectory;
    o.secrets = std::make_shared<testing::MemorySecrets>();
    o.status = &monitor;
    o.proxy = &proxy;
    return o;
  }

  ServiceStatusMonitor monitor{ServiceStatusMonitor::Options{.under_test_harness = true}};
  SystemProxy proxy{testing::directProxyOptions()};
  ApiClient api;  // after the two it reports to
  SyncService sync{api, nativeSettings(), nativeSyncCore()};
};

}  // namespace zevo::ui::bench
