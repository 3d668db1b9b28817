#pragma once
// Registers the app fonts the install script unpacked into this source tree,
// as a library built in this tree's bin directory would find them. Tests
// compile with ZEVO_BIN_DIR and ZEVO_SOURCE_DIR defined.
#include <filesystem>

#include "ui/base/app_fonts.h"

namespace zevo::ui {

inline void registerSourceTreeFonts() {
  const std::filesystem::path bin = ZEVO_BIN_DIR;
  registerAppFonts({bin, bin, std::filesystem::path(ZEVO_SOURCE_DIR) / "third_party" / "assets" / "fonts"});
}

}  // namespace zevo::ui
