#pragma once
// "Тема профиля с устройства": the account's signed-in devices, each with
// the colour of the theme it publishes, the one whose theme other people
// see on the profile marked; a tap on another device saves it as the
// source (PUT /api/me/profile-theme-source), a pencil renames a device.
// The interface tab shows it embedded in its "Профиль" section. Main
// thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "toolkit/ui/widgets/view.h"
#include "ui/account/device_sessions.h"
#include "ui/shell/ambient/profile_theme.h"

namespace zevo::ui {

class ApiClient;

// What the current device's dot shows besides its session's own theme.
struct LocalThemeColors {
  ProfileTheme theme;      // the app's profile theme
  std::string accentName;  // the accent setting ("system" for the desktop's)
  std::optional<std::uint32_t> dynamicAccent;
};

// The colour of a device's dot (none: no dot). From the session's "theme":
// its colour in the colour mode, else its accent, else its colour. For the
// current session the live local theme wins: its colour in the colour
// mode, else the named accent, else the desktop's accent, else the theme's
// own accent, else what the session said.
std::optional<std::uint32_t> deviceThemeColor(const DeviceSession& session,
                                              const LocalThemeColors& local);

// "theme_session_id" at the top of a GET /api/me answer, else inside its
// "user"; none when both are null or absent.
std::optional<long long> themeSessionIdOf(const Json& me);

struct ProfileThemeSourceDeps {
  ApiClient* api = nullptr;  // the program's when null
  // Loads when opened and on a change of user; off under the test binding.
  bool loadOnOpen = true;
};

kit::ViewPtr profileThemeSourceSheet(ProfileThemeSourceDeps deps = {});

}  // namespace zevo::ui
