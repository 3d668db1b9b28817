#pragma once
// The hooks the sync layer's realtime messages reach for, filled by the rooms
// that own them (My Wave, profiles); the process-wide service itself is
// syncService() (sync_service.h). Main thread only.

#include <functional>
#include <nlohmann/json.hpp>

#include "toolkit/async/task.h"

namespace zevo::ui {

// Later owners fill these; until then the messages meant for them change
// nothing.
std::function<void(const nlohmann::json&)>& applyWaveStateHook();
std::function<kit::Task<void>()>& fetchWaveStateHook();
std::function<void()>& clearProfileCacheHook();

}  // namespace zevo::ui
