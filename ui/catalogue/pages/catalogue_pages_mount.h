#pragma once
// Puts the search page, the artist page and the album page into the main
// shell's page slots. Called once at start-up before the root view is
// built; each page is made only when its tab is shown.

namespace zevo::ui {

struct ShellSlots;
void installCataloguePages(ShellSlots& slots);

}  // namespace zevo::ui
