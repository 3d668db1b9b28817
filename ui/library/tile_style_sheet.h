#pragma once
// The favourites tile's look, "Оформление плитки": a bottom sheet at most
// 540 wide with a preview, "Загрузить из галереи" (a cover picture),
// "Сбросить оформление" while the look is not the default one, the eight
// icons, the twelve colour presets and a colour of the user's own (through
// the app's colour picker, which the eyedropper also opens). Every choice
// is stored in the tile layout at once (and synced from there) and raises
// the favourites, library and profile revisions, so every favourites tile
// redraws. Main thread only.

#include <string>
#include <string_view>

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

class TilesLayout;

// A preset's label ("По теме", "Фиолет", …), untranslated; "" for others.
std::string tilePresetLabel(std::string_view key);
// No cover, the "favorite" icon and the "accent" style.
bool isDefaultFavouriteLook(const TilesLayout& layout);

// The sheet's content (for tests and the opener).
kit::ViewPtr tileStyleSheet();
// Waits for the layout to load, then opens the sheet over `ctx` while it
// is still shown.
void showTileStyleSheet(kit::BuildContext& ctx);

}  // namespace zevo::ui
