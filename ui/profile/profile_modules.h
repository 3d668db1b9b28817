#pragma once
// The profile module's wiring in the program: the profile service over the
// app's service client, settings and native core; the profile pages in
// the shell's slots (sidebar "Профиль", another user by handle, the pushed
// page); the account page's editor; the per-user caches' reset. Pages are
// made only when opened. Main thread only.

namespace zevo::ui {

void installProfileModules();

}  // namespace zevo::ui
