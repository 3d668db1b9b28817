/*
 * Turns a parsed support ticket into the texts, colours and views of a tickets list. The card
 * draws its header from the status style and the title; folded, it adds the preview and the reply
 * count, and opened, it builds one bubble for each message instead. Card and bubble are builders
 * that hold copies of their data and look up the theme when they are built. The card keeps no
 * state of its own: the caller decides whether it is opened or marked, and learns of a tap through
 * the callback.
 */
#include "ui/settings/feedback/ticket_card.h"

#include <algorithm>

#include "toolkit/ui/overlays/selectable_text.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/settings_kit/view_helpers.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

using i18n::pickByLanguage;
using kit::ViewPtr;
using namespace settings_detail;

// The language is read at the call and the result is a plain copy, so a text kept across a
// language switch stays in the old language until it is made again.
std::string pick(std::string_view ru, std::string_view en) {
  return std::string(pickByLanguage(ru, en));
}

// `over` at `alpha` laid on the opaque `base`.
std::uint32_t blend(std::uint32_t over, double alpha, kit::ArgbColor base) {
  // The mix runs from base to over: an alpha of 0 gives the base and 1 gives over. For FFC145 at
  // 0.22 over black the channels are 56.1, 42.46 and 15.18, so the result is 382A0F.
  const kit::Color c = kit::Color::lerp(col(base.argb), col(over), alpha);
  // The clamp keeps a channel within 0 to 255, so it cannot spill into its neighbour once shifted.
  // The cast cuts off the fraction, and the added 0.5 turns that into rounding to the nearest
  // value.
  auto channel = [](double v) { return std::uint32_t(std::clamp(v, 0.0, 1.0) * 255 + 0.5); };
  return 0xFF000000u | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

kit::TextStyle line(double size, int weight, std::uint32_t colour) {
  return textStyle(size, weight, col(colour));
}

// Stretch gives the children the full width, which lets rows with an expanded text fill the card.
// The minimum main size keeps the column only as tall as its content.
kit::FlexOptions stacked(double spacing = 0) {
  return {.direction = kit::Axis::vertical,
          .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
          .mainAxisSize = kit::MainAxisSize::min,
          .spacing = spacing};
}

}  // namespace

// The raw status is reduced to a family first, so the spellings handled by ticketStatusOf share
// one style. In progress and done mix a fixed amber or green into the surface and need `dark` to
// pick the strength and a readable text colour. The other families take a container colour and its
// matching text colour from the scheme and ignore `dark`.
TicketStatusStyle styleForTicketStatus(std::string_view status, const kit::ColorScheme& s,
                                       bool dark) {
  switch (ticketStatusOf(status)) {
    case TicketStatus::inProgress:
      return {pick("В работе", "In progress"), "timelapse",
              blend(0xFFFFC145u, dark ? 0.22 : 0.3, s.surfaceContainerHighest),
              dark ? 0xFFFFD56Bu : 0xFF6B4C00u};
    case TicketStatus::planned:
      return {pick("В планах", "Planned"), "bookmark_added", s.primaryContainer.argb,
              s.onPrimaryContainer.argb};
    case TicketStatus::review:
      return {pick("На проверке", "In review"), "science", s.tertiaryContainer.argb,
              s.onTertiaryContainer.argb};
    case TicketStatus::done:
      return {pick("Готово", "Done"), "check_circle",
              blend(0xFF34D399u, dark ? 0.22 : 0.3, s.surfaceContainerHighest),
              dark ? 0xFF7CE8AEu : 0xFF0E5A34u};
    case TicketStatus::closed:
      return {pick("Закрыт", "Closed"), "inventory_2", s.surfaceContainerHighest.argb,
              s.onSurfaceVariant.argb};
    // Open leaves the switch and takes the return below it, so the function has a result for every
    // value. With no default label, a compiler can warn when a new family is not handled here.
    case TicketStatus::open:
      break;
  }
  return {pick("Открыт", "Open"), "radio_button_checked", s.secondaryContainer.argb,
          s.onSecondaryContainer.argb};
}

std::string ticketCardTitle(const FeedbackTicket& t) {
  // An id below 1 means the ticket has no number. The kind then stands in for it, and whatever is
  // not "idea" is called a bug.
  std::string title = t.id < 1 ? (t.kind == "idea" ? pick("Идея", "Idea") : pick("Баг", "Bug"))
                               : "#" + std::to_string(t.id);
  // The age is worked out at this call and does not advance by itself. A ticket without a time
  // gets no separator either.
  if (t.time) title += " · " + formatRelativeTime(*t.time);
  return title;
}

