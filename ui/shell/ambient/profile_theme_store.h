#pragma once
// The profile theme kept and published: "profile_theme_v1" read into
// appProfileTheme(), its JSON form with the published accent, and its
// PUT /api/me/theme. Main thread only.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>

#include "toolkit/async/listenable.h"
#include "toolkit/async/task.h"
#include "ui/shell/ambient/profile_theme.h"

namespace zevo::ui {

class ApiClient;
class SettingsStore;

kit::Task<void> restoreProfileTheme(SettingsStore& settings);
nlohmann::json currentProfileThemeJson();
// The accent a published theme carries: for the setting "system" the
// system's accent, else the theme's own, else violet; otherwise the named
// accent (or colour text) of the setting.
std::uint32_t publishedAccent();
kit::Task<void> putProfileTheme(ApiClient& api, nlohmann::json theme);
// Publishes `theme` on `current` at once, then stores it as
// "profile_theme_v1" (a failed write is ignored) and runs `stored`.
void publishProfileTheme(kit::ValueNotifier<ProfileTheme>& current, SettingsStore& store,
                         const ProfileTheme& theme, std::function<void()> stored = {});

}  // namespace zevo::ui
