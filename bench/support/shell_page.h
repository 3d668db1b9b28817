#pragma once
// What a benchmark of a shell page paints on: the source tree's fonts, a
// virtual clock, settings in memory (the library tiles' layout store too),
// the desktop navigation state, and the media of a window of `size` with
// animations off. Header only: the benches that use it link the UI
// modules it names.

#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/widgets/media.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/settings_store.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/library/tiles_layout.h"

namespace zevo::bench {

struct ShellPageBench {
  explicit ShellPageBench(kit::Size size) {
    ui::registerSourceTreeFonts();
    ui::TilesLayout::useStoreForTesting(&settings);
    media.size = size;
    media.disableAnimations = true;
  }
  ~ShellPageBench() { ui::TilesLayout::useStoreForTesting(nullptr); }
  ShellPageBench(const ShellPageBench&) = delete;
  ShellPageBench& operator=(const ShellPageBench&) = delete;

  kit::VirtualClock clock;
  kit::ClockOverride use{clock};
  ui::MemorySettings settings;
  ui::DesktopNavState nav{settings};
  kit::MediaData media;
};

}  // namespace zevo::bench
