#pragma once
// Actions and small views the player screens share: running a player
// operation without a message on failure, the default wave, "Не
// интересно", opening a track's album and the track actions sheet, the
// title link and a small spinner. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "contract/track.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/base/desktop_nav_state.h"

namespace zevo::ui {

class PlayerController;

// Awaits `task`, swallowing its failure (the controls report nothing).
kit::Task<void> quietly(kit::Task<void> task);
// My Wave without options through the wave builder; quiet on failure.
kit::Task<void> startWaveQuietly();
// What startWaveQuietly runs instead of the wave builder while set (tests
// that count and hold the starts); empty: the wave builder.
std::function<kit::Task<void>()>& myWaveStartOverride();
// A wave seeded with the track (the track first); quiet on failure.
kit::Task<void> startWaveFromTrack(core::Track track);
// Starts it and runs `done` once it has ended (also on failure) while
// `alive` still exists.
void startWaveThen(std::weak_ptr<void> alive, std::function<void()> done);
// Hides the track from the wave, then stops when at most one track is
// loaded, else skips to the next; nothing is asked first.
kit::Task<void> notInterestedAndSkip(PlayerController& c, core::Track track);

// Whether the album of a track can be opened: a title or id that is not
// blank, and a program with an album page (in the shell or pushed).
bool canOpenTrackAlbum(const core::Track& track);
// Opens the album of the track: the album tab through `nav`, else (no shell
// around the caller) the pushed album page; nothing when the title and id
// are both blank or there is no album page.
void openTrackAlbum(DesktopNavState* nav, const core::Track& track);
// The track actions sheet of the track.
void showTrackActions(kit::BuildContext& ctx, const core::Track& track);

std::string_view trimmed(std::string_view s);

// A ring segment of `stroke` px in `color`, filling its box.
kit::ViewPtr spinner(kit::Color color, double stroke);

// The title of a track as a link: 14 px bold on one line, the primary text
// colour while enabled (underlined while hovered, tooltip "Открыть
// альбом"), else the secondary text colour; `onTap` runs in both cases.
kit::ViewPtr trackTitleLink(std::string title, bool enabled, kit::Color enabledColor,
                            kit::Color disabledColor, std::function<void()> onTap,
                            double size = 14);

}  // namespace zevo::ui
