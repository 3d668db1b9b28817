#include "ui/common/theme_colors/app_theme.h"

namespace zevo::ui {

AppTheme appThemeFromScheme(const ColorScheme& scheme) {
  AppTheme t;
  t.colors = scheme;
  t.card.color = scheme.surfaceContainer;
  t.card.elevation = 0;
  t.card.shape = RoundedShape{20};
  t.card.clip = ClipBehavior::antiAlias;
  t.dialog.backgroundColor = scheme.surfaceContainerHigh;
  t.dialog.shape = RoundedShape{28};
  return t;
}

}  // namespace zevo::ui
