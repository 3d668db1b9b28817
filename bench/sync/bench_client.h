#pragma once
// The sync benches' client: an ApiClient on the fake service's address,
// with the status monitor and the direct proxy it reports to, its answer
// cache in `etagDirectory` and its token in memory.

#include <filesystem>
#include <memory>
#include <string>

#include "ui/service/api_client.h"
#include "ui/service/tests/service_fixture.h"

namespace zevo::ui::bench {

struct BenchClient {
  BenchClient(const std::string& baseUrl, const std::filesystem::path& etagDirectory)
      : api(options(baseUrl, etagDirectory, monitor, proxy)) {}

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
  ApiClient api;  // last: it reports to the two above
};

}  // namespace zevo::ui::bench
