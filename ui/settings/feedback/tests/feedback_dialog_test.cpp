// The feedback dialog on a headless root over the fake service: a report
// refused below four characters, then sent with its attachment (no token,
// no home folder) and answered with its ticket; the attachment left off;
// the tickets tab with a failed first load, its retry and a failed refresh
// that keeps the list; the conversation and the logs as text to select and
// copy; the signed-out form; goldens in both languages.
#include "ui/settings/feedback/feedback_dialog.h"

#include <cairo.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "tests/support/fake_feedback.h"
#include "tests/support/main_loop.h"
#include "tests/support/png_compare.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/overlays/selectable_text.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/text_area.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/player_screens/tests/screen_harness.h"
#include "ui/service/tests/service_fixture.h"
#include "ui/settings/feedback/feedback_data.h"
#include "ui/settings/tests/settings_golden.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

using Json = nlohmann::json;

// Depth first, returning the first paragraph whose whole text equals the given one. A part of a
// text is no hit: "#5" does not find "#5 · more", so expected strings must be complete.
kit::RenderNode* findText(kit::RenderNode* n, const std::string& text) {
  if (auto* p = dynamic_cast<kit::RenderParagraph*>(n); p && p->textLayout().text() == text)
    return n;
  for (auto& c : n->children())
    if (auto* hit = findText(c.get(), text)) return hit;
  return nullptr;
}
// Fields come out in tree order, which is what lets type() take the first one.
void collectEditables(kit::RenderNode* n, std::vector<kit::RenderEditableArea*>& out) {
  if (auto* e = dynamic_cast<kit::RenderEditableArea*>(n)) out.push_back(e);
  for (auto& c : n->children()) collectEditables(c.get(), out);
}

