/*
 * Builds the card that starts and steers the personal wave: a title with a streak badge, chips for
 * chosen settings, an error line, shuffle and main buttons, and a band below that acts like the
 * main button. Playback state and actions come in through the arguments, while mood, character and
 * streak are read from the wave service whenever the card's builder runs. The card holds no state
 * of its own. While busy is set, the play, shuffle and band taps get empty actions, but the chips
 * stay usable.
 */
#include "ui/home/my_wave_card.h"

#include <algorithm>

#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/controls/hover_scale.h"
#include "ui/common/painters/small_painters.h"
#include "ui/home/home_view_helpers.h"
#include "ui/home/scroll_fade_header.h"
#include "ui/wave/wave_service.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;

// Two taps share one chip: the cross sits inside the tappable body with its own action and a key
// made from the chip's, so wave_mood_chip gives wave_mood_chip_clear.
ViewPtr chip(const std::string& iconName, const std::string& label, std::function<void()> onTap,
             std::function<void()> onClear, const HomePalette& p, const char* key) {
  kit::BoxDecoration d;
  d.color = p.surfaceHigh.withOpacity(0.75);
  d.borderRadius = kit::BorderRadius::circular(999);
  ViewPtr clear = kit::mouseRegion(
      {.cursor = "pointer"},
      homeTap(std::move(onClear), kit::icon("close", {.size = 14, .color = p.onSurfaceVariant}),
              (std::string(key) + "_clear").c_str()));
  return kit::mouseRegion(
      {.cursor = "pointer"},
      homeTap(std::move(onTap),
              kit::decorated(
                  d, kit::padding(kit::EdgeInsets::symmetric(10, 6),
                                  kit::row({kit::icon(iconName, {.size = 14, .color = p.primary}),
                                            kit::sizedBox(6, std::nullopt),
                                            kit::text(label, homeText(12, 600, p.onSurface)),
                                            kit::sizedBox(4, std::nullopt), clear},
                                           {.mainAxisSize = kit::MainAxisSize::min}))),
              key));
}

ViewPtr streakBadge(const WaveService& w, const HomePalette& p) {
  const WaveStreak s = w.waveStreak.value();
  // A zero-sized view stands in for a hidden badge, so the caller can place the result without a
  // test. A streak of 0 hides it even when the setting is on.
  if (!w.waveShowStreak.value() || s.streak <= 0) return kit::sizedBox(0, 0);
  kit::BoxDecoration d;
  // Both colours have opacity 0.72, so the mix keeps it and just the tone moves 22 % towards the
  // orange.
  d.color = kit::Color::lerp(p.surfaceHigh.withOpacity(0.72),
                             kit::Color::fromARGB(0xFFFF6D2E).withOpacity(0.72), 0.22);
  d.borderRadius = kit::BorderRadius::circular(999);
  d.border = kit::BorderSide{kit::Color::fromARGB(0xFFFF8A3D).withOpacity(0.40), 1};
  kit::TextStyle n = homeText(13, 800, p.onSurface);
  n.tabularFigures = true;
  return kit::keyed(
      kit::Key("wave_streak_badge"),
      kit::tooltip(
          waveStreakTooltip(s.streak, s.best),
          kit::decorated(
              d,
              kit::padding(
                  kit::EdgeInsets::symmetric(10, 4),
                  kit::row({kit::customPaint(std::make_shared<StreakFlamePainter>(), {15, 15}),
                            kit::sizedBox(5, std::nullopt), kit::text(std::to_string(s.streak), n)},
                           {.mainAxisSize = kit::MainAxisSize::min})))));
}

}  // namespace

// The record is left out when it is below 1. A streak of 5 with a best of 12 reads, untranslated,
// "Серия треков подряд: 5 · Рекорд: 12".
std::string waveStreakTooltip(int streak, int best) {
  std::string t = i18n::translate("Серия треков подряд") + ": " + std::to_string(streak);
  if (best >= 1) {
    // The number goes in by placeholder, so a translation may put it anywhere. A text without {n}
    // is left as it is and shows no number.
    std::string record = i18n::translate("Рекорд: {n}");
    if (auto at = record.find("{n}"); at != std::string::npos)
      record.replace(at, 3, std::to_string(best));
    t += " · " + record;
  }
  return t;
}

