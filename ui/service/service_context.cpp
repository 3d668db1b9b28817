/*
 * Builds the service parts, each once at first use, and wires them together. apiClient pulls in
 * the proxy and the status monitor, and coverCache takes its base URL from apiClient. The harness
 * flag is copied into the parts as they are built, so it has to be set before that.
 */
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

// Made private before anything goes in, and narrowed when an earlier run
// left it open to others; a folder that cannot be made fails its writes.
std::filesystem::path cache_root() {
  const std::filesystem::path root = kit::AppDirs::cache();
  try {
    kit::AppDirs::ensure_private(root);
  } catch (...) {
  }
  return root;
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

// Reads the environment instead of asking serviceConfigured(): apiClient() calls this while
// building its own static, and entering it again then would be undefined behaviour. The fetch
// reaches the client only when it runs.
ServiceStatusMonitor& serviceStatusMonitor() {
  static ServiceStatusMonitor* monitor = [] {
    auto* m = new ServiceStatusMonitor(  // lives for the process
        ServiceStatusMonitor::Options{.under_test_harness = underTestHarness()});
    // No address, no status request: the monitor then never polls.
    if (ServiceConfig::fromEnvironment().configured())
      m->setFetch([] { return apiClient().fetchAppStatus(); });
    return m;
  }();
  return *monitor;
}

bool serviceConfigured() {
  return apiClient().isConfigured();
}

ApiClient& apiClient() {
  static ApiClient* client = [] {
    ApiClient::Options o;
    o.config = ServiceConfig::fromEnvironment();
    if (!o.config.configured()) serviceLog("[Api] " + o.config.describe());
    o.etagDirectory = cache_root() / "zevo_json_cache";
    // A folder lookup that throws leaves the fallback file at its default, and the client is still
    // built.
    try {
      o.sessionFallbackFile = kit::AppDirs::support() / kSessionFallbackName;
    } catch (...) {
    }
    o.secrets = std::make_shared<KeyringSecretStore>();
    o.status = &serviceStatusMonitor();
    o.proxy = &systemProxy();
    return new ApiClient(std::move(o));  // lives for the process
  }();
  return *client;
}

CoverCache& coverCache() {
  static CoverCache cache([] {
    CoverCache::Options o;
    o.directory = cache_root() / "covers";
    o.serviceBaseUrl = apiClient().config().base_url;
    // The rule is looked up at each call, so one installed after the cache was built still takes
    // effect.
    o.upgrade = [](const std::string& url, int size) {
      return artwork_upgrade() ? artwork_upgrade()(url, size) : url;
    };
    try {
      // Assigned in one go: if either lookup throws, neither root is added.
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
