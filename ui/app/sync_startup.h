#pragma once
// The sync layer's part of start-up: the StartupHooks it fills
// (wireSyncHooks, initialSync, startRealtime, restoreProfileTheme), the
// window's resume, the realtime client's hooks, and the triggers that ask
// for passes. Main thread only.

#include <functional>
#include <nlohmann/json.hpp>

#include "toolkit/async/listenable.h"
#include "toolkit/async/task.h"

namespace zevo::ui {

class ApiClient;
class RealtimeClient;
class SyncService;

// Runs `fn` once after the next frame has been drawn.
using AfterFrame = std::function<void(std::function<void()>)>;

// Fills startupHooks() and the resume hook with the process-wide sync
// service and realtime client. The network starts only after the first
// frame (`afterFrame`; empty: at once).
void installSyncModules(AfterFrame afterFrame);

// Points the API client's session hooks (through runSerially) and the
// follows and quick-search change hooks at the service.
void wireSyncHooks(ApiClient& api, SyncService& sync);
// The realtime client's hooks over the sync service and the later owners'
// hooks below.
void wireRealtimeHooks(RealtimeClient& rt, SyncService& sync);

// Start-up wiring of the realtime client and the sync triggers; the
// network part (the socket, the start-up flush, the first pass, the 600 s
// period) runs through `afterFrame`.
void startRealtimeAndSync(ApiClient& api, SyncService& sync, RealtimeClient& rt,
                          const AfterFrame& afterFrame);

}  // namespace zevo::ui
