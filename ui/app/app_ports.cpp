/*
 * Hands out process-wide objects made on first use; the two heap-allocated ones are never
 * destroyed.
 */
#include "ui/app/app_ports.h"

namespace zevo::ui {

AppPorts& appPorts() {
  static AppPorts ports;
  return ports;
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
