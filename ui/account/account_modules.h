#pragma once
// The account screens in the program: the service error texts, the
// sign-in page in the root view's sign-in slot and the account tab's page
// (each built when first shown).
// Installed once at start, before the root view is built. Main thread only.

namespace zevo::ui {

void installAccountModules();

}  // namespace zevo::ui