// Runs the dialog without a window: the tests set the view, move the frame clock by hand and read
// the results from the render tree. A test starts signed out; signIn uses the token the fake
// already accepts.
class FeedbackDialogTest : public testing::ServiceTest {
 protected:
  // Fonts from the source tree are registered before the first layout, so text measures alike from
  // machine to machine and the goldens can be compared.
  static void SetUpTestSuite() { registerSourceTreeFonts(); }
  FeedbackDialogTest() { feedback_.set_token("t-1"); }
  ~FeedbackDialogTest() override {
    // The dialog is taken down here, while the client it points to is still alive; the base class
    // destroys that later.
    root.setView(kit::sizedBox(0, 0));
    frames(1);
    i18n::uiLanguage().set("ru");
  }
  void signIn() { run(client_->setSession("t-1", Json{{"id", 7}})); }
  // The view is emptied before the new dialog goes in, otherwise the old state could be kept along
  // with its tab and typed text. The options are captured by value, as the navigator's builder can
  // run after this returns.
  void show(FeedbackDialogOptions o = {}) {
    o.api = client_.get();
    o.onClose = [this] { ++closes; };
    root.setView(kit::sizedBox(0, 0));  // a fresh dialog
    frames(1);
    ThemeContext t;
    t.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
    t.presetId = "obsidian_violet";
    const kit::Color bg = kit::Color::fromARGB(t.theme.colors.surface.argb);
    root.setView(provideAppTheme(t, kit::navigator([o, bg](kit::BuildContext&) {
                                   return kit::colored(bg, kit::scrollView(feedbackDialog(o)));
                                 })));
    frames(3);
  }
  // Each step first drains the GLib events that are ready, without blocking, so finished work is
  // seen by the frame that follows. The frame clock then moves 200 ms: three frames cover 600 ms
  // of animation whatever the real time.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      nowUs += 200'000;
      root.beginFrame(kit::FrameTime(nowUs));
      kit::testing::pump(root, size);
    }
  }
  // For results that arrive through the main loop. The condition given to pump_until is never
  // true, so each round waits its full span before a frame is drawn. It gives up after 300 rounds
  // and returns the last state, so a failure shows in the caller's assertion.
  bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 300; ++i) {
      if (done()) return true;
      zevo::test::pump_until([] { return false; }, 10);
      frames(1);
    }
    return done();
  }
  bool shows(const std::string& text) {
    return root.renderRoot() && findText(root.renderRoot(), text);
  }
  // The wait keeps this tap from pairing with the one before into a double press. A failed ASSERT
  // leaves just this helper; the test itself goes on.
  void tapText(const std::string& text) {
    kit::RenderNode* n = findText(root.renderRoot(), text);
    ASSERT_NE(n, nullptr) << text;
    mouse.wait(500);
    mouse.tap(n->rectIn(nullptr).center());
    frames(2);
  }
  // For controls without a text of their own, or whose text changes with the language.
  void tapKey(const std::string& key) {
    auto at = test::boundsOfKey(root, kit::Key(key));
    ASSERT_TRUE(at) << key;
    mouse.wait(500);
    mouse.tap(at->center());
    frames(2);
  }
  // The tap gives the first field the focus, without which there is no text input to commit to.
  // The text is added to what the field holds: "!" after three emoji makes four characters.
  void type(const std::string& text) {
    std::vector<kit::RenderEditableArea*> fields;
    collectEditables(root.renderRoot(), fields);
    ASSERT_FALSE(fields.empty());
    mouse.wait(500);
    mouse.tap(fields[0]->rectIn(nullptr).center());
    frames(1);
    auto* input = root.focusManager().textInput();
    ASSERT_NE(input, nullptr);
    input->commitText(text);
    frames(1);
  }
  // The whole root, or only `part` of it (without what differs by machine).
  // Runs `check` with the UI in English, then back in Russian.
  void inEnglish(const std::function<void()>& check) {
    // Ends in Russian whatever was set before, so it suits tests that run in Russian. The frames
    // let the open dialog rebuild in the new language.
    i18n::uiLanguage().set("en");
    frames(2);
    check();
    i18n::uiLanguage().set("ru");
    frames(2);
  }
  ::testing::AssertionResult golden(const std::string& name,
                                    std::optional<kit::Rect> part = std::nullopt) {
    // The whole root is drawn first and the wanted part copied out of it, so a part looks just as
    // it does in place. The inner blocks release each cairo context before its surface is read.
    frames(3);
    kit::CairoSurface whole(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
    {
      kit::CairoContext cr(cairo_create(whole.get()));
      root.render(cr.get(), size);
    }
    const kit::Rect r = part.value_or(kit::Rect::fromLTWH(0, 0, size.width, size.height));
    kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(std::ceil(r.width())),
                                                     int(std::ceil(r.height()))));
    {
      kit::CairoContext cr(cairo_create(img.get()));
      // The offset is rounded down to whole pixels so the copy is not resampled, and the size up:
      // a part at left 12.6 and 100.2 wide is copied from pixel 12 into an image of 101.
      cairo_set_source_surface(cr.get(), whole.get(), -std::floor(r.left), -std::floor(r.top));
      cairo_paint(cr.get());
    }
    return zevo::test::matches_golden(img.get(),
                                      std::filesystem::path(ZEVO_SOURCE_DIR) /
                                          "ui/settings/feedback/tests/golden" / (name + ".png"),
                                      dir_.path(), {24, 400, {}});
  }

  zevo::test::FakeFeedback feedback_{fake_};
  // Declared before mouse, which is built from it and must be destroyed first.
  kit::UiRoot root;
  // Both the layout size and the pixel size of a full golden.
  kit::Size size{560, 900};
  std::int64_t nowUs = 1'000'000;
  kit::testing::FakePointer mouse{root, 1, kit::PointerDeviceKind::mouse};
  int closes = 0;
};

