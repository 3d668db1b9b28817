#pragma once
// What the ambient layers read from the rest of the app, gathered so a test
// can hand in its own notifiers and clock. Every pointer must outlive the
// views built with it. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/lifecycle.h"
#include "toolkit/async/listenable.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/scheduler/animation_clock.h"
#include "ui/shell/ambient/profile_theme.h"

namespace zevo::ui {

// The artwork accent colours (0xAARRGGBB) by address.
struct AccentSource {
  std::function<std::optional<std::uint32_t>(const std::string&)> cached;
  // Calls back once with the colour, or none when the artwork cannot be read.
  std::function<void(const std::string&, std::function<void(std::optional<std::uint32_t>)>)>
      request;
};

struct AmbientEnv {
  kit::ValueNotifier<ProfileTheme>* theme = nullptr;
  kit::ValueNotifier<std::optional<std::uint32_t>>* cover = nullptr;
  const kit::ValueNotifier<kit::AnimationQuality>* quality = nullptr;
  const kit::ValueNotifier<kit::AnimPausePolicy>* pausePolicy = nullptr;
  const kit::ValueNotifier<bool>* newYearSnow = nullptr;
  // The window's state as the pause policy sees it.
  const kit::ValueNotifier<bool>* hiddenToTray = nullptr;
  const kit::ValueNotifier<bool>* minimized = nullptr;
  const kit::ValueNotifier<bool>* focused = nullptr;
  kit::Lifecycle* lifecycle = nullptr;
  kit::AnimationClock* clock = nullptr;
  AccentSource* accents = nullptr;
  // Headless runs of whole screens: no images, colours or snow.
  std::function<bool()> testBinding;
};

// The program's own: the process-wide notifiers, window controller, clock
// and artwork accents.
AmbientEnv& ambientEnv();

// The shell's adapter over the shared artwork accents
// (ui/common/theme_colors/shared_artwork_accents.h).
AccentSource& artworkAccentSource();

}  // namespace zevo::ui
