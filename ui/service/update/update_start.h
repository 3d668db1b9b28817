#pragma once
// The notification set-up's start of the self-updater: checks 8 s after
// start and every 30 min, the update-ready notification on a background
// update. Main thread only.

#include <string>

namespace zevo::ui {

void startSelfUpdater();

// One desktop notification through the session's notification service;
// an empty body shows none; failures are ignored.
void showDesktopNotification(const std::string& title, const std::string& body, int id,
                             const std::string& payload);

}  // namespace zevo::ui
