#pragma once
// The process-wide service client and its parts, created at first use from
// the environment (ZEVO_SERVICE_URL) and the XDG folders. Main thread only.
//
//   initHttpOverrides();                  // before the first connection
//   co_await apiClient().restore();       // the start-up's "account" phase

#include <functional>
#include <string>

#include "toolkit/async/task.h"
#include "ui/service/api_client.h"
#include "ui/service/cover_cache.h"
#include "ui/service/service_status.h"
#include "ui/service/system_proxy.h"

namespace zevo::ui {

SystemProxy& systemProxy();
// What the status banner and the maintenance dialog read and listen to
// (a kit::ChangeNotifier). Without a service address it stays at the
// initial status (nothing shown) and never polls.
ServiceStatusMonitor& serviceStatusMonitor();
// Whether ZEVO_SERVICE_URL names a usable service address; without one the
// app runs signed out and features that need the service say so.
bool serviceConfigured();
ApiClient& apiClient();
CoverCache& coverCache();

// Installs the proxy rule for every UI connection and waits for a forced
// detection.
kit::Task<void> initHttpOverrides();

// The catalogue's artwork-variant rule (`upgradeArtworkUrl`) for the cover
// cache; until one is installed covers are fetched at the URL given.
using ArtworkUpgrade = std::function<std::string(const std::string& url, int size)>;
void setArtworkUpgrade(ArtworkUpgrade upgrade);

// Set by the start-up before the service parts are first used: under the
// UI's test harness no timer or background work starts.
void setUnderTestHarness(bool under);
bool underTestHarness();

}  // namespace zevo::ui
