// The feedback attachment's texts (graphemes, the system line, the track,
// nothing of the home folder or a credential), the version line, the bot
// handle, and the three calls against the fake service.
#include "ui/settings/feedback/feedback_data.h"

#include <gtest/gtest.h>

#include "tests/support/fake_feedback.h"
#include "ui/base/i18n/translate.h"
#include "ui/service/tests/service_fixture.h"

namespace zevo::ui {
namespace {

using Json = nlohmann::json;

// The text is trimmed first, then cut and counted in graphemes. The count is that of the trimmed
// text before the cut: "abcdef" with limit 4 gives "abcd" but counts 6, so a caller can tell how
// far over the limit it is.
TEST(FeedbackTexts, ClipsAndCountsUserPerceivedCharacters) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::string clipped;
    std::size_t count;
  };
  const Case cases[] = {
      {"  abc  ", 10, "abc", 3},
      {"abcdef", 4, "abcd", 6},
      {"😀😀😀", 2, "😀😀", 3},
      {"e\u0301e\u0301", 1, "e\u0301", 2},     // combining accents stay with their letter
      {"👍🏽👍🏽", 1, "👍🏽", 2},  // a skin tone is one character
      {"\n\t ", 5, "", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clipText(c.text, c.limit), c.clipped) << c.text;
    EXPECT_EQ(graphemeCount(c.text), c.count) << c.text;
  }
}

TEST(FeedbackTexts, DeviceTrackAndScrubbing) {
  // The size is rounded, not truncated (819.6 becomes 820), and runs of whitespace in the system
  // line shrink to one space, with the trailing newline dropped.
  EXPECT_EQ(describeDevice({1280.4, 819.6}, std::string("6.1.0-18-amd64   #1  SMP\n")),
            "Linux 6.1.0-18-amd64 #1 SMP (1280x820)");
  EXPECT_EQ(describeDevice({1000, 700}, std::nullopt), "Linux (1000x700)");
  // A blank system line counts as a missing one; no double space is left behind.
  EXPECT_EQ(describeDevice({1000, 700}, std::string("  ")), "Linux (1000x700)");
  // The cap of 80 covers the whole line, prefix and size included.
  EXPECT_LE(graphemeCount(describeDevice({1000, 700}, std::string(200, 'x'))), 80u);
  // Without the second argument the system line comes from the machine running the test, so just
  // the prefix can be checked.
  EXPECT_TRUE(describeDevice({640, 480}).starts_with("Linux ")) << "the running system";

  // A remote track is named by source and id. A local track's id is its path, so for that source
  // the id is left out and the brackets hold the source alone.
  core::Track remote{"soundcloud", "1001", "Night Drive", "Artist", {}, 200, "http://127.0.0.1/s"};
  EXPECT_EQ(feedbackTrackText(remote), "Artist — Night Drive [soundcloud:1001]");
  core::Track local{"local", "/home/anna/Music/secret.mp3", "Song", "Me", {},
                    100,     "/home/anna/Music/secret.mp3"};
  EXPECT_EQ(feedbackTrackText(local), "Me — Song [local]");

  // The token's value ends at the ampersand, so q=1 survives. The home folder is replaced as a
  // whole path component: /home/annabel merely begins with the same letters and stays.
  EXPECT_EQ(
      scrubFeedbackText("GET /x?token=abc&q=1\nopened /home/anna/Music/a.mp3 for /home/annabel",
                        "/home/anna"),
      "GET /x?token=<redacted>&q=1\nopened ~/Music/a.mp3 for /home/annabel");
  // The scheme word stays and what follows it goes.
  EXPECT_EQ(scrubFeedbackText("Authorization: Bearer xyz", "/home/anna"),
            "Authorization: Bearer <redacted>");
  EXPECT_EQ(scrubFeedbackText("one\n\ntwo", "/"), "one\n\ntwo") << "lines are kept";
}