TEST_F(FeedbackDialogTest, AReportIsRefusedUnderFourCharactersThenSentWithItsAttachment) {
  signIn();
  show();
  // Three characters to the user but twelve bytes in UTF-8, so a limit counted in bytes would let
  // it through.
  type("😀😀😀");
  tapText("Отправить баг-репорт");
  EXPECT_TRUE(shows("Введите хотя бы 4 символа"));
  // The refusal comes before any request is made.
  EXPECT_TRUE(feedback_.submitted().empty());
  type("!");
  // Typing clears the message; no second press of the button is needed.
  EXPECT_FALSE(shows("Введите хотя бы 4 символа"));
  EXPECT_TRUE(golden("feedback_form_ru"));
  inEnglish([&] { EXPECT_TRUE(golden("feedback_form_en")); });
  tapText("Показать, что будет отправлено");
  EXPECT_TRUE(shows("Плеер не активен"));
  EXPECT_TRUE(shows("Трек: Ничего не играет"));

  tapText("Отправить баг-репорт");
  // 101 is the id the fake gives when no answer is set.
  ASSERT_TRUE(waitFor([&] { return shows("Обращение #101"); }));
  const auto sent = feedback_.submitted();
  ASSERT_EQ(sent.size(), 1u);
  const Json& body = sent[0];
  EXPECT_EQ(body["kind"], "bug");
  EXPECT_EQ(body["text"], "😀😀😀!");
  EXPECT_EQ(body["app_version"], appVersionText());
  EXPECT_TRUE(body["device"].get<std::string>().starts_with("Linux ")) << body.dump();
  EXPECT_FALSE(body.contains("track"));
  // The whole body is searched as text, so a token or path in the logs is found just as one in a
  // field of its own.
  const std::string all = body.dump();
  EXPECT_EQ(all.find("t-1"), std::string::npos) << "no token";
  // A home folder of "/" is skipped: a single slash can turn up in the body without being a path
  // to it.
  if (const char* home = g_get_home_dir(); home && std::string(home).size() > 1) {
    EXPECT_EQ(all.find(home), std::string::npos) << "no home folder";
  }
  EXPECT_TRUE(shows("Баг-репорт отправлен!"));
  EXPECT_TRUE(golden("feedback_sent_ru"));
  inEnglish([&] { EXPECT_TRUE(golden("feedback_sent_en")); });

  // "Мои обращения" lists it unfolded; "Отправить ещё" comes back empty.
  tapText("Мои обращения");
  // The fake lists what was submitted, so the new ticket comes back through a real list request.
  ASSERT_TRUE(waitFor([&] { return shows("#101 · только что"); }));
  EXPECT_TRUE(shows("Открыт"));
  // Leaving for another tab drops the sent page, so the bug tab shows the form again.
  tapText("Баг");
  EXPECT_FALSE(shows("Баг-репорт отправлен!"));
}

TEST_F(FeedbackDialogTest, AReportOfSeveralLinesKeepsItsLineBreaksAndTheFieldGrows) {
  signIn();
  show();
  type("Шаги:");
  std::vector<kit::RenderEditableArea*> fields;
  collectEditables(root.renderRoot(), fields);
  ASSERT_EQ(fields.size(), 1u);
  // Taken with the first line already typed, so it is the height at one line of text.
  const double empty = fields[0]->size().height;
  for (const char* line :
       {"1. открыть настройки", "2. нажать «Эквалайзер»", "3. закрыть", "4. снова"}) {
    // Line breaks go in as key presses and the text through the text input, the two ways a
    // keyboard reaches the field. Four rounds after the first line make five lines.
    root.dispatchKey({kit::KeyPhase::down, kit::keys::kReturn, {}, 0});
    frames(1);
    root.focusManager().textInput()->commitText(line);
    frames(1);
  }
  // Collected again, since a rebuild may have replaced the render nodes.
  fields.clear();
  collectEditables(root.renderRoot(), fields);
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0]->lineCount(), 5);
  EXPECT_GT(fields[0]->size().height, empty * 1.5) << "five lines make the field taller";
  tapText("Отправить баг-репорт");
  ASSERT_TRUE(waitFor([&] { return shows("Обращение #101"); }));
  const auto sent = feedback_.submitted();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["text"],
            "Шаги:\n1. открыть настройки\n2. нажать «Эквалайзер»\n3. закрыть\n4. снова");
}

TEST_F(FeedbackDialogTest, AnIdeaWithoutTheAttachmentAndAnIdWithoutAChip) {
  signIn();
  // An answer without an id is still a success, with id 0. The sent page must then leave the
  // number out rather than show #0.
  feedback_.set_submit_answer(R"({})");
  show({.initialTab = "idea"});
  type("more colours");
  // Turns the attachment off; the line that unfolds its preview goes with it.
  tapKey("feedback_attach");
  EXPECT_FALSE(shows("Показать, что будет отправлено"));
  tapText("Отправить идею");
  ASSERT_TRUE(waitFor([&] { return shows("Идея отправлена!"); }));
  const auto sent = feedback_.submitted();
  ASSERT_EQ(sent.size(), 1u);
  // Compared as a whole, so an extra key such as the version or the device would fail it.
  EXPECT_EQ(sent[0], (Json{{"kind", "idea"}, {"text", "more colours"}})) << "nothing attached";
  EXPECT_FALSE(shows("Обращение #0"));
  tapText("Отправить ещё");
  // The form comes back on the idea tab, not on the bug report.
  EXPECT_TRUE(shows("Отправить идею"));
  std::vector<kit::RenderEditableArea*> fields;
  collectEditables(root.renderRoot(), fields);
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_FALSE(shows("more colours")) << "the form is empty again";
}

