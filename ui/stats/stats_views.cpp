/*
 * Composes small toolkit views for the statistics from the arguments alone and keeps no state
 * between calls. Text gets its look through statsStyle, and icons and labels take colours the
 * caller passes in. artistPicture is the one asynchronous piece: it hands the name to the avatar
 * resolver and passes its answer on.
 */
#include "ui/stats/stats_views.h"

#include <algorithm>
#include <cmath>

#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/artist_avatars.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {
using kit::ViewPtr;

kit::TextStyle statsStyle(double size, int weight, kit::Color color, bool tabular) {
  kit::TextStyle t;
  t.size = size;
  t.weight = weight;
  t.color = color;
  t.tabularFigures = tabular;
  return t;
}

ViewPtr statsBar(double fraction, kit::Color fill, kit::Color track, double height) {
  // Thousandths serve as flex shares: 0.333 gives 333 filled against 667 of track. A fraction
  // slightly outside 0..1 ends as an empty or full bar.
  const int done = std::clamp(int(std::lround(fraction * 1000)), 0, 1000);
  kit::BoxDecoration on, off;
  on.color = fill;
  off.color = track;
  kit::Children parts;
  // A side with no share is left out, so 0 yields just the track and 1000 just the fill.
  if (done > 0)
    parts.push_back(kit::expanded(kit::decorated(on, kit::sizedBox(std::nullopt, height)), done));
  if (done < 1000)
    parts.push_back(
        kit::expanded(kit::decorated(off, kit::sizedBox(std::nullopt, height)), 1000 - done));
  return kit::clipRRect(kit::BorderRadius::circular(height / 2), kit::row(std::move(parts)));
}

// The name is taken by value so that the coroutine's frame holds its own copy; a reference could
// dangle across the suspension.
kit::Task<std::optional<std::string>> artistPicture(std::string name) {
  ArtistAvatars* avatars = artistAvatarResolver();
  if (!avatars) co_return std::nullopt;
  co_return co_await avatars->resolve(std::move(name));
}

// The palette argument is unnamed and unread: fg and fill alone decide the colours, so another
// look means building the button again.
ViewPtr statsPillButton(const ShellColors&, const std::string& icon, const std::string& label,
                        std::function<void()> onTap, kit::Color fg, kit::Color fill) {
  kit::BoxDecoration box;
  box.color = fill;
  box.borderRadius = kit::BorderRadius::circular(20);
  kit::Gestures g;
  g.behavior = kit::HitBehavior::opaque;
  g.onTap = std::move(onTap);
  return kit::mouseRegion(
      {.cursor = "pointer"},
      kit::gestureDetector(
          std::move(g),
          kit::decorated(
              box, kit::padding(kit::EdgeInsets::symmetric(14, 8),
                                kit::row({shellIcon(icon, 18, fg), kit::sizedBox(6, std::nullopt),
                                          kit::text(label, statsStyle(13, 700, fg),
                                                    {.maxLines = 1, .softWrap = false})},
                                         {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                          .mainAxisSize = kit::MainAxisSize::min})))));
}

ViewPtr statsEmptyState(const ShellColors& c, const std::string& icon, const std::string& title,
                        const std::string& line) {
  kit::Children col{
      shellIcon(icon, 44, argb(c.onSurfaceVariant)), kit::sizedBox(std::nullopt, 10),
      kit::text(title, statsStyle(16, 700, argb(c.onSurface)), {.align = kit::TextAlign::center})};
  // Without a second line its gap is left out as well, so the title stays the last thing in the
  // column.
  if (!line.empty()) {
    col.push_back(kit::sizedBox(std::nullopt, 6));
    col.push_back(kit::text(line, statsStyle(13, 500, argb(c.onSurfaceVariant)),
                            {.align = kit::TextAlign::center}));
  }
  return kit::center(
      kit::column(std::move(col), {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                   .mainAxisSize = kit::MainAxisSize::min}));
}

std::string noMatchText(const std::string& trimmedQuery) {
  return "Ничего не найдено по запросу «" + trimmedQuery + "»";
}

}  // namespace zevo::ui
