#pragma once
// The light snow over the whole shell while the new-year switch is on. It
// steps on the shared animation clock only while it can be seen: no test
// binding, snow enabled, the application resumed (or merely inactive under
// the "never" pause policy) and animationsAllowed for the window; otherwise
// it leaves the clock and costs no frames. A paused clock ticks nobody, so
// the overlay stays subscribed through a pause. It takes no
// pointer input and repaints as its own layer. Main thread only.

#include <memory>
#include <optional>

#include "toolkit/ui/widgets/view.h"
#include "ui/shell/ambient/ambient_env.h"
#include "ui/shell/ambient/snow_field.h"

namespace zevo::ui {

// The step arithmetic of the overlay, apart from the clock: the elapsed time
// of each tick in, the field step (if any) out.
class SnowStepper {
 public:
  static constexpr double kMaxStep = 0.05;          // seconds
  static constexpr double kReducedAccumulate = 0.038;  // about 26 steps a second

  // None on the first tick after a reset, for a zero step, and in the
  // reduced quality until 0.038 s have gathered.
  std::optional<double> tick(double elapsedSeconds, bool reduced);
  void reset();

 private:
  std::optional<double> last_;
  double accumulator_ = 0;
};

class SnowOverlay : public kit::StatefulView {
 public:
  bool darkTheme = true;
  AmbientEnv* env = nullptr;  // ambientEnv() when null
  std::uint64_t seed = 0x5EED5A0Bu;
  std::unique_ptr<kit::StateBase> createState() const override;
};

kit::ViewPtr snowOverlay(bool darkTheme, AmbientEnv* env = nullptr);

}  // namespace zevo::ui
