#pragma once
// The rows the queue and similar-tracks panels list: the upper-cased
// section caption and the track row with its artwork, title, artist and
// trailing element (duration, the playing bars of the current row, or the
// "Ещё" button while hovered). Main thread only.

#include <functional>
#include <string>

#include "contract/track.h"
#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/text/text_style.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

// Every item of the panels' lazy lists has this height; a row (42 px of
// artwork and 6 px of padding above and below) sits centred in it.
inline constexpr double kQueueItemExtent = 56;

// 11 px bold upper-cased text in the outline colour, letter spacing 1, one
// line; padded 10 px left, top and right and 4 px below.
kit::ViewPtr sectionCaption(std::string text);

struct QueueRowOptions {
  core::Track track;
  bool isCurrent = false;
  bool playing = false;  // the current row's bars move while true
  std::function<void()> onTap;
  // The current row's title (its album); none: the title is part of the row.
  std::function<void()> onTitleTap;
  // The artist text; none: the artist is part of the row.
  std::function<void()> onArtistTap;
};

class QueueRow : public kit::StatefulView {
 public:
  explicit QueueRow(QueueRowOptions o) : options(std::move(o)) {}
  QueueRowOptions options;
  std::unique_ptr<kit::StateBase> createState() const override;
};

kit::ViewPtr queueRow(QueueRowOptions options);

// A centred message of the panels: 24 px of padding around the text.
kit::ViewPtr panelMessage(std::string text, double size, int weight, kit::BuildContext& ctx);

}  // namespace zevo::ui

namespace zevo::ui {

// The caption's type: 11 px bold, letter spacing 1, the outline colour.
kit::TextStyle captionStyle(kit::BuildContext& ctx);
// `child` with the hand cursor; a tap anywhere on it calls `onTap`.
kit::ViewPtr pressable(std::function<void()> onTap, kit::ViewPtr child);

// "Не удалось подобрать похожие треки" over a tonal "Повторить" button.
kit::ViewPtr relatedFailure(kit::BuildContext& ctx, std::function<void()> onRetry);

}  // namespace zevo::ui
