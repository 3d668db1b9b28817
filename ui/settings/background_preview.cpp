/*
 * Draws a small picture of the window over the chosen background, and a strip of covers to pick
 * from. A pure function first turns the theme into layer flags and a tint; the preview then stacks
 * what the flags ask for, from the cover at the bottom to the mock window on top. The strip is a
 * separate view, with a filter beside it that merges two track lists into candidates. Both views
 * are builders: they own copies of their arguments and look up the theme scope when built. Colours
 * travel as packed ARGB integers until a decoration needs them.
 */
#include "ui/settings/background_preview.h"

#include <set>
#include <utility>

#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/memory_profile.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/settings_kit/view_helpers.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;
using namespace settings_detail;

constexpr std::size_t kMaxCandidates = 16;
// The mock's two panels are the preview height less 40, so 72 px, while its player bar stays at 24
// px whatever this height is.
constexpr double kPreviewHeight = 112, kCoverTile = 54;

// Replaces the alpha and does not multiply it. Adding 0.5 rounds to nearest: 0.34 gives 86.7 +
// 0.5, cut to 87, or 0x57. `a` must lie in 0 to 1, because a larger value loses its high bits in
// the shift.
std::uint32_t withAlpha(std::uint32_t argb, double a) {
  return (std::uint32_t(a * 255 + 0.5) << 24) | (argb & 0x00FFFFFFu);
}

// Coordinates are relative to the enclosing stack, so the result belongs directly among a stack's
// children.
ViewPtr block(double left, double top, double width, double height, kit::Color fill,
              double radius) {
  return kit::positioned({.left = left, .top = top, .width = width, .height = height},
                         kit::decorated(rounded(fill, radius)));
}

// The miniature of the main window: sidebar, content panel, player bar.
ViewPtr appMock(kit::Color accent) {
  // Later children paint over earlier ones, so the panel comes first and the lines on it follow.
  kit::Children sidebar{block(0, 0, 44, kPreviewHeight - 40, white(0.05), 8),
                        block(8, 8, 28, 6, accent, 3)};
  for (int i = 0; i < 3; ++i) sidebar.push_back(block(8, 22 + i * 10, 20, 4, white(0.14), 2));
  // The width of 10000 stands for "as wide as the panel gets": the rounded clip around the content
  // cuts it off.
  kit::Children content{block(0, 0, 10000, kPreviewHeight - 40, white(0.03), 8),
                        block(10, 9, 64, 7, white(0.72), 3.5)};
  // Tiles start at 10, 40 and 70 px; the first takes the accent, as if it were selected.
  for (int i = 0; i < 3; ++i)
    content.push_back(
        block(10 + i * 30, 24, 24, 24, i == 0 ? accent.withOpacity(0.45) : white(0.12), 6));
  // 54 is the sidebar's 44 px plus a gap of 10. With the right edge pinned to 0, this panel takes
  // up changes in the preview's width.
  ViewPtr contentPanel = kit::positioned(
      {.left = 54, .top = 0, .right = 0, .height = kPreviewHeight - 40},
      kit::clipRRect(
          kit::BorderRadius::circular(8),
          kit::stack(std::move(content), kit::Alignment::topLeft(), kit::StackFit::expand)));
  // The player bar: a dot and a thin progress track, its left 45 % the accent.
  ViewPtr progress = kit::stack(
      {kit::fill(kit::decorated(rounded(white(0.18), 1.5))),
       kit::fill(
           kit::row({kit::expanded(kit::decorated(rounded(accent, 1.5)), 45), kit::spacer(55)}))},
      kit::Alignment::topLeft(), kit::StackFit::expand);
  ViewPtr bar = kit::positioned(
      {.left = 0, .right = 0, .bottom = 0, .height = 24},
      kit::decorated(
          rounded(white(0.07), 8),
          kit::padding(kit::EdgeInsets::symmetric(8, 0),
                       kit::row({kit::sizedBox(10, 10, kit::decorated(rounded(accent, 5))),
                                 kit::sizedBox(10, std::nullopt),
                                 kit::expanded(kit::sizedBox(std::nullopt, 3, progress))},
                                {.crossAxisAlignment = kit::CrossAxisAlignment::center}))));
  return kit::padding(
      10,
      kit::stack({kit::positioned({.left = 0, .top = 0, .width = 44, .height = kPreviewHeight - 40},
                                  kit::stack(std::move(sidebar), kit::Alignment::topLeft(),
                                             kit::StackFit::expand)),
                  std::move(contentPanel), std::move(bar)},
                 kit::Alignment::topLeft(), kit::StackFit::expand));
}

}  // namespace

