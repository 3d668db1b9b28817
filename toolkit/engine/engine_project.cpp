/*
 * Reads two switches through one lookup, the injected function or else std::getenv, and changes
 * settings one way only: "1" leaves whatever the project already holds, without turning anything
 * on.
 */
#include "toolkit/engine/engine_project.h"

#include <cstdlib>
#include <cstring>

namespace zevo::kit {

void EngineProject::apply_environment_switches(
    const std::function<const char*(const char*)>& getenv) {
  auto read = [&](const char* name) -> const char* {
    return getenv ? getenv(name) : std::getenv(name);
  };
  auto is_one = [&](const char* name) {
    const char* v = read(name);
    return v && std::strcmp(v, "1") == 0;
  };
  if (!is_one("ZEVO_ENABLE_IMPELLER")) set_enable_impeller(false);
  if (!is_one("ZEVO_MERGE_UI_THREAD")) set_ui_thread_policy(UiThreadPolicy::kRunOnSeparateThread);
}

}  // namespace zevo::kit