TEST_F(FeedbackDialogTest, TicketsRetryAfterAFailedFirstLoadAndKeepTheListOnAFailedRefresh) {
  signIn();
  feedback_.add_ticket(Json{{"id", 5},
                            {"kind", "idea"},
                            {"status", "planned"},
                            {"text", "more colours"},
                            {"admin_reply", "In the next release"}});
  feedback_.add_ticket(
      Json{{"id", 4}, {"kind", "bug"}, {"status", "in_progress"}, {"text", "crash on start"}});
  // Set before show, as the tab asks for the list as soon as it opens. One failure is armed, so
  // the retry succeeds.
  feedback_.fail_lists(1);
  show({.initialTab = "tickets"});
  ASSERT_TRUE(waitFor([&] { return shows("Не удалось загрузить обращения"); }));
  tapText("Повторить");
  ASSERT_TRUE(waitFor([&] { return shows("#5"); }));
  // The first ticket of the list opens by itself; the second stays folded and shows its status.
  EXPECT_TRUE(shows("In the next release")) << "the first ticket unfolds";
  EXPECT_TRUE(shows("В планах"));
  EXPECT_TRUE(shows("В работе"));
  EXPECT_TRUE(golden("feedback_tickets_ru"));
  inEnglish([&] { EXPECT_TRUE(golden("feedback_tickets_en")); });
  tapText("#5");  // folds it
  // Folding hides the conversation, the team's name included, and puts a summary with the number
  // of replies in its place.
  EXPECT_FALSE(shows("Команда Zevo Music"));
  EXPECT_TRUE(shows("Есть ответ от команды (1)"));
  feedback_.fail_lists(1);
  // A failed refresh leaves the screen as it was, so there is nothing on it to wait for. The test
  // waits for the request to reach the fake, then gives the answer a few frames to arrive.
  const auto before = fake_.requests_to("GET", "/api/feedback/my").size();
  tapKey("feedback_refresh");
  ASSERT_TRUE(
      waitFor([&] { return fake_.requests_to("GET", "/api/feedback/my").size() > before; }));
  frames(5);
  EXPECT_TRUE(shows("#5")) << "a failed refresh keeps the list";
  EXPECT_FALSE(shows("Не удалось загрузить обращения"));
}

