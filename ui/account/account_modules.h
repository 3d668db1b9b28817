#pragma once
// The account screens in the program: the service error texts and the
// sign-in page in the root view's sign-in slot (built when first shown).
// Installed once at start, before the root view is built. Main thread only.

namespace zevo::ui {

void installAccountModules();

}  // namespace zevo::ui
