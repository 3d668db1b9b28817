/*
 * Builds the smaller parts used around the settings blocks: chips, cards, avatars, legend entries
 * and buttons. Each function returns a fresh view from its arguments and keeps no state of its
 * own; actions are handed to the tap wrappers. The avatar is the most layered piece: it derives an
 * initial from the name, draws it as a fallback, and may lay a network picture over it.
 */
#include "ui/common/settings_kit/settings_pieces.h"

#include <glib.h>

#include "toolkit/ui/widgets/implicit_animations.h"
#include "ui/base/memory_profile.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/settings_kit/view_helpers.h"

namespace zevo::ui {

using namespace settings_detail;

kit::ViewPtr settingsOptionChip(std::string label, IconView icon, std::uint32_t color,
                                bool selected, bool locked, std::function<void()> onTap) {
  // The two fractions are alpha bytes out of 255: 98 is about 38 % and 179 about 70 % white.
  const kit::Color dim = kit::kWhite.withOpacity(98 / 255.0);
  // Locked is tested before selected, so a chip that is both has a dimmed icon and label. It still
  // gets the selected fill, border and bold weight, and its `onTap` stays connected, so the
  // callback has to handle taps on locked chips.
  const kit::Color iconColor = locked     ? dim
                               : selected ? col(color)
                                          : kit::kWhite.withOpacity(179 / 255.0);
  const kit::Color labelColor = locked ? dim : selected ? col(0xFFF5F6F8u) : white(0.82);
  kit::ParagraphOptions one;
  one.maxLines = 1;
  kit::Children parts;
  if (icon) {
    parts.push_back(icon(16, iconColor));
    parts.push_back(kit::sizedBox(7.0, std::nullopt));
  }
  parts.push_back(kit::flexible(
      kit::text(std::move(label), textStyle(13, selected ? 700 : 500, labelColor), one)));
  auto content = kit::padding(kit::EdgeInsets{12, 8, 12, 8},
                              kit::row(std::move(parts), {.mainAxisSize = kit::MainAxisSize::min}));
  // Fill and border blend linearly as the selection changes, whereas the icon, label colour and
  // weight above switch at once.
  const kit::Color fillOn = at(color, 0.2), fillOff = white(0.045);
  const kit::Color borderOn = at(color, 0.7), borderOff = white(0.08);
  auto body = kit::animatedValue<double>(
      selected ? 1.0 : 0.0, {milliseconds(160), nullptr}, [=](kit::BuildContext&, const double& t) {
        kit::BoxDecoration d = rounded(kit::Color::lerp(fillOff, fillOn, t), 12);
        d.border = kit::BorderSide{kit::Color::lerp(borderOff, borderOn, t), 1, {}};
        return kit::decorated(d, content);
      });
  return withCursor("pointer", tappable(std::move(onTap), body));
}

kit::ViewPtr titledCard(const SettingsPalette& p, std::string title, kit::Children children) {
  kit::TextStyle head = textStyle(12, 700, col(p.primary));
  head.letterSpacing = 0.8;
  kit::ParagraphOptions upper;
  upper.upperCase = true;
  // The children are clipped to the same 28 px radius as the background, so a child that paints to
  // its edges does not cover the rounded corners. Unlike settingsSection, no dividers are
  // inserted.
  auto card = kit::decorated(
      rounded(col(p.surfaceContainer), 28),
      kit::clipRRect(
          kit::BorderRadius::circular(28),
          kit::column(std::move(children), {.direction = kit::Axis::vertical,
                                            .mainAxisAlignment = kit::MainAxisAlignment::center,
                                            .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                            .mainAxisSize = kit::MainAxisSize::min})));
  return kit::column(
      {kit::padding(kit::EdgeInsets{12, 20, 12, 8}, kit::text(std::move(title), head, upper)),
       card},
      {.direction = kit::Axis::vertical,
       .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
       .mainAxisSize = kit::MainAxisSize::min});
}

kit::ViewPtr deviceIconTile(const SettingsPalette& p, IconView icon) {
  kit::ViewPtr glyph = icon ? icon(20, col(p.onSecondaryContainer)) : nullptr;
  return kit::sizedBox(38, 38,
                       kit::decorated(rounded(at(p.secondaryContainer, 0.65), 12),
                                      glyph ? kit::center(glyph) : nullptr));
}

// Returns the first non-blank character in upper case, or "?" when there is none: "  anna" gives
// "A" and a name of spaces gives "?". A character without an upper-case form, such as a digit, is
// returned as it is.
std::string avatarInitial(std::string_view name) {
  // Trim Unicode white space at both ends; invalid UTF-8 counts as blank
  // rather than cutting a character in half.
  if (!g_utf8_validate(name.data(), gssize(name.size()), nullptr)) return "?";
  // The decoding calls below require valid UTF-8, which is why the validation has to come first.
  // They step by whole characters, so `p` stays on a character boundary.
  const char* p = name.data();
  const char* end = p + name.size();
  while (p < end && g_unichar_isspace(g_utf8_get_char(p))) p = g_utf8_next_char(p);
  if (p >= end) return "?";
  gunichar upper = g_unichar_toupper(g_utf8_get_char(p));
  // g_unichar_to_utf8 writes at most six bytes and adds no terminator, so the string is built from
  // the returned length.
  char buf[8] = {};
  int n = g_unichar_to_utf8(upper, buf);
  return std::string(buf, std::size_t(n));
}

kit::ViewPtr initialAvatar(const SettingsPalette& p, std::optional<std::string> imageAddress,
                           std::string name, double size, ArtworkImages* images) {
  // Written as a negated comparison so that NaN falls back to 36 along with zero and negative
  // sizes.
  if (!(size > 0)) size = 36;
  kit::ParagraphOptions centred;
  centred.align = kit::TextAlign::center;
  centred.maxLines = 1;
  // The initial sits on a square tile, which the final clip turns into a circle. Its text scales
  // with the avatar: size 36 gives a 14.4 font.
  auto fallback = kit::sizedBox(
      size, size,
      kit::decorated(rounded(at(p.primary, 0.2), 0),
                     kit::center(kit::text(avatarInitial(name),
                                           textStyle(size * 0.4, 700, col(p.primary)), centred))));
  kit::ViewPtr content = fallback;
  // A test binding draws no pictures from the network.
  if (imageAddress && !imageAddress->empty() && !isTestBinding()) {
    // The same fallback view serves as the error view, so a picture that fails to load leaves the
    // initial showing. `images` is passed on as a plain pointer and is not owned here.
    NetworkArtworkOptions o;
    o.size = size;
    o.images = images;
    o.errorView = fallback;
    // The initial stays behind the picture until it has arrived.
    content = kit::sizedBox(size, size,
                            kit::stack({fallback, kit::fill(networkArtwork(*imageAddress, o))}));
  }
  // Half the size as radius makes the square a full circle, for the picture and the initial alike.
  return kit::clipRRect(kit::BorderRadius::circular(size / 2), content);
}

kit::ViewPtr legendEntry(const SettingsPalette& p, std::uint32_t color, std::string label) {
  kit::BoxDecoration dot;
  dot.shape = kit::BoxShape::circle;
  dot.color = col(color);
  return kit::row({kit::sizedBox(8, 8, kit::decorated(dot)), kit::sizedBox(6.0, std::nullopt),
                   kit::text(std::move(label), textStyle(11.5, 500, at(p.onSurfaceVariant, 0.85)))},
                  {.mainAxisSize = kit::MainAxisSize::min});
}

// The closure keeps its own copy of the glyph name, so the icon can be drawn later at whatever
// size and colour the block chooses.
IconView glyphIcon(std::string name) {
  return [name](double size, kit::Color c) { return kit::icon(name, {.size = size, .color = c}); };
}

kit::ViewPtr rowChevron(const SettingsPalette& p) {
  return kit::icon("chevron_right", {.size = 20, .color = col(p.onSurfaceVariant)});
}

kit::ViewPtr pillButton(const SettingsPalette& p, PillButtonOptions o) {
  // Text colour and background depend on the same `filled` flag, here and in the decoration below;
  // change them as a pair to keep the label readable.
  const kit::Color fg = o.filled ? col(p.onPrimaryContrast) : col(p.onSecondaryContainer);
  kit::Children content;
  if (o.leading) {
    content.push_back(o.leading);
    content.push_back(kit::sizedBox(8.0, std::nullopt));
  }
  kit::ParagraphOptions two;
  two.maxLines = 2;
  content.push_back(kit::flexible(kit::text(std::move(o.label), textStyle(13.5, 700, fg), two)));
  // Only a minimum height is set, so a label that wraps to its second line can make the button
  // taller.
  kit::ViewPtr b = kit::constrained(
      kit::BoxConstraints{0, kit::kInfinity, o.minHeight, kit::kInfinity},
      kit::decorated(
          rounded(o.filled ? col(p.primary) : at(p.secondaryContainer, 0.85), o.radius),
          kit::padding(kit::EdgeInsets::symmetric(16, 10),
                       kit::center(kit::row(std::move(content),
                                            {.mainAxisAlignment = kit::MainAxisAlignment::center,
                                             .crossAxisAlignment = kit::CrossAxisAlignment::center,
                                             .mainAxisSize = kit::MainAxisSize::min})))));
  // A disabled button returns before the tap wrapper is applied: `onTap` is not connected, no
  // pointer cursor is set, and the view is drawn at 45 % opacity.
  if (!o.enabled) return kit::opacity(0.45, kit::ignorePointer(true, b));
  return tappable(std::move(o.onTap), withCursor("pointer", b));
}

}  // namespace zevo::ui
