/*
 * Builds the track list palette from the violet theme context for tests.
 */
#include "ui/common/theme_colors/tests/theme_fixture.h"
#include "ui/common/tracks/track_list_palette.h"

namespace zevo::ui::testing_fixture {

TrackListPalette violetTrackList() { return trackListPalette(violetContext()); }

}  // namespace zevo::ui::testing_fixture
