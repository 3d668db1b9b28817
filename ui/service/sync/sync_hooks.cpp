/*
 * Holds the process-wide sync service and hooks, each created on first call and never deleted, so
 * no destructor runs on them at exit. Hooks are returned by reference, so an assignment reaches
 * later callers; they start empty, and calling an empty std::function throws.
 */
#include "ui/service/sync/sync_hooks.h"

#include "ui/base/native/core_api.h"
#include "ui/base/settings_store.h"
#include "ui/service/service_context.h"
#include "ui/service/sync/sync_service.h"

namespace zevo::ui {

using Json = nlohmann::json;

std::function<void(const Json&)>& applyWaveStateHook() {
  static auto* hook = new std::function<void(const Json&)>();
  return *hook;
}
std::function<kit::Task<void>()>& fetchWaveStateHook() {
  static auto* hook = new std::function<kit::Task<void>()>();
  return *hook;
}
std::function<void()>& clearProfileCacheHook() {
  static auto* hook = new std::function<void()>();
  return *hook;
}

SyncService& syncService() {
  static auto* service = new SyncService(apiClient(), nativeSettings(), nativeSyncCore());
  return *service;
}

void scheduleSync(kit::Duration delay, bool markDirty) {
  syncService().scheduleSync(delay, markDirty);
}

}  // namespace zevo::ui