TEST_F(FeedbackDialogTest, TheConversationAndTheLogsAreTextToSelectAndCopy) {
  signIn();
  // Neither kind nor status is given; the ticket has to be shown all the same.
  feedback_.add_ticket(
      Json{{"id", 9}, {"text", "crash on start"}, {"admin_reply", "Fixed in the next release"}});
  show({.initialTab = "tickets"});
  ASSERT_TRUE(waitFor([&] { return shows("Fixed in the next release"); }));
  // The cast gives null for a plain paragraph, which would show the same text but could not be
  // selected.
  auto* reply = dynamic_cast<kit::RenderSelectableText*>(
      findText(root.renderRoot(), "Fixed in the next release"));
  ASSERT_NE(reply, nullptr) << "the bubble's body is selectable text";
  // Turns a byte offset into a point on screen: one pixel right of the caret at that byte, halfway
  // down the line. The texts used are ASCII, so bytes and letters agree.
  auto pointAt = [](kit::RenderSelectableText* n, std::size_t byte) {
    const kit::Rect c = n->textLayout().caretRect(int(byte));
    return n->rectIn(nullptr).topLeft() + kit::Offset{c.left + 1, c.top + c.height() / 2};
  };
  // The callback writes to a local by reference, so this holds only while the clipboard answers
  // before requestText returns.
  auto clipboard = [&] {
    std::optional<std::string> held;
    root.focusManager().clipboard().requestText([&](std::optional<std::string> t) { held = t; });
    return held;
  };
  // A double press takes the word; it leaves the card open, as the
  // conversation is not part of the card's tap.
  mouse.wait(1000);
  for (int i = 0; i < 2; ++i) {
    // Byte 10 is the h of "the", which spans bytes 9 to 11. The second press follows about 100 ms
    // after the first, close enough to count as a double one.
    mouse.down(pointAt(reply, 10));
    mouse.wait(40);
    mouse.up();
    mouse.wait(60);
  }
  frames(1);
  EXPECT_EQ(reply->selectedText(), "the");
  EXPECT_TRUE(shows("Команда Zevo Music")) << "the card stays open";
  EXPECT_TRUE(golden("feedback_ticket_word_selected_ru"));
  // The result tells whether the key was handled, so this also checks that the selection has the
  // focus.
  EXPECT_TRUE(root.dispatchKey({kit::KeyPhase::down, kit::keys::kC, {}, kit::kModControl}));
  EXPECT_EQ(clipboard(), "the");
  // A drag over the user's own message selects across it.
  auto* mine =
      dynamic_cast<kit::RenderSelectableText*>(findText(root.renderRoot(), "crash on start"));
  ASSERT_NE(mine, nullptr);
  // Long enough that the next press starts a new gesture instead of counting as a third.
  mouse.wait(1000);
  mouse.down(pointAt(mine, 0));
  frames(1);
  // Byte 8 is the caret right after "crash on", so the drag takes those eight letters and not the
  // space that follows.
  mouse.moveTo(pointAt(mine, 8));
  frames(1);
  mouse.up();
  frames(1);
  EXPECT_EQ(mine->selectedText(), "crash on");
  EXPECT_EQ(reply->selectedText(), "") << "one selection at a time";

  // The logs of the preview: Control+A while they have focus, then Control+C.
  tapText("Баг");
  tapText("Показать, что будет отправлено");
  auto logs = test::boundsOfKey(root, kit::Key("feedback_logs"));
  ASSERT_TRUE(logs);
  mouse.wait(500);
  // Near the corner rather than the centre: the tap is there to give the logs the focus that
  // Control+A needs.
  mouse.tap(logs->topLeft() + kit::Offset{4, 4});
  frames(1);
  EXPECT_TRUE(root.dispatchKey({kit::KeyPhase::down, kit::keys::kA, {}, kit::kModControl}));
  frames(1);
  // The logs box alone: the version and system line above it differ by machine.
  EXPECT_TRUE(golden("feedback_logs_selected_ru", logs->inflate(6)));
  EXPECT_TRUE(root.dispatchKey({kit::KeyPhase::down, kit::keys::kC, {}, kit::kModControl}));
  // Built a second time from the same version and window size, and expected to be equal, so
  // nothing in the logs may differ from one build to the next within the test.
  const std::string expected = buildFeedbackAttachment(appVersionText(), size).logs;
  EXPECT_EQ(clipboard(), expected);
  EXPECT_NE(expected.find("Плеер не активен"), std::string::npos) << expected;
}

// The signed-out card speaks of the Telegram bot only when one is
// configured and shown below it.
TEST_F(FeedbackDialogTest, SignedOutTheCardNamesTheBotOnlyWhenThereIsOne) {
  // Two languages with and without a bot. The sentence about the bot appears with the setting and
  // is absent without it.
  struct Case {
    std::optional<std::string> bot;
    const char* lang;
    const char* text;
  } const cases[] = {
      {std::nullopt, "ru",
       "С аккаунтом вы сможете отправлять обращения в один тап и получать уведомления об "
       "ответах команды."},
      {std::nullopt, "en",
       "Signing in lets you submit in one tap and get reply notifications in the app."},
      {"zevo_help", "ru",
       "С аккаунтом вы сможете отправлять обращения в один тап и получать уведомления об "
       "ответах команды. Или напишите боту в Telegram ниже без входа."},
      {"zevo_help", "en",
       "Signing in lets you submit in one tap and get reply notifications in the app — or use "
       "the Telegram bot below right away."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + (c.bot ? " with a bot" : " without a bot"));
    // Set before show, so the dialog is built with this setting; an empty optional removes the
    // variable.
    zevo::test::EnvGuard bot("ZEVO_SUPPORT_TELEGRAM", c.bot);
    i18n::uiLanguage().set(c.lang);
    show();
    EXPECT_TRUE(shows(c.text));
    // One picture is enough here: the form with a bot has its golden in the next test.
    if (!c.bot && std::string(c.lang) == "ru") {
      EXPECT_TRUE(golden("feedback_signed_out_no_bot_ru"));
    }
  }
  i18n::uiLanguage().set("ru");
}