// For "off" the defaults are returned before `vivid` is copied, so a stored vivid flag has no
// effect on the preview in that mode.
BackgroundPreviewLayers backgroundPreviewLayers(const ProfileTheme& theme, std::uint32_t accent,
                                                bool coverAllowed) {
  BackgroundPreviewLayers l;
  const bool off = theme.mode == ProfileThemeMode::off;
  if (off) return l;
  l.vivid = theme.vivid;
  const bool artMode =
      theme.mode == ProfileThemeMode::pinned || theme.mode == ProfileThemeMode::track;
  // A true `cover` implies a non-empty artwork address, and the preview dereferences the address
  // on that promise. An address left over in colour mode is ignored.
  l.cover = coverAllowed && artMode && theme.artworkUrl && !theme.artworkUrl->empty();
  l.tint = true;
  // Only colour mode tints with the theme's own colour; the cover modes use the accent, and more
  // faintly. For example 0xFF8B6CFF in colour mode without vivid becomes 0x578B6CFF.
  if (theme.mode == ProfileThemeMode::color)
    l.tintColor = withAlpha(theme.color.value_or(accent), l.vivid ? 0.78 : 0.34);
  else
    l.tintColor = withAlpha(accent, l.vivid ? 0.64 : 0.28);
  l.secondGlow = l.vivid;
  return l;
}

kit::ViewPtr backgroundPreview(ProfileTheme theme, std::uint32_t accent) {
  return kit::builder([theme = std::move(theme), accent](kit::BuildContext& ctx) -> ViewPtr {
    const auto& scheme = themeContextOf(ctx).theme.colors;
    const BackgroundPreviewLayers l = backgroundPreviewLayers(theme, accent, !isTestBinding());
    const bool off = theme.mode == ProfileThemeMode::off;
    kit::Children layers;
    // The lowest layer. Vivid shows the cover at 0.68 opacity instead of 0.38.
    if (l.cover)
      layers.push_back(kit::fill(
          kit::opacity(l.vivid ? 0.68 : 0.38, kit::blur(16, networkArtwork(*theme.artworkUrl)))));
    if (l.tint) {
      // The glow sits at the upper left and darkens outwards. Its outer stop is partly
      // transparent, so a cover below still shows through, more so in vivid, where the dark end
      // has 0.4 opacity instead of 0.8.
      kit::RadialGradient g;
      g.center = kit::Alignment{-0.55, -0.45};
      g.radius = l.vivid ? 1.55 : 1.4;
      g.colors = {kit::Color::fromARGB(l.tintColor),
                  kit::Color::fromARGB(0xFF0D0E12).withOpacity(l.vivid ? 0.4 : 0.8)};
      kit::BoxDecoration d;
      d.gradient = g;
      layers.push_back(kit::fill(kit::decorated(d)));
    }
    if (l.secondGlow) {
      // The base is the theme's colour whenever it has one, in the cover modes too, moved 42 % of
      // the way to the scheme's tertiary.
      const kit::Color base = kit::Color::fromARGB(theme.color.value_or(accent));
      const kit::Color mixed =
          kit::Color::lerp(base, kit::Color::fromARGB(scheme.tertiary.argb), 0.42);
      kit::RadialGradient g;
      g.center = kit::Alignment{0.75, -0.55};
      g.radius = 1.2;
      // Both stops share one colour and only the opacity falls, so the glow fades out without
      // shifting its hue.
      g.colors = {mixed.withOpacity(0.5), mixed.withOpacity(0)};
      kit::BoxDecoration d;
      d.gradient = g;
      layers.push_back(kit::fill(kit::decorated(d)));
    }
    // Added in every mode and last, so no glow covers the mock; with "off" it is the only layer.
    layers.push_back(kit::fill(appMock(kit::Color::fromARGB(accent))));
    // The radius is the outer 14 less the 0.5 px inset, which keeps the two curves parallel.
    ViewPtr content = kit::padding(
        0.5, kit::clipRRect(
                 kit::BorderRadius::circular(13.5),
                 kit::stack(std::move(layers), kit::Alignment::topLeft(), kit::StackFit::expand)));
    kit::BoxDecoration fill = rounded(
        off ? kit::Color::fromARGB(scheme.surface.argb) : kit::Color::fromARGB(0xFF0C0D10), 14);
    // The border is a decoration of its own with a transparent fill, stacked after the content;
    // drawn with the base fill it would lie under the layers.
    kit::BoxDecoration border = rounded(kit::kTransparent, 14);
    border.border = kit::BorderSide{
        l.vivid ? white(0.16) : kit::Color::fromARGB(scheme.outlineVariant.argb).withOpacity(0.28),
        1};
    return kit::keyed(kit::Key("background_preview"),
                      kit::sizedBox(std::nullopt, kPreviewHeight,
                                    kit::stack({kit::fill(kit::decorated(fill)), kit::fill(content),
                                                kit::fill(kit::decorated(border))},
                                               kit::Alignment::topLeft(), kit::StackFit::expand)));
  });
}

