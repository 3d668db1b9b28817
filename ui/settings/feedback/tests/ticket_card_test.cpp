// Support tickets: the conversation assembled from the service's record,
// the status families with their synonyms and colours, and the card's
// title, preview and reply count.
#include "ui/settings/feedback/ticket_card.h"

#include <gtest/gtest.h>

#include "toolkit/theme/scheme.h"
#include "ui/base/i18n/translate.h"

namespace zevo::ui {
namespace {

using Json = nlohmann::json;

// The two helpers leave the time unset, so a table case also fails if the parser gives a message a
// time that the record does not hold.
TicketMessage user(std::string body, bool media = false) {
  return {false, std::move(body), media, std::nullopt};
}
TicketMessage support(std::string body, bool media = false) {
  return {true, std::move(body), media, std::nullopt};
}

TEST(TicketMessages, Table) {
  struct Case {
    const char* name;
    Json ticket;
    std::vector<TicketMessage> expected;
  };
  // The cases fix how the conversation is put together. The ticket's own text opens it as a user
  // message unless the list already holds one from the user. A sender is matched without regard to
  // case, and is_admin makes a message support's even when its sender is "user". The separate
  // reply goes last and is compared with support messages only, so the user saying "thanks" does
  // not hide a reply of "thanks". List entries that are not objects, such as the 5, are skipped.
  const std::vector<Case> cases{
      {"the text alone", Json{{"text", "crash<br>on start"}}, {user("crash\non start")}},
      {"a user message hides the ticket's own text",
       Json{{"text", "crash"}, {"messages", Json::array({Json{{"body", "it crashes"}}})}},
       {user("it crashes")}},
      {"support-only messages come after the text",
       Json{{"text", "crash"},
            {"messages",
             Json::array({Json{{"sender", "Support"}, {"body", "which screen?"}},
                          Json{{"sender", "user"}, {"is_admin", true}, {"text", "fixed"}}})}},
       {user("crash"), support("which screen?"), support("fixed")}},
      {"a reply said already is not added twice",
       Json{{"text", "crash"},
            {"messages", Json::array({Json{{"sender", "admin"}, {"body", "fixed"}}})},
            {"admin_reply", "fixed"}},
       {user("crash"), support("fixed")}},
      {"a reply equal to a user message is added",
       Json{{"messages", Json::array({Json{{"body", "thanks"}}})}, {"reply", "thanks"}},
       {user("thanks"), support("thanks")}},
      {"media without text stays, empty without media goes",
       Json{{"messages", Json::array({Json{{"body", ""}, {"media_kind", "photo"}},
                                      Json{{"body", ""}}, 5, Json{{"has_media", true}}})}},
       {user("", true), user("", true)}},
      {"messages that are not a list count as none",
       Json{{"text", ""}, {"media_kind", 0}, {"messages", "x"}},
       {user("", true)}},
      {"nothing at all", Json::object(), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseTicketMessages(c.ticket), c.expected) << c.name;
}

TEST(TicketMessages, TimesComeFromTheMessagesOrTheTicket) {
  const auto at = [](long long s) { return WallTime(std::chrono::seconds(s)); };
  // The two stamps use different units on purpose: created_at is in seconds and updated_at in
  // milliseconds, so 1700000500000 must come out as 1700000500 seconds. The ticket's text takes
  // the creation time and the reply takes the update time.
  const auto m = parseTicketMessages(Json{{"text", "crash"},
                                          {"created_at", 1700000000},
                                          {"updated_at", 1700000500000LL},
                                          {"admin_reply", "ok"}});
  // The size is asserted because the next checks index both messages.
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].time, at(1700000000));
  EXPECT_EQ(m[1].time, at(1700000500));
  const auto t = parseFeedbackTicket(Json{{"created_at", 1700000000}});
  EXPECT_EQ(t.time, at(1700000000)) << "created_at when never updated";
  EXPECT_EQ(t.status, "open");
}

TEST(TicketStatuses, SynonymsLabelsAndColours) {
  // Only the colours that the checks compare are set. The black surface makes a blended colour
  // simply the tint times its alpha.
  kit::ColorScheme s;
  s.primaryContainer = kit::ArgbColor(0xFF281E4Cu);
  s.onPrimaryContainer = kit::ArgbColor(0xFFE9E0FFu);
  s.surfaceContainerHighest = kit::ArgbColor(0xFF000000u);
  s.secondaryContainer = kit::ArgbColor(0xFF201A38u);
  struct Case {
    const char* status;
    const char* label;
  };
  // Case is ignored and several spellings share a family. An empty status and one outside the
  // known families, such as "answered", both read as open.
  for (const Case& c : std::vector<Case>{{"IN_progress", "В работе"},
                                         {"work", "В работе"},
                                         {"plan", "В планах"},
                                         {"beta_check", "На проверке"},
                                         {"review", "На проверке"},
                                         {"Fixed", "Готово"},
                                         {"rejected", "Закрыт"},
                                         {"", "Открыт"},
                                         {"open", "Открыт"},
                                         {"answered", "Открыт"}})
    EXPECT_EQ(styleForTicketStatus(c.status, s).label, c.label) << c.status;
  const TicketStatusStyle planned = styleForTicketStatus("planned", s);
  EXPECT_EQ(planned.background, 0xFF281E4Cu);
  EXPECT_EQ(planned.foreground, 0xFFE9E0FFu);
  // Amber at 22 % over black in the dark theme, 30 % in a light one.
  EXPECT_EQ(styleForTicketStatus("working", s).background, 0xFF382A0Fu);
  EXPECT_EQ(styleForTicketStatus("working", s).foreground, 0xFFFFD56Bu);
  // The third argument asks for the light theme's variant; the calls that omit it get the dark
  // one.
  EXPECT_EQ(styleForTicketStatus("done", s, false).foreground, 0xFF0E5A34u);
  // Green 34D399 at 0.22 over black: 52, 211 and 153 become 11.44, 46.42 and 33.66, which round to
  // 11, 46 and 34, or 0B2E22.
  EXPECT_EQ(styleForTicketStatus("done", s).background, 0xFF0B2E22u);
  EXPECT_EQ(styleForTicketStatus("open", s).background, 0xFF201A38u);
  // The label is chosen at the call, so the switch shows at once. Russian is set again afterwards
  // because the language is shared with the tests that follow.
  i18n::uiLanguage().set("en");
  EXPECT_EQ(styleForTicketStatus("testing", s).label, "In review");
  i18n::uiLanguage().set("ru");
}

TEST(TicketCard, TitlePreviewAndReplies) {
  // The clock is pinned 3600 seconds after the bug's updated_at, which makes its age exactly one
  // hour. It is shared too, so the real clock is put back at the end.
  relativeTimeClock() = [] { return WallTime(std::chrono::seconds(1700003600)); };
  // With no id, time or messages the title is the kind alone, with no separator after it.
  FeedbackTicket idea = parseFeedbackTicket(Json{{"kind", "idea"}});
  EXPECT_EQ(ticketCardTitle(idea), "Идея");
  EXPECT_EQ(ticketPreviewText(idea), "Без текста");
  FeedbackTicket bug = parseFeedbackTicket(Json{
      {"id", 12},
      {"updated_at", 1700000000},
      {"messages",
       Json::array({Json{{"body", "crash"}}, Json{{"sender", "admin"}, {"media_kind", "video"}}})},
      {"admin_reply", "fixed in 1.5"}});
  EXPECT_EQ(ticketCardTitle(bug), "#12 · 1 ч назад");
  EXPECT_EQ(ticketPreviewText(bug), "fixed in 1.5");
  // One reply is the video without text, the other comes from admin_reply.
  EXPECT_EQ(ticketSupportReplies(bug), 2) << "the reply added from admin_reply counts";
  // Dropping the last reply leaves the video as the newest message. It has no text, so the preview
  // names the attachment.
  bug.messages.pop_back();
  EXPECT_EQ(ticketPreviewText(bug), "Вложение в Telegram");
  // An id of 0 counts as no number, and a missing kind is titled as a bug.
  EXPECT_EQ(ticketCardTitle(parseFeedbackTicket(Json{{"id", 0}})), "Баг");
  relativeTimeClock() = [] { return std::chrono::system_clock::now(); };
}

}  // namespace
}  // namespace zevo::ui