TEST_F(FeedbackDialogTest, SignedOutTheFormAsksToSignInAndTheTicketsTabIsNotOffered) {
  // The tab asked for does not exist while signed out, so the dialog falls back to the form. The
  // list must not be requested either, as there is no account to list for.
  show({.initialTab = "tickets"});
  EXPECT_TRUE(shows("Войдите для отправки прямо из приложения"));
  EXPECT_FALSE(shows("Мои обращения"));
  EXPECT_FALSE(shows("Отправить баг-репорт"));
  EXPECT_TRUE(fake_.requests_to("GET", "/api/feedback/my").empty());
  {
    // In a block of its own, so this guard is gone before the next one sets the same variable.
    zevo::test::EnvGuard unset("ZEVO_SUPPORT_TELEGRAM", std::nullopt);
    show();
    EXPECT_FALSE(shows("Нужно приложить скриншот или видео?")) << "no bot without its setting";
  }
  zevo::test::EnvGuard bot("ZEVO_SUPPORT_TELEGRAM", std::string("zevo_help"));
  show();
  EXPECT_TRUE(shows("Написать в @zevo_help"));
  EXPECT_TRUE(golden("feedback_signed_out_ru"));
  // Switched with the dialog open and no new show: the texts must follow by themselves.
  i18n::uiLanguage().set("en");
  frames(2);
  EXPECT_TRUE(shows("Sign in to submit directly inside the app"));
  EXPECT_TRUE(golden("feedback_signed_out_en"));
  // The preview's copy button, signed out too.
  tapText("Preview attached diagnostics");
  EXPECT_TRUE(shows("Track: Nothing playing"));
  tapKey("feedback_copy");
  std::optional<std::string> copied;
  root.focusManager().clipboard().requestText([&](std::optional<std::string> t) { copied = t; });
  ASSERT_TRUE(copied);
  // Compared up to "Linux", since the rest of the line depends on the machine.
  EXPECT_TRUE(copied->starts_with("app_version: " + appVersionText() + "\ndevice: Linux"))
      << *copied;
  // The line breaks on both sides prove that the track has a line to itself.
  EXPECT_NE(copied->find("\ntrack: Nothing playing\n"), std::string::npos) << *copied;
  EXPECT_TRUE(shows("Diagnostics copied"));
}

// Signing out on the tickets tab goes to the bug report (signed in again,
// the form is the bug report's); on the idea tab the idea stays.
TEST_F(FeedbackDialogTest, SigningOutLeavesTheTicketsTabButKeepsTheIdea) {
  signIn();
  show({.initialTab = "tickets"});
  EXPECT_TRUE(shows("Мои обращения"));
  EXPECT_FALSE(shows("Отправить баг-репорт")) << "the tickets tab, not the form";
  // Signs out under the open dialog, which has to leave the tab it stands on.
  run(client_->logout());
  frames(2);
  EXPECT_TRUE(shows("Войдите для отправки прямо из приложения"));
  EXPECT_FALSE(shows("Мои обращения")) << "no tickets tab while signed out";
  // No new show here: the same dialog signs in again and reveals which tab it had moved to.
  signIn();
  frames(2);
  EXPECT_TRUE(shows("Отправить баг-репорт"));

  show({.initialTab = "idea"});
  EXPECT_TRUE(shows("Отправить идею"));
  // The sign-in card replaces the form on screen, but the chosen tab is remembered behind it.
  run(client_->logout());
  frames(2);
  EXPECT_TRUE(shows("Войдите для отправки прямо из приложения"));
  signIn();
  frames(2);
  EXPECT_TRUE(shows("Отправить идею")) << "the idea tab stayed";
  EXPECT_FALSE(shows("Отправить баг-репорт"));
}

// Signed in, the header's account button opens the account page above the
// dialog (the same page that is the sign-in while nobody is signed in).
TEST_F(FeedbackDialogTest, SignedInTheAccountButtonOpensTheAccountPage) {
  // A way to sign in is given, so the button is missing because nobody is signed in and not for
  // want of a handler.
  show({.openSignIn = [](kit::BuildContext&) {}});
  EXPECT_FALSE(test::boundsOfKey(root, kit::Key("feedback_account"))) << "signed out: no button";
  signIn();
  FeedbackDialogOptions o;
  ApiClient* api = client_.get();
  // The page goes onto the navigator that holds the dialog, found from the button's context. The
  // client is captured as a plain pointer and outlives the page.
  o.openSignIn = [api](kit::BuildContext& c) {
    kit::navigatorOf(c)->push(std::make_shared<kit::PageRoute>(
        [api](kit::BuildContext&) { return feedbackSignInPage(*api); }));
  };
  show(o);
  tapKey("feedback_account");
  frames(5);
  EXPECT_TRUE(waitFor([&] { return shows("Выйти из аккаунта"); }));
  EXPECT_TRUE(shows("Вход по QR"));
  // Matched as a whole text, so other labels that merely contain the word do not count.
  EXPECT_FALSE(shows("Войти")) << "not the sign-in";
}

