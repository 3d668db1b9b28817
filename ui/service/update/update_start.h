#pragma once
// The notification set-up's start of the self-updater: checks 8 s after
// start and every 30 min, the update-ready notification on a background
// update. Main thread only.

#include <string>

namespace zevo::ui {

class SelfUpdater;

void startSelfUpdater();
// The update-ready hook: the notification set-up's update-ready desktop
// notification (NotificationCenter::installed()).
void wireUpdateReady(SelfUpdater& updater);

// One desktop notification through the session's notification service;
// an empty body shows none; failures are ignored.
void showDesktopNotification(const std::string& title, const std::string& body, int id,
                             const std::string& payload);

}  // namespace zevo::ui