ViewPtr myWaveCard(MyWaveCardArgs a, const HomePalette& p) {
  // The service is held by reference and must outlive the card's builder, while arguments and
  // palette are copied in.
  WaveService& w = a.wave ? *a.wave : waveService();
  return kit::builder([a, p, &w](kit::BuildContext&) -> ViewPtr {
    kit::TextStyle title = homeText(34, 800, p.onSurface);
    title.letterSpacing = -1;
    title.height = 1.08;
    std::vector<ViewPtr> left{
        kit::wrap({kit::text(i18n::translate("Моя волна"), title), streakBadge(w, p)},
                  {.spacing = 12, .runSpacing = 8})};
    const int mood = w.waveMood.value(), character = w.waveCharacter.value();
    // 0 stands for no choice: mood 2 with character 0 gives one chip, and with both at 0 the gap
    // above the chips is omitted too.
    if (mood != 0 || character != 0) {
      std::vector<ViewPtr> chips;
      if (mood != 0) {
        // Stays as the icon when no option has the service's value.
        const char* iconName = "mood";
        for (const auto& o : waveMoodOptions())
          if (o.value == mood) iconName = o.icon;
        chips.push_back(chip(iconName, i18n::translate(waveMoodLabel(mood)), a.onSettings,
                             a.onClearMood, p, "wave_mood_chip"));
      }
      if (character != 0)
        chips.push_back(chip("auto_awesome", i18n::translate(waveCharacterLabel(character)),
                             a.onSettings, a.onClearCharacter, p, "wave_character_chip"));
      left.push_back(kit::sizedBox(std::nullopt, 8));
      left.push_back(kit::wrap(std::move(chips), {.spacing = 8, .runSpacing = 6}));
    }
    // Presence counts, not content: an empty string still adds the gap and a text line.
    if (a.errorText) {
      left.push_back(kit::sizedBox(std::nullopt, 6));
      left.push_back(kit::text(*a.errorText, homeText(12.5, 400, p.error)));
    }
    // One condition drives cursor, action and opacity together, so the button's look cannot
    // disagree with what its tap does.
    const bool canShuffle = !a.busy && a.hasWave;
    kit::BoxDecoration ring;
    ring.shape = kit::BoxShape::circle;
    ring.border = kit::BorderSide{p.outlineVariant, 1};
    ViewPtr shuffle = kit::mouseRegion(
        {.cursor = canShuffle ? "pointer" : ""},
        homeTap(canShuffle ? a.onShuffle : std::function<void()>{},
                kit::sizedBox(
                    46, 46,
                    kit::decorated(ring,
                                   kit::center(kit::opacity(
                                       canShuffle ? 0.92 : 0.38,
                                       kit::icon("shuffle", {.size = 20, .color = p.onSurface}))))),
                "wave_shuffle"));
    shuffle = kit::tooltip(i18n::translate("Вперемешку"), shuffle);
    // Made outside the animated builder, so the frames of the corner animation reuse it and change
    // just the box around it. Busy beats the play and pause glyphs.
    ViewPtr content =
        a.busy
            ? kit::sizedBox(
                  20, 20,
                  kit::center(kit::icon("progress_activity", {.size = 20, .color = p.onPrimary})))
            : kit::icon(a.wavePlaying ? "pause" : "play_arrow",
                        {.size = 28, .color = p.onPrimary, .filled = true});
    static const kit::CurvePtr backOut = std::make_shared<kit::Cubic>(0.175, 0.885, 0.32, 1.275);
    ViewPtr play = kit::animatedValue<double>(
        a.wavePlaying ? 18.0 : 26.0, {.duration = std::chrono::milliseconds(240), .curve = backOut},
        [content, p](kit::BuildContext&, const double& r) -> ViewPtr {
          kit::BoxDecoration d;
          d.color = p.primary;
          // The curve overshoots its end (its 1.275 is above 1), so the radius can pass 26 on the
          // way up from 18. The clamp holds it there, where half of 52 px already makes a full
          // circle.
          d.borderRadius = kit::BorderRadius::circular(std::clamp(r, 12.0, 26.0));
          return kit::sizedBox(52, 52, kit::decorated(d, kit::center(content)));
        });
    play = hoverScale(
        {.pressedScale = 0.94, .hoverScale = 1.04, .hoverLift = 0, .enabled = !a.busy},
        kit::mouseRegion(
            {.cursor = a.busy ? "" : "pointer"},
            homeTap(a.busy ? std::function<void()>{} : a.onMain, play, "wave_main_button")));
    play = kit::tooltip(i18n::translate(a.wavePlaying ? "Пауза" : "Слушать Мою волну"), play);
    ViewPtr band = homeTap(a.busy ? std::function<void()>{} : a.onMain,
                           scrollFadeHeader({.active = a.playingNow,
                                             .full = a.wavePlaying,
                                             .inView = a.heroInView,
                                             .offset = a.scrollOffset}),
                           "wave_band");
    // The buttons need 106 px (46 + 8 + 52) and the gap 12, so in a 600 px card the title, chips
    // and error share a column of 482 px.
    ViewPtr top =
        kit::row({kit::expanded(kit::column(std::move(left),
                                            {.direction = kit::Axis::vertical,
                                             .crossAxisAlignment = kit::CrossAxisAlignment::start,
                                             .mainAxisSize = kit::MainAxisSize::min})),
                  kit::sizedBox(12, std::nullopt),
                  kit::row({shuffle, kit::sizedBox(8, std::nullopt), play},
                           {.mainAxisSize = kit::MainAxisSize::min})});
    return kit::column({top, kit::sizedBox(std::nullopt, 6), band},
                       {.direction = kit::Axis::vertical,
                        .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                        .mainAxisSize = kit::MainAxisSize::min});
  });
}

}  // namespace zevo::ui
