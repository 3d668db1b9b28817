#include "ui/service/service_context.h"

#include "toolkit/plugins/app_dirs.h"
#include "ui/service/service_log.h"

namespace zevo::ui {
namespace {

bool& harness_flag() {
  static bool flag = false;
  return flag;
}

ArtworkUpgrade& artwork_upgrade() {
  static ArtworkUpgrade fn;
  return fn;
}

std::filesystem::path cache_root() {
  try {
    return kit::AppDirs::cache();
  } catch (...) {
    return {};
  }
}

}  // namespace

void setArtworkUpgrade(ArtworkUpgrade upgrade) {
  artwork_upgrade() = std::move(upgrade);
}

void setUnderTestHarness(bool under) {
  harness_flag() = under;
}
bool underTestHarness() {
  return harness_flag();
}

SystemProxy& systemProxy() {
  static SystemProxy proxy;
  return proxy;
}

ServiceStatusMonitor& serviceStatusMonitor() {
  static ServiceStatusMonitor monitor(
      ServiceStatusMonitor::Options{.under_test_harness = underTestHarness()});
  return monitor;
}

ApiClient& apiClient() {
  static ApiClient* client = [] {
    ApiClient::Options o;
    o.config = ServiceConfig::fromEnvironment();
    if (!o.config.configured()) serviceLog("[Api] " + o.config.describe());
    o.etagDirectory = cache_root() / "zevo_json_cache";
    try {
      o.sessionFallbackFile = kit::AppDirs::support() / kSessionFallbackName;
    } catch (...) {
    }
    o.secrets = std::make_shared<KeyringSecretStore>();
    o.status = &serviceStatusMonitor();
    o.proxy = &systemProxy();
    auto* c = new ApiClient(std::move(o));  // lives for the process
    serviceStatusMonitor().setFetch([c] { return c->fetchAppStatus(); });
    return c;
  }();
  return *client;
}

CoverCache& coverCache() {
  static CoverCache cache([] {
    CoverCache::Options o;
    o.directory = cache_root() / "covers";
    o.serviceBaseUrl = apiClient().config().base_url;
    o.upgrade = [](const std::string& url, int size) {
      return artwork_upgrade() ? artwork_upgrade()(url, size) : url;
    };
    try {
      o.fileRoots = {kit::AppDirs::data(), kit::AppDirs::cache()};
    } catch (...) {
    }
    o.pruneAtOnce = underTestHarness();
    return o;
  }());
  return cache;
}

kit::Task<void> initHttpOverrides() {
  systemProxy().install();
  co_await systemProxy().refresh(true);
}

}  // namespace zevo::ui
