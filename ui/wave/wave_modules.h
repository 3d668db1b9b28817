#pragma once
// The program's My Wave: the process-wide WaveService over the native core
// and the service client, its start-up step (the wave preferences, then the
// wave state once the first frame is drawn), the realtime "wave_state"
// hooks and the sign-out reset. Main thread only.

#include <functional>

#include "ui/wave/wave_service.h"

namespace zevo::ui {

// The native calls of My Wave answered by libzevo_core.so.
WaveCore nativeWaveCore();

// Runs `fn` once after the next frame has been drawn (empty: at once).
using WaveAfterFrame = std::function<void(std::function<void()>)>;

// Configures waveService() and fills the start-up, realtime and reset hooks.
// No wave request runs before `afterFrame` lets it.
void installWaveModules(WaveAfterFrame afterFrame);

}  // namespace zevo::ui
