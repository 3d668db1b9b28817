/*
 * Builds one row from an optional icon, a stretching title and a close button whose tap area runs
 * the caller's `onClose`.
 */
#include "ui/common/settings_kit/dialog_header.h"

#include "ui/common/settings_kit/view_helpers.h"

namespace zevo::ui {

using namespace settings_detail;

kit::ViewPtr appDialogHeader(const SettingsPalette& p, IconView icon, std::string title,
                             std::function<void()> onClose) {
  kit::Children parts;
  if (icon) {
    parts.push_back(icon(20, col(p.onSurface)));
    parts.push_back(kit::sizedBox(10.0, std::nullopt));
  }
  // A long title may wrap to a second line, because the expanded slot leaves it only the width
  // beside the close button.
  kit::ParagraphOptions two;
  two.maxLines = 2;
  parts.push_back(kit::expanded(kit::text(std::move(title), textStyle(17, 700, col(p.onSurface)), two)));
  auto close = kit::sizedBox(32, 32, kit::center(controlIcon(ControlIcon::close, 20, col(p.onSurfaceVariant))));
  parts.push_back(withCursor("pointer", tappable(std::move(onClose), close)));
  return kit::row(std::move(parts));
}

}  // namespace zevo::ui