// The opener on a narrow window: the sheet of at most 540 × 740 with its
// close button, compact (narrower margins, a smaller title) under 360 px.
class FeedbackSheetTest : public testing::ServiceTest {
 protected:
  ~FeedbackSheetTest() override { i18n::uiLanguage().set("ru"); }
  // Empties the root before showing the plain page, so nothing of an earlier sheet remains. The
  // opener needs a live context, which the harness offers as home once it has shown something; the
  // pumps then let the sheet come in.
  void open(kit::Size window) {
    h.root.setView(kit::sizedBox(0.0, 0.0));
    h.pump();
    h.show(kit::sizedBox(std::nullopt, std::nullopt), window);
    ASSERT_NE(h.home, nullptr);
    openFeedbackView(*h.home, std::string("bug"), std::nullopt, client_.get());
    for (int i = 0; i < 4; ++i) h.pump();
  }
  zevo::test::FakeFeedback feedback_{fake_};
  // Belongs to the derived class, so it and the sheet in it are destroyed before the client in the
  // base.
  test::ScreenHarness h;
};

TEST_F(FeedbackSheetTest, ANarrowWindowGetsTheSheetWithItsCloseButton) {
  zevo::test::EnvGuard bot("ZEVO_SUPPORT_TELEGRAM", std::string("zevo_help"));
  feedback_.set_token("t-1");
  run(client_->setSession("t-1", Json{{"id", 7}}));
  // Larger than the sheet's limit in both directions, so the checks below test the limits and not
  // the window's own edges.
  open({580, 860});
  const auto sheet = test::boundsOfKey(h.root, kit::Key("feedback_dialog"));
  ASSERT_TRUE(sheet);
  EXPECT_LE(sheet->width(), 540.0);
  EXPECT_LE(sheet->height(), 740.0);
  EXPECT_TRUE(h.shows("Отправить баг-репорт"));
  EXPECT_TRUE(test::settingsGolden(h, "feedback_sheet_ru"));
  i18n::uiLanguage().set("en");
  h.pump();
  EXPECT_TRUE(h.shows("Submit bug report"));
  EXPECT_TRUE(test::settingsGolden(h, "feedback_sheet_en"));

  // The button removes the sheet from the navigator; its key is gone from the tree after the next
  // pump.
  h.tapKey(kit::Key("feedback_close"));
  h.pump();
  EXPECT_FALSE(test::boundsOfKey(h.root, kit::Key("feedback_dialog"))) << "closed";
}

// The opener the sidebar uses: signed in, its account button shows the
// account page over the window.
TEST_F(FeedbackSheetTest, SignedInTheAccountButtonOpensTheAccountPage) {
  feedback_.set_token("t-1");
  run(client_->setSession("t-1", Json{{"id", 7}, {"username", "anna"}}));
  open({1000, 800});
  h.tapKey(kit::Key("feedback_account"));
  bool shown = false;
  // Polls like waitFor above, but through the harness, and stops as soon as the page shows.
  for (int i = 0; i < 300 && !shown; ++i) {
    zevo::test::pump_until([] { return false; }, 10);
    h.pump();
    shown = h.shows("Выйти из аккаунта");
  }
  EXPECT_TRUE(shown);
  // The name comes from the session's user and is shown with an @ in front.
  EXPECT_TRUE(h.shows("@anna"));
}

TEST_F(FeedbackSheetTest, UnderThreeHundredSixtyPixelsTheSheetIsCompact) {
  // Under the 360 px limit, and with no session set, so the compact sheet is checked with the
  // sign-in card in it.
  open({340, 740});
  ASSERT_TRUE(test::boundsOfKey(h.root, kit::Key("feedback_close")));
  EXPECT_TRUE(h.shows("Войдите для отправки прямо из приложения"));
  EXPECT_TRUE(test::settingsGolden(h, "feedback_sheet_compact_ru"));
  i18n::uiLanguage().set("en");
  h.pump();
  EXPECT_TRUE(h.shows("Sign in to submit directly inside the app"));
  EXPECT_TRUE(test::settingsGolden(h, "feedback_sheet_compact_en"));
}

}  // namespace
}  // namespace zevo::ui