std::string ticketPreviewText(const FeedbackTicket& t) {
  if (t.messages.empty()) return pick("Без текста", "No text");
  // The newest message is shown whoever wrote it. An empty body is taken to mean media, which
  // relies on the parser dropping messages that have neither text nor media.
  const std::string& body = t.messages.back().body;
  return body.empty() ? pick("Вложение в Telegram", "Media attachment in Telegram") : body;
}

int ticketSupportReplies(const FeedbackTicket& t) {
  int n = 0;
  // Replies made only of media count as well.
  for (const TicketMessage& m : t.messages) n += m.fromSupport ? 1 : 0;
  return n;
}

// Colours and menu labels are copied into the options here, so a change of theme or language
// reaches the text only when the caller builds it again.
kit::ViewPtr feedbackSelectableText(std::string text, kit::TextStyle style,
                                    const kit::ColorScheme& s) {
  kit::SelectableTextOptions o;
  o.selectionColor = col(s.primary.argb).withOpacity(0.32);
  o.copyLabel = pick("Копировать", "Copy");
  o.selectAllLabel = pick("Выделить всё", "Select all");
  o.menu.width = 200;
  o.menu.background = col(s.surfaceContainerHigh.argb);
  o.menu.border = at(s.outlineVariant.argb, 0.4);
  o.menu.style = line(14, 500, s.onSurface.argb);
  return kit::selectableText(std::move(text), std::move(style), std::move(o));
}