// Order decides which duplicate survives: favourites with artworks A, B, A and a history with B, C
// give A, B, C, with A and B taken from the favourites.
std::vector<core::Track> coverCandidates(const std::vector<core::Track>& favourites,
                                         const std::vector<core::Track>& history) {
  std::vector<core::Track> out;
  std::set<std::string> seen;
  for (const auto* list : {&favourites, &history}) {
    for (const core::Track& t : *list) {
      if (out.size() >= kMaxCandidates) return out;
      // The insert comes last in the condition, so tracks without an artwork never enter the set,
      // and a failed insert means the address was already taken.
      if (!t.artwork || t.artwork->empty() || !seen.insert(*t.artwork).second) continue;
      out.push_back(t);
    }
  }
  return out;
}

kit::ViewPtr coverChooser(std::vector<core::Track> candidates, std::optional<std::string> selected,
                          std::function<void(const std::string&)> onPick) {
  return kit::builder([candidates = std::move(candidates), selected = std::move(selected),
                       onPick = std::move(onPick)](kit::BuildContext& ctx) -> ViewPtr {
    if (candidates.empty())
      return kit::text(
          i18n::translate(
              "Добавьте треки в избранное или послушайте музыку, чтобы выбрать обложку"),
          textStyle(12, 500, white(0.52)));
    const kit::Color accent = kit::Color::fromARGB(themeContextOf(ctx).theme.colors.primary.argb);
    kit::Children items;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      const core::Track& t = candidates[i];
      const std::string art = t.artwork.value_or("");
      // When `selected` matches no candidate, no tile is ringed.
      const bool chosen = !art.empty() && selected && *selected == art;
      // The chosen ring is 2.2 px wide against 1 px, so the cover moves in further. The clip
      // radius below is the tile's 10 less this inset: 8.5 or 9.5.
      const double inset = chosen ? 1.5 : 0.5;
      kit::BoxDecoration ring = rounded(kit::kTransparent, 10);
      ring.border = chosen ? kit::BorderSide{accent, 2.2} : kit::BorderSide{white(0.12), 1};
      ViewPtr tile = kit::sizedBox(
          kCoverTile, kCoverTile,
          kit::stack({kit::fill(kit::decorated(rounded(kit::Color::fromARGB(0xFF2B292F), 10))),
                      kit::fill(kit::padding(
                          inset, kit::clipRRect(kit::BorderRadius::circular(chosen ? 8.5 : 9.5),
                                                networkArtwork(art, {.size = kCoverTile})))),
                      kit::fill(kit::decorated(ring))},
                     kit::Alignment::topLeft(), kit::StackFit::expand));
      // The gap goes before each tile but the first, so the strip has no trailing space.
      if (i > 0) items.push_back(kit::sizedBox(8, std::nullopt));
      // Keys follow the position, not the track. The tap holds its own copies of the callback and
      // the address, since `t` and `art` belong to the build.
      items.push_back(kit::keyed(kit::Key("cover_choice_" + std::to_string(i)),
                                 withTooltip(t.title, tappable(
                                                          [onPick, art] {
                                                            if (onPick) onPick(art);
                                                          },
                                                          withCursor("pointer", tile)))));
    }
    return kit::keyed(
        kit::Key("cover_chooser"),
        kit::sizedBox(
            std::nullopt, 58,
            kit::scrollView(
                kit::align(kit::Alignment::centerLeft(),
                           kit::row(std::move(items), {.mainAxisSize = kit::MainAxisSize::min})),
                {.axis = kit::Axis::horizontal})));
  });
}

}  // namespace zevo::ui