TEST(FeedbackTexts, TheAttachmentWithoutAPlayerHasNoTrack) {
  // Sixty digits go in and 48 come out: the version is cut to its limit rather than refused.
  const FeedbackAttachment a = buildFeedbackAttachment(std::string(60, '9'), {800, 600});
  EXPECT_EQ(a.appVersion, std::string(48, '9'));
  EXPECT_TRUE(a.device.starts_with("Linux ")) << a.device;
  EXPECT_EQ(a.track, std::nullopt);
  EXPECT_TRUE(a.logs.ends_with("Плеер не активен")) << a.logs;
  // The idle line takes the language current when the attachment is built, so a, built earlier,
  // keeps its Russian text.
  i18n::uiLanguage().set("en");
  EXPECT_TRUE(buildFeedbackAttachment("1", {800, 600}).logs.ends_with("Player idle"));
  // The language is shared by the whole process; later tests expect Russian.
  i18n::uiLanguage().set("ru");
  // An absent track is left out of the body, not sent as null. With neither text nor attachment,
  // kind is the one key left.
  const Json body = feedbackBody("bug", std::string("text"), a);
  EXPECT_FALSE(body.contains("track"));
  EXPECT_EQ(body["kind"], "bug");
  EXPECT_EQ(Json(feedbackBody("idea", std::nullopt, std::nullopt)), (Json{{"kind", "idea"}}));
}

TEST(FeedbackTexts, VersionLineAndBotHandle) {
  struct Case {
    const char* version;
    const char* build;
    const char* text;
  };
  // Build 4086 shows as 86, the same as a plain 86. An empty build drops the plus sign, and an
  // empty version gives an empty line whatever the build.
  const Case cases[] = {{"1.4.60", "4086", "1.4.60+86"},
                        {"1.4.60", "86", "1.4.60+86"},
                        {" 0.1.0 ", "1", "0.1.0+1"},
                        {"0.1.0", "", "0.1.0"},
                        {"", "5", ""}};
  for (const auto& c : cases) EXPECT_EQ(feedbackVersionText(c.version, c.build), c.text) << c.build;
  EXPECT_FALSE(appVersionText().empty()) << "the build's own version";
  EXPECT_EQ(appVersionText().find("1.4.60"), std::string::npos);

  struct Handle {
    const char* env;
    std::optional<std::string> handle;
  };
  // A leading @ and outer spaces are removed. What remains is refused when it is too short or
  // holds a slash, a dot or a space, as it becomes part of a link.
  const Handle handles[] = {{"@zevo_support", "zevo_support"},
                            {" helpbot ", "helpbot"},
                            {"ab", std::nullopt},
                            {"bad/../x", std::nullopt},
                            {"a b c", std::nullopt}};
  for (const auto& h : handles) {
    zevo::test::EnvGuard env("ZEVO_SUPPORT_TELEGRAM", std::string(h.env));
    EXPECT_EQ(supportBotHandle(), h.handle) << h.env;
  }
  {
    zevo::test::EnvGuard unset("ZEVO_SUPPORT_TELEGRAM", std::nullopt);
    EXPECT_EQ(supportBotHandle(), std::nullopt) << "no built-in bot";
  }
  EXPECT_EQ(supportBotLink("helpbot"), "https://t.me/helpbot");
}

// The fake service and the client get the same token, so the calls below run signed in. The fake_
// and client_ they use belong to the base class and so exist before this constructor runs.
class FeedbackCalls : public testing::ServiceTest {
 protected:
  FeedbackCalls() {
    feedback_.set_token("t-1");
    run(client_->setSession("t-1", Json{{"id", 7}}));
  }
  zevo::test::FakeFeedback feedback_{fake_};
};

TEST_F(FeedbackCalls, SubmitAnswersTheTicketIdOrZero) {
  struct Case {
    std::optional<std::string> answer;
    long long id;
  };
  // No answer set means the fake's own, which numbers the ticket 101. When both ids are present
  // ticket_id wins, a fraction is truncated (9.7 gives 9), and an object with neither still counts
  // as sent, with id 0.
  const Case cases[] = {{std::nullopt, 101},
                        {R"({"id": 17})", 17},
                        {R"({"ticket_id": 5, "id": 17})", 5},
                        {R"({})", 0},
                        {R"({"ticket_id": 9.7})", 9}};
  for (const auto& c : cases) {
    feedback_.set_submit_answer(c.answer);
    EXPECT_EQ(run(submitFeedback(*client_, "bug", "  it broke  ", std::nullopt)), c.id);
  }
  // A number in quotes is not converted: the call fails instead of reporting 0, which would read
  // as a success without an id.
  feedback_.set_submit_answer(R"({"id": "17"})");
  EXPECT_EQ(failureCode(submitFeedback(*client_, "bug", "text", std::nullopt)), "bad_answer");
  const auto sent = feedback_.submitted();
  ASSERT_FALSE(sent.empty());
  // The text goes out trimmed, and a missing attachment adds no keys.
  EXPECT_EQ(sent.front(), (Json{{"kind", "bug"}, {"text", "it broke"}}));
  for (const auto& r : fake_.requests_to("POST", "/api/feedback/submit"))
    EXPECT_EQ(r.header("Cache-Control"), "no-cache");
}

