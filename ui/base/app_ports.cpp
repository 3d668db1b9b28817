/*
 * Keeps the process-wide registration points in function-local statics, made on first use and
 * returned by reference, so installers and callers in different modules share one object.
 */
#include "ui/base/app_ports.h"

#include <vector>

#include "ui/base/window_controller.h"

namespace zevo::ui {

AppPorts& appPorts() {
  static AppPorts ports;
  return ports;
}

void installNavigator(NavigatorPort* navigator) {
  appPorts().navigator = navigator;
  if (auto* controller = WindowController::installed()) controller->setNavigator(navigator);
}

namespace {
std::vector<std::function<kit::Task<void>()>>& userStateResets() {
  // Allocated once and not deleted, so the list stays valid through static destruction.
  static auto* steps = new std::vector<std::function<kit::Task<void>()>>();
  return *steps;
}
}  // namespace

void addUserStateReset(std::function<kit::Task<void>()> step) {
  if (step) userStateResets().push_back(std::move(step));
}

kit::Task<void> resetUserState() {
  // A copy: a step may add another.
  const auto steps = userStateResets();
  for (const auto& step : steps) {
    // Swallowing the exception lets the loop reach the next step.
    try {
      co_await step();
    } catch (...) {
    }
  }
}

SignOutHook& signOutHook() {
  static auto* hook = new SignOutHook();
  return *hook;
}

StartupHooks& startupHooks() {
  static auto* hooks = new StartupHooks();
  return *hooks;
}

PlayerFactory& playerFactory() {
  static auto* factory = new PlayerFactory();
  return *factory;
}

}  // namespace zevo::ui
