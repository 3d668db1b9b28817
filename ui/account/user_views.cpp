/*
 * Draws a user either as a round face or as a line of text. The face is built in layers: a tinted
 * disc with the initial, the network picture when there is an address for it, and a camera badge
 * when a tap action is set. The options are captured by value but the colours are read from the
 * build context, so a rebuild can pick up other colours.
 */
#include "ui/account/user_views.h"

#include <glib.h>

#include <memory>

#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_form.h"
#include "ui/account/beta_tester_badge.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {

// The text controller serves only to find where the first cluster ends; "anna" gives "A".
std::string userInitial(std::string_view label) {
  const kit::TextEditingController text{std::string(label)};
  if (text.text().empty()) return "?";
  const std::string first = text.text().substr(0, text.nextBoundary(0));
  // Upper-casing may lengthen the text, as "ß" becomes "SS". The result is a new allocation,
  // copied before it is freed.
  gchar* upper = g_utf8_strup(first.data(), gssize(first.size()));
  std::string out = upper ? upper : first;
  g_free(upper);
  return out;
}

kit::ViewPtr userAvatar(UserAvatarOptions options) {
  return kit::builder([options = std::move(options)](kit::BuildContext& ctx) -> kit::ViewPtr {
    const AccountColors c = accountColorsOf(ctx);
    // A zero or negative radius falls back to 22. The sizes below follow from r: 22 gives a disc
    // 44 wide, a letter of 19.8 and a badge 15.84 wide.
    const double r = options.radius > 0 ? options.radius : 22;
    const double side = 2 * r;
    kit::BoxDecoration disc;
    disc.shape = kit::BoxShape::circle;
    disc.color = c.primary.withOpacity(0.22);
    kit::ParagraphOptions one;
    one.maxLines = 1;
    one.align = kit::TextAlign::center;
    const std::string initial = options.user ? userInitial(options.user->label()) : "?";
    kit::ViewPtr face = kit::sizedBox(
        side, side,
        kit::decorated(disc,
                       kit::center(kit::text(initial, accountText(0.9 * r, 700, c.primary), one))));
    if (options.user) {
      if (auto url = options.user->avatarUrl(options.baseUrl); url && !url->empty()) {
        NetworkArtworkOptions o;
        o.size = side;
        // The initial shows while the picture loads and when it cannot.
        face =
            kit::sizedBox(side, side,
                          kit::stack({face, kit::fill(kit::clipRRect(kit::BorderRadius::circular(r),
                                                                     networkArtwork(*url, o)))}));
      }
    }
    // With a tap action the box is 2 larger than the face (46 for 44), so the badge reaches
    // slightly past its right and bottom edges.
    if (!options.onTap) return face;
    const double badge = 0.36 * r;
    kit::BoxDecoration dot;
    dot.shape = kit::BoxShape::circle;
    dot.color = c.primary;
    kit::ViewPtr camera = kit::sizedBox(
        2 * badge, 2 * badge,
        kit::decorated(dot, kit::center(shellIcon("photo_camera", 0.4 * r, c.onPrimary))));
    kit::Gestures tap;
    tap.behavior = kit::HitBehavior::opaque;
    tap.onTap = options.onTap;
    return kit::mouseRegion(
        {.cursor = "pointer"},
        kit::gestureDetector(
            std::move(tap),
            kit::sizedBox(side + 2, side + 2,
                          kit::stack({kit::positioned({.left = 0, .top = 0}, face),
                                      kit::positioned({.right = 0, .bottom = 0}, camera)}))));
  });
}

kit::ViewPtr userNameLabel(const std::optional<SessionUser>& user, kit::TextStyle style) {
  kit::ParagraphOptions two;
  two.maxLines = 2;
  kit::ViewPtr name = kit::text(user ? user->label() : std::string(), style, two);
  if (!user || !user->isTester()) return name;
  // The flexible name yields width to the badge, so a long label does not push it out.
  return kit::row({kit::flexible(name), kit::sizedBox(6, 0), betaTesterBadge(true)},
                  {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                   .mainAxisSize = kit::MainAxisSize::min});
}

}  // namespace zevo::ui