TEST_F(FeedbackCalls, ContextFallsBackToTheBotAndTicketsSkipNonObjects) {
  const std::string bot = "https://t.me/helpbot";
  struct Case {
    std::optional<Json> link;
    std::string expected;
  };
  // A missing, empty or foreign link gives way to the bot's. The fourth case has t.me in its path
  // but another host, so a plain substring search would wrongly accept it. Outer spaces are
  // trimmed before the test.
  const Case cases[] = {{Json("https://t.me/zevo_bot?start=c1"), "https://t.me/zevo_bot?start=c1"},
                        {std::nullopt, bot},
                        {Json(""), bot},
                        {Json("https://evil.example/t.me/"), bot},
                        {Json("  https://t.me/x  "), "https://t.me/x"}};
  for (const auto& c : cases) {
    feedback_.set_context_link(c.link);
    EXPECT_EQ(run(postFeedbackContext(*client_, "idea", std::nullopt, bot)), c.expected);
  }
  // A link of the wrong type is an error, unlike a missing one, and does not fall back.
  feedback_.set_context_link(Json(5));
  EXPECT_EQ(failureCode(postFeedbackContext(*client_, "idea", std::nullopt, bot)), "bad_answer");

  feedback_.add_ticket(Json{{"id", 3},
                            {"kind", "idea"},
                            {"status", "In_Progress"},
                            {"text", "more <b>colours</b>"},
                            {"admin_reply", "soon"},
                            {"track", "Neon Rider — Night Drive"}});
  // An entry that is not an object is dropped without failing the list, so two entries give one
  // ticket.
  feedback_.add_ticket(Json(7));
  const auto tickets = run(getFeedbackTickets(*client_));
  ASSERT_EQ(tickets.size(), 1u);
  EXPECT_EQ(tickets[0].id, 3);
  // The status is matched without regard to case: the service sent In_Progress.
  EXPECT_EQ(ticketStatusOf(tickets[0].status), TicketStatus::inProgress);
  EXPECT_EQ(tickets[0].track, "Neon Rider — Night Drive");
  // This ticket has no message list, so the conversation is made from text and admin_reply, in
  // that order. The first flag marks the team's message, and tags are stripped from the body.
  ASSERT_EQ(tickets[0].messages.size(), 2u);
  EXPECT_EQ(tickets[0].messages[0], (TicketMessage{false, "more colours", false, std::nullopt}));
  EXPECT_EQ(tickets[0].messages[1], (TicketMessage{true, "soon", false, std::nullopt}));
}

// The preview's copy: four lines, the track line saying so when nothing
// plays.
TEST(FeedbackCopy, FourLinesWithTheTrackOrItsAbsence) {
  // The logs hold a line break of their own and are appended as they are, without a label, so they
  // come last.
  FeedbackAttachment a{"1.4.60+86", "Linux 6.1 (1280x820)", std::nullopt, "startup: 210 ms\nidle"};
  EXPECT_EQ(feedbackCopyText(a),
            "app_version: 1.4.60+86\ndevice: Linux 6.1 (1280x820)\ntrack: Ничего не играет\n"
            "startup: 210 ms\nidle");
  a.track = "Neon Rider — Night Drive [soundcloud:1001]";
  EXPECT_EQ(feedbackTrackLine(a), "Neon Rider — Night Drive [soundcloud:1001]");
  i18n::uiLanguage().set("en");
  // The absence is worded when the line is made, so the same attachment reads differently after a
  // language change.
  a.track.reset();
  EXPECT_EQ(feedbackTrackLine(a), "Nothing playing");
  i18n::uiLanguage().set("ru");
}

}  // namespace
}  // namespace zevo::ui
