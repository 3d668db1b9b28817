#pragma once
// The social subsystem in the program: the notification poll behind the
// notification set-up and the realtime client. Installed once at start,
// before the root view is built; nothing here sends a request before the
// notification set-up polls. Main thread only.

namespace zevo::ui {

void installSocialModules();

}  // namespace zevo::ui
