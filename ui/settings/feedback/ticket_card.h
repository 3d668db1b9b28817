#pragma once
// A support ticket as the user's tickets list shows it: its status chip in
// the status family's colours, a folded preview or the whole conversation,
// and the bubbles of that conversation. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "toolkit/theme/scheme.h"
#include "toolkit/ui/text/text_style.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/settings/feedback/feedback_data.h"

namespace zevo::ui {

struct TicketStatusStyle {
  std::string label;  // in the UI language
  std::string icon;   // an icon-font glyph
  std::uint32_t background = 0, foreground = 0;
};
// `dark`: the theme's brightness is dark.
TicketStatusStyle styleForTicketStatus(std::string_view status, const kit::ColorScheme& scheme,
                                       bool dark = true);

// "#<id>" (or "Идея"/"Баг" without a number), then "· " and how long ago.
std::string ticketCardTitle(const FeedbackTicket& ticket);
// Folded: the last message's text ("Вложение в Telegram" when it has
// none, "Без текста" without messages).
std::string ticketPreviewText(const FeedbackTicket& ticket);
int ticketSupportReplies(const FeedbackTicket& ticket);

// Tapping the header, the preview and the reply line runs `onTap`; the
// opened conversation below the divider is not part of that area.
kit::ViewPtr feedbackTicketCard(const FeedbackTicket& ticket, bool opened, bool marked,
                                std::function<void()> onTap);
kit::ViewPtr ticketMessageBubble(const TicketMessage& message);

// Read-only text of the feedback screens that the user selects with the
// mouse and copies, with its highlight and menu in the scheme's colours and
// the menu rows in the UI language.
kit::ViewPtr feedbackSelectableText(std::string text, kit::TextStyle style,
                                    const kit::ColorScheme& scheme);

}  // namespace zevo::ui
