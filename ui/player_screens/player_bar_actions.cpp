/*
 * Gives the player screens actions that a control can start and forget, because failures of the
 * awaited operations are caught here. Wave starts go to the shared wave builder, and only the
 * plain start can be redirected by the process-wide override. Opening an album first checks the
 * track and the available pages, then prefers the shell's tab to a pushed page. The views built
 * here keep no state of their own.
 */
#include "ui/player_screens/player_bar_actions.h"

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/library_write.h"
#include "ui/common/controls/hover_scale.h"
#include "ui/common/tracks/track_menu.h"
#include "ui/player/player_controller.h"
#include "ui/player_screens/marquee_title.h"
#include "ui/shell/frame/nav_scope.h"
#include "ui/shell/frame/shell_slots.h"
#include "ui/wave/wave_builder.h"

namespace zevo::ui {

kit::Task<void> quietly(kit::Task<void> task) {
  try {
    co_await std::move(task);
  } catch (...) {
  }
}

// Allocated once and never freed, so the reference stays valid even while other statics are
// destroyed at exit.
std::function<kit::Task<void>()>& myWaveStartOverride() {
  static auto* start = new std::function<kit::Task<void>()>();
  return *start;
}

kit::Task<void> startWaveQuietly() {
  try {
    if (const auto& start = myWaveStartOverride()) {
      co_await start();
    } else {
      co_await waveBuilder().startWave();
    }
  } catch (...) {
  }
}

kit::Task<void> startWaveFromTrack(core::Track track) {
  WaveOptions o;
  o.seed = std::move(track);
  try {
    co_await waveBuilder().startWave(std::move(o));
  } catch (...) {
  }
}

void startWaveThen(std::weak_ptr<void> alive, std::function<void()> done) {
  // The values travel as parameters, which live in the coroutine frame; captures would die with
  // the temporary lambda while the wave is still starting.
  kit::spawn([](std::weak_ptr<void> alive, std::function<void()> done) -> kit::Task<void> {
    co_await startWaveQuietly();
    // Checked after the wait, since the owner may have gone meanwhile; an expired or empty pointer
    // drops done.
    if (alive.lock()) done();
  }(std::move(alive), std::move(done)));
}

kit::Task<void> notInterestedAndSkip(PlayerController& c, core::Track track) {
  try {
    co_await c.hideFromWave(std::move(track));
  } catch (...) {
    noticeLibraryWriteFailure("not interested", std::current_exception());
    // The hide failed, so playback stays on the track.
    co_return;
  }
  try {
    if (c.loadedWindow().size() <= 1) {
      co_await c.stop();
    } else {
      co_await c.skipNext();
    }
  } catch (...) {
  }
}

// Returns a view into s without copying, so the text behind it must outlive the result; "  ab \n"
// gives "ab".
std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

bool canOpenTrackAlbum(const core::Track& track) {
  if (trimmed(track.title).empty() && trimmed(track.id).empty()) return false;
  return shellSlots().pageFor(DesktopNavTab::album) || pushedCataloguePages().albumOf;
}

void openTrackAlbum(DesktopNavState* nav, const core::Track& track) {
  if (!canOpenTrackAlbum(track)) return;
  // Without a nav, or without an album tab, the pushed page takes over.
  if (nav && shellSlots().pageFor(DesktopNavTab::album)) {
    nav->openAlbumForTrack(track);
  } else if (const auto& push = pushedCataloguePages().albumOf) {
    push(track);
  }
}

void showTrackActions(kit::BuildContext& ctx, const core::Track& track) {
  showTrackMenu(ctx, TrackMenuRequest{.track = track});
}

kit::ViewPtr spinner(kit::Color color, double stroke) {
  kit::BoxDecoration d;
  d.shape = kit::BoxShape::circle;
  d.border = kit::BorderSide{color, stroke, {6, 4}};
  return kit::decorated(d);
}

kit::ViewPtr trackTitleLink(std::string title, bool enabled, kit::Color enabledColor,
                            kit::Color disabledColor, std::function<void()> onTap, double size) {
  auto body = hoverBuilder(
      [=](bool hovered) {
        kit::TextStyle t;
        t.size = size;
        t.weight = 700;
        t.color = enabled ? enabledColor : disabledColor;
        t.underline = enabled && hovered;
        kit::Gestures g;
        g.behavior = kit::HitBehavior::opaque;
        // Set even when the link is disabled, so the caller's onTap must cope with that state.
        g.onTap = onTap;
        return kit::gestureDetector(std::move(g), marqueeTitle({.text = title, .style = t}));
      },
      "pointer");
  if (!enabled) return body;
  return kit::tooltip(i18n::translate("Открыть альбом"), std::move(body));
}

}  // namespace zevo::ui