kit::ViewPtr ticketMessageBubble(const TicketMessage& m) {
  // The message is captured by value because the builder runs later and may run again, when the
  // caller's message may no longer exist.
  return kit::builder([m](kit::BuildContext& ctx) -> ViewPtr {
    const kit::ColorScheme& s = themeContextOf(ctx).theme.colors;
    const std::uint32_t accent = s.primary.argb;
    const std::uint32_t muted = s.onSurfaceVariant.argb;
    // The name is expanded and limited to one line: it takes the width left over, pushes the time
    // to the right edge and is the part that gets cut when space is short.
    kit::Children head{
        kit::icon(m.fromSupport ? "support_agent" : "person",
                  {.size = 16, .color = col(m.fromSupport ? accent : muted)}),
        kit::sizedBox(6, std::nullopt),
        kit::expanded(kit::text(
            m.fromSupport ? pick("Команда Zevo Music", "Zevo Music Team") : pick("Вы", "You"),
            line(12, 700, m.fromSupport ? accent : muted), {.maxLines = 1}))};
    if (m.time) head.push_back(kit::text(formatRelativeTime(*m.time), line(11, 500, muted)));
    kit::Children body{
        kit::row(std::move(head), {.crossAxisAlignment = kit::CrossAxisAlignment::center})};
    // Text and media are independent. A message with both gets two rows under its head, and one
    // with media alone gets no empty text row.
    if (!m.body.empty())
      body.push_back(feedbackSelectableText(m.body, line(13, 400, s.onSurface.argb), s));
    if (m.hasMedia)
      body.push_back(kit::row(
          {kit::icon("attach_file", {.size = 15, .color = col(accent)}),
           kit::sizedBox(4, std::nullopt),
           kit::flexible(kit::text(pick("Медиафайл в Telegram", "Media attached via Telegram"),
                                   line(12, 600, accent), {.maxLines = 1}))},
          {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
    kit::BoxDecoration d;
    d.borderRadius = kit::BorderRadius::circular(12);
    // Support's side stands out by an accent border and a tint, 52 % of the primary container over
    // the surface. The blend makes it one opaque colour, so what lies behind the bubble does not
    // show through.
    if (m.fromSupport) {
      d.color = col(blend(s.primaryContainer.argb, 0.52, s.surfaceContainerHigh));
      d.border = kit::BorderSide{at(accent, 0.28), 1, {}};
    } else {
      d.color = col(s.surfaceContainerHigh.argb);
    }
    return kit::keyed(kit::Key(m.fromSupport ? "ticket_bubble_support" : "ticket_bubble_user"),
                      kit::decorated(d, kit::padding(kit::EdgeInsets::all(10),
                                                     kit::column(std::move(body), stacked(6)))));
  });
}

kit::ViewPtr feedbackTicketCard(const FeedbackTicket& t, bool opened, bool marked,
                                std::function<void()> onTap) {
  // Ticket and callback are captured by value, so the card stays valid when the list it was made
  // from is replaced.
  return kit::builder([t, opened, marked, onTap](kit::BuildContext& ctx) -> ViewPtr {
    const kit::ColorScheme& s = themeContextOf(ctx).theme.colors;
    const std::uint32_t accent = s.primary.argb;
    const TicketStatusStyle style = styleForTicketStatus(t.status, s);
    const kit::Color fg = col(style.foreground);
    ViewPtr chip = kit::decorated(
        rounded(col(style.background), 999),
        kit::padding(kit::EdgeInsets::symmetric(9, 4),
                     kit::row({kit::icon(style.icon, {.size = 14, .color = fg}),
                               kit::sizedBox(4, std::nullopt),
                               kit::text(style.label, textStyle(11.5, 700, fg), {.maxLines = 1})},
                              {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                               .mainAxisSize = kit::MainAxisSize::min})));
    // The title is the only expanded child of this row, so a long one is cut while the chip and
    // the arrow keep their size.
    kit::Children upper{
        kit::row({kit::icon(t.kind == "idea" ? "lightbulb" : "bug_report",
                            {.size = 18, .color = col(accent)}),
                  kit::sizedBox(8, std::nullopt),
                  kit::expanded(kit::text(ticketCardTitle(t), line(13, 800, s.onSurface.argb),
                                          {.maxLines = 1})),
                  kit::sizedBox(8, std::nullopt), chip, kit::sizedBox(4, std::nullopt),
                  kit::icon(opened ? "expand_less" : "expand_more",
                            {.size = 20, .color = col(s.onSurfaceVariant.argb)})},
                 {.crossAxisAlignment = kit::CrossAxisAlignment::center})};
    // Preview and reply line exist only while folded; opened, the bubbles below already show the
    // same messages.
    if (!opened) {
      upper.push_back(kit::text(ticketPreviewText(t), line(12.5, 400, s.onSurfaceVariant.argb),
                                {.maxLines = 2}));
      // The line is left out at zero. With two support messages it ends in "(2)".
      if (const int replies = ticketSupportReplies(t); replies > 0)
        upper.push_back(kit::row({kit::icon("support_agent", {.size = 15, .color = col(accent)}),
                                  kit::sizedBox(5, std::nullopt),
                                  kit::text(pick("Есть ответ от команды (", "Team reply (") +
                                                std::to_string(replies) + ")",
                                            line(12, 700, accent), {.maxLines = 1})},
                                 {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
    }
    // Only the upper column is tappable. The bubbles hold selectable text, and a click or drag
    // made to select it must not fold the card.
    kit::Children all{kit::keyed(
        kit::Key("feedback_ticket_head_" + std::to_string(t.id)),
        tappable(onTap, withCursor("pointer", kit::column(std::move(upper), stacked(8)))))};
    if (opened) {
      // The divider sets only its height; its width comes from the stretching column around it.
      all.push_back(kit::sizedBox(std::nullopt, 1.0, kit::colored(at(s.outlineVariant.argb, 0.5))));
      kit::Children messages;
      for (const TicketMessage& m : t.messages) messages.push_back(ticketMessageBubble(m));
      // An empty column would still be a child of the outer one and add another 10 px gap, so it
      // is left out.
      if (!messages.empty()) all.push_back(kit::column(std::move(messages), stacked(10)));
      if (!t.track.empty())
        all.push_back(
            kit::row({kit::icon("music_note", {.size = 15, .color = col(s.onSurfaceVariant.argb)}),
                      kit::sizedBox(5, std::nullopt),
                      kit::expanded(kit::text(t.track, line(12, 500, s.onSurfaceVariant.argb),
                                              {.maxLines = 1}))},
                     {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
    }
    // A marked card differs only in its border: accent colour and 1.4 px instead of a faint 0.8 px
    // outline.
    kit::BoxDecoration d = rounded(white(0.05), 16);
    d.border = marked ? kit::BorderSide{at(accent, 0.55), 1.4, {}}
                      : kit::BorderSide{at(s.outlineVariant.argb, 0.3), 0.8, {}};
    return kit::keyed(kit::Key("feedback_ticket_" + std::to_string(t.id)),
                      kit::decorated(d, kit::padding(kit::EdgeInsets::all(14),
                                                     kit::column(std::move(all), stacked(10)))));
  });
}

}  // namespace zevo::ui
