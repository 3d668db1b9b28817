// The sign-in page inside the real root view, against the fake service's
// accounts: typed sign-in reaches the shell, the registration's password
// check, the e-mail code countdown on the virtual clock, the Telegram flow
// and the QR dialog (approved, closed mid-poll, renewed mid-poll), and the
// page as drawn at both sizes in both languages (goldens).
#include "ui/account/login_page.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <typeinfo>

#include "tests/support/fake_account.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/text_field.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/api_error_texts.h"
#include "ui/account/tests/screen_test.h"
#include "ui/app/root_app.h"
#include "ui/base/app_ports.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/settings_store.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/base/ui_preferences.h"
#include "ui/service/api_session_port.h"
#include "ui/service/tests/service_fixture.h"
#include "ui/shell/frame/shell_slots.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using zevo::test::Reply;

// Drives the sign-in page inside RootApp as a user would: a label or field is looked up in the
// render tree, its centre is tapped with a fake mouse, text is committed to the focused input, and
// then the drawn text, the client's session and the fake service's record are checked. Two kinds
// of time are involved. frames() moves the virtual clock that countdowns and poll intervals run
// on, while waitFor and settleNetwork also run the main loop in real time so that loopback answers
// arrive. A poll is therefore provoked by one frame of two virtual seconds and then waited for.
constexpr kit::Size kWindow{1280, 820};

using testing::collectEditables;
using testing::findText;

// The window's root belongs to a base class and so outlives the preferences, settings and port
// declared here. That is why the destructor has to empty the window itself instead of leaving it
// to the base destructors.
class LoginPageTest : public testing::SignedInScreenTest {
 protected:
  // Registered once, ahead of the first layout, because the goldens compare drawn glyphs.
  static void SetUpTestSuite() { registerSourceTreeFonts(); }
  LoginPageTest() : SignedInScreenTest(kWindow), port_(*client_) {
    appPorts().session = &port_;
    // The slot's lambda captures this fixture, as the port above points into it, so both must be
    // taken out again before the fixture dies.
    shellSlots().signInPage = [this] { return loginPage(*client_); };
  }
  // The root view holds the fixture's preferences and settings: it goes
  // first.
  ~LoginPageTest() override {
    // A test that stopped at a failed assertion may have left a poll waiting on its gate; opening
    // it here spares the handler the rest of its 60 seconds. Releasing a second time does no harm.
    if (held_) held_->release();
    clearWindow();
    shellSlots().signInPage = nullptr;
    appPorts().session = nullptr;
  }

  void show(kit::Size size = kWindow) {
    // Set before the first frame, since frames() sizes both its surface and the layout from
    // window_.
    window_ = size;
    root.setView(std::make_shared<RootApp>(prefs, settings));
    frames(2);
    settleNetwork();
    // Twenty frames of the default 50 ms make one virtual second.
    frames(20);  // the entrance transitions end
  }

  // Lets loopback answers arrive and the page take them.
  void settleNetwork(int ms = 300) {
    // The condition is never true, so the loop runs for the whole time given. Tests use this
    // before asserting that something did not happen.
    zevo::test::pump_until([] { return false; }, ms);
    frames(1);
  }
  kit::Offset centreOf(kit::RenderNode* n) {
    const kit::Rect r = n->rectIn(nullptr);
    return {r.left + r.width() / 2, r.top + r.height() / 2};
  }
  void tap(kit::Offset at) {
    // The pause keeps this press apart from the previous tap; the 40 ms below make it a short
    // click.
    mouse_.wait(500);
    mouse_.down(at);
    mouse_.wait(40);
    mouse_.up();
    frames(1);
  }
  // The text must equal a paragraph's whole text, and the first match in tree order is tapped. A
  // failed assertion here leaves only this helper: the failure is recorded, but the calling test
  // goes on.
  void tapText(const std::string& text) {
    kit::RenderNode* n = findText(root.renderRoot(), text);
    ASSERT_NE(n, nullptr) << "no \"" << text << "\" shown";
    tap(centreOf(n));
  }
  // Types into the i-th text field shown (tree order).
  void typeInto(std::size_t i, const std::string& text) {
    // Collected afresh on each call, because switching forms or opening a dialog changes which
    // fields exist and so what an index means.
    std::vector<kit::RenderEditable*> fields;
    collectEditables(root.renderRoot(), fields);
    ASSERT_LT(i, fields.size());
    if (getenv("DEBUG_FIELDS")) {
      kit::HitTestResult hr;
      root.renderRoot()->hitTest(hr, centreOf(fields[i]));
      for (auto& e : hr.path()) fprintf(stderr, "  hit %s\n", typeid(*e.target).name());
    }
    tap(centreOf(fields[i]));
    // Text goes to whichever input holds the focus, not to fields[i] directly, so the tap above
    // must have focused the field first. It is inserted at the caret.
    auto* input = root.focusManager().textInput();
    ASSERT_NE(input, nullptr) << "field " << i << " took no focus";
    input->commitText(text);
    frames(1);
  }
  void enter() {
    kit::KeyEvent e;
    e.key = kit::keys::kReturn;
    root.dispatchKey(e);
    // The same event is sent again as the release, so the key does not stay down.
    e.phase = kit::KeyPhase::up;
    root.dispatchKey(e);
    frames(1);
  }
  // A QR poll the service holds until the test lets it go, so that the
  // dialog can be closed or renewed while it is surely in flight.
  struct HeldPoll {
    std::promise<void> gate;
    // Initialised from gate, so it must stay declared after it.
    std::shared_future<void> opened = gate.get_future().share();
    // Atomic because the service's handler writes these while the test's thread reads them.
    std::atomic<int> calls{0};
    std::atomic<bool> answered{false};
    // Can be called by the test and again by the fixture's destructor. The second set_value throws
    // future_error, which is swallowed because the gate is already open.
    void release() {
      try {
        gate.set_value();
      } catch (const std::future_error&) {
      }
    }
  };
  // The next poll is held and then answered with `reply`; later ones are
  // "pending".
  std::shared_ptr<HeldPoll> holdNextQrPoll(Reply reply) {
    held_ = std::make_shared<HeldPoll>();
    // The handler shares ownership of the state, so the gate it waits on stays valid however long
    // the handler lives.
    fake_.server().route("GET", "/api/auth/qr/poll",
                         [held = held_, reply](const zevo::test::RecordedRequest&) {
                           // The post-increment yields the old count: the first poll sees 0 and
                           // goes on to wait, the second sees 1 and is answered at once.
                           if (held->calls++ > 0) return Reply::json(R"({"status":"pending"})");
                           // The limit keeps a gate nobody opens from blocking the handler
                           // forever.
                           held->opened.wait_for(std::chrono::seconds(60));
                           // Set just before the reply is handed back, so seeing it true does not
                           // mean the page has the answer yet. Tests still call settleNetwork()
                           // afterwards.
                           held->answered = true;
                           return reply;
                         });
    return held_;
  }

  fs::path golden(const std::string& name) {
    return fs::path(ZEVO_SOURCE_DIR) / "ui/account/tests/golden" / (name + ".png");
  }

  ApiSessionPort port_;
  UiPreferences prefs;
  MemorySettings settings;
  // The latest held poll, kept for the destructor; null in tests that hold none.
  std::shared_ptr<HeldPoll> held_;
};

TEST_F(LoginPageTest, TypedLoginAndPasswordSignInAndTheShellReplacesThePage) {
  show();
  ASSERT_TRUE(shows("Войти в Zevo Music"));
  EXPECT_TRUE(shows("Почта")) << "the e-mail method switch is offered";
  EXPECT_TRUE(shows("Забыли пароль?"));
  typeInto(0, "  @anna");
  typeInto(1, "secret-pass");
  enter();
  ASSERT_TRUE(waitFor([&] { return client_->token().has_value(); }));
  // The spaces and the @ typed above are gone from what was sent.
  EXPECT_EQ(accounts_.last_body("/api/auth/login")["login"], "anna");
  // Waited for separately, as the token can be set some frames before the page is replaced.
  ASSERT_TRUE(waitFor([&] { return !shows("Войти в Zevo Music"); }))
      << "the shell did not replace the page";
  EXPECT_EQ(client_->currentUserId(), 7);
}

TEST_F(LoginPageTest, WrongPasswordIsASnackAndTheFormStays) {
  show();
  typeInto(0, "anna");
  typeInto(1, "wrong");
  tapText("Войти в Zevo Music");
  ASSERT_TRUE(waitFor([&] { return shows("Неверный логин или пароль"); }));
  // The button's own label serves as the sign that the form is still there.
  EXPECT_TRUE(shows("Войти в Zevo Music"));
  EXPECT_FALSE(client_->token());
}

TEST_F(LoginPageTest, WithoutEmailThereIsNoMethodSwitchNorReset) {
  // Set before the page is shown, so that the first answer about sign-in methods already lacks
  // e-mail.
  accounts_.set_email_available(false);
  show();
  EXPECT_TRUE(shows("Войти в Zevo Music"));
  EXPECT_FALSE(shows("Логин"));
  EXPECT_FALSE(shows("Забыли пароль?"));
}

TEST_F(LoginPageTest, DifferentPasswordsAreRefusedWithoutARequest) {
  show();
  tapText("Регистрация");
  typeInto(0, "vera");
  typeInto(1, "long-enough");
  // Differs from the first password only in the case of its last letter, so a comparison that
  // ignored case would let it through.
  typeInto(2, "long-enougH");
  tapText("Создать аккаунт");
  EXPECT_TRUE(shows("Пароли не совпадают"));
  // Gives a request sent by mistake time to reach the service; without the wait the empty list
  // below would prove little.
  settleNetwork(100);
  EXPECT_TRUE(fake_.requests_to("POST", "/api/auth/register").empty());
  EXPECT_FALSE(client_->token());
}

TEST_F(LoginPageTest, TheUsernamesFlagButtonPutsTheChosenFlagInIt) {
  show();
  tapText("Регистрация");
  frames(10);
  typeInto(0, "vera");
  // The icon is itself a paragraph whose text is "flag", so it is found like any label.
  tapText("flag");  // the flag icon at the end of "Имя пользователя"
  ASSERT_TRUE(waitFor([&] { return shows("Выбрать флаг страны"); }));
  frames(10);
  EXPECT_TRUE(shows("\U0001F1F7\U0001F1FA RU"));
  std::vector<kit::RenderEditable*> fields;
  collectEditables(root.renderRoot(), fields);
  // The form's own fields are still in the tree under the picker, hence the last index rather than
  // 0.
  typeInto(fields.size() - 1, "кор");  // the picker's search field, last in the tree
  frames(2);
  // The typed letters begin the Russian name of Korea, so the Russian flag shown a moment ago must
  // be filtered out and the Korean one must remain.
  EXPECT_FALSE(shows("\U0001F1F7\U0001F1FA RU"));
  ASSERT_TRUE(shows("\U0001F1F0\U0001F1F7 KR"));
  tapText("\U0001F1F0\U0001F1F7 KR");
  // The picker has to be gone before taps can reach the password fields beneath it.
  ASSERT_TRUE(waitFor([&] { return !shows("Выбрать флаг страны"); }));
  // The flag went in at the caret; the account is made with it.
  typeInto(1, "long-enough");
  typeInto(2, "long-enough");
  tapText("Создать аккаунт");
  ASSERT_TRUE(waitFor([&] { return !fake_.requests_to("POST", "/api/auth/register").empty(); }));
  const Json sent = Json::parse(fake_.requests_to("POST", "/api/auth/register").back().body);
  EXPECT_EQ(sent["username"], "vera\U0001F1F0\U0001F1F7");
}

TEST_F(LoginPageTest, TheEmailCodeCountsDownAndSignsIn) {
  show();
  // The service's methods may arrive late on a loaded machine.
  ASSERT_TRUE(waitFor([&] { return shows("Почта"); }));
  tapText("Почта");
  typeInto(0, "anna@example.org");
  tapText("Получить код");
  // The countdown appears once the service has answered, so it is waited for before the virtual
  // seconds are counted.
  ASSERT_TRUE(waitFor([&] { return shows("60 с"); }));
  // Fifty-nine one-second frames take the label from 60 to 1; the single frame further down
  // reaches zero, where the resend label takes its place.
  frames(59, std::chrono::milliseconds(1000));
  EXPECT_TRUE(shows("1 с"));
  frames(1, std::chrono::milliseconds(1000));
  EXPECT_TRUE(shows("Отправить ещё раз"));
  // Switching methods keeps what was typed.
  tapText("Логин");
  tapText("Почта");
  EXPECT_TRUE(shows("Отправить ещё раз"));
  // Field 0 is the address and field 1 the code, which is read from the fake in place of a
  // mailbox.
  typeInto(1, accounts_.email_code("anna@example.org"));
  enter();
  ASSERT_TRUE(waitFor([&] { return client_->token().has_value(); }));
  EXPECT_EQ(client_->currentUserId(), 7);
}

TEST_F(LoginPageTest, TelegramDeniedClosesTheCodeDialogWithAMessage) {
  show();
  tapText("Telegram");
  ASSERT_TRUE(waitFor([&] { return shows("Код подтверждения"); }));
  EXPECT_TRUE(shows("4821"));
  // A failed poll keeps the dialog and the polling.
  accounts_.queue("GET", "/api/auth/tg/poll", {Reply::status_only(500)});
  // One frame of two virtual seconds makes the next poll due.
  frames(1, std::chrono::seconds(2));
  settleNetwork();
  EXPECT_TRUE(shows("Код подтверждения"));
  accounts_.telegram_deny(accounts_.telegram_poll());
  frames(1, std::chrono::seconds(2));
  ASSERT_TRUE(waitFor([&] { return shows("Вход отменён"); }));
  // Half a virtual second for the closing transition, after which the dialog's title must have
  // left the tree.
  frames(10);
  EXPECT_FALSE(shows("Код подтверждения"));
}

TEST_F(LoginPageTest, TelegramOkSignsInSilently) {
  show();
  tapText("Telegram");
  ASSERT_TRUE(waitFor([&] { return shows("Код подтверждения"); }));
  accounts_.telegram_confirm(accounts_.telegram_poll(), 7);
  frames(1, std::chrono::seconds(2));
  ASSERT_TRUE(waitFor([&] { return client_->currentUserId() == 7; }));
  ASSERT_TRUE(waitFor([&] { return !shows("Войти в Zevo Music"); }));
}

TEST_F(LoginPageTest, QrCodeApprovedOnTheOtherDeviceSignsIn) {
  show();
  tapText("По QR");
  // The service knows the code before the page has drawn it, so both are awaited. The full
  // lifetime shown, 02:00, is 120 seconds.
  ASSERT_TRUE(waitFor([&] { return accounts_.last_qr() && shows("02:00"); }));
  const auto qr = *accounts_.last_qr();
  EXPECT_EQ(qr.device, "Zevo Music (Linux)");
  EXPECT_TRUE(shows(qr.code));
  frames(1, std::chrono::seconds(1));
  EXPECT_TRUE(shows("01:59"));
  ASSERT_TRUE(accounts_.qr_approve(qr.code, qr.confirm, 7));
  frames(1, std::chrono::seconds(2));
  ASSERT_TRUE(waitFor([&] { return client_->currentUserId() == 7; }));
  // The poll carried no bearer token.
  for (const auto& r : fake_.requests()) {
    // The prefix covers the request that starts the code as well as the polls.
    if (r.path.starts_with("/api/auth/qr/")) {
      EXPECT_FALSE(r.header("Authorization")) << r.target;
    }
  }
}

// A poll the service fails (404, 500, no body) is skipped; the next one,
// two seconds on, still signs in.
TEST_F(LoginPageTest, FailedQrPollsGoOnUntilTheApproval) {
  show();
  tapText("По QR");
  ASSERT_TRUE(waitFor([&] { return shows("Обновить"); }));
  const auto qr = *accounts_.last_qr();
  accounts_.queue("GET", "/api/auth/qr/poll",
                  {Reply::status_only(404), Reply::status_only(500), Reply::status_only(200)});
  auto polls = [&] {
    std::size_t n = 0;
    for (const auto& r : fake_.requests()) n += r.path == "/api/auth/qr/poll";
    return n;
  };
  for (int i = 0; i < 3; ++i) {
    // Taken anew each round, so the wait below is met by a new poll and not by an earlier one.
    const std::size_t before = polls();
    frames(1, std::chrono::seconds(2));
    ASSERT_TRUE(waitFor([&] { return polls() > before; })) << i;
    // Lets the failed answer reach the page before the clock moves on to the next poll.
    settleNetwork(100);
  }
  EXPECT_FALSE(client_->token());
  EXPECT_TRUE(shows("Обновить")) << "still waiting, no error";
  ASSERT_TRUE(accounts_.qr_approve(qr.code, qr.confirm, 7));
  frames(1, std::chrono::seconds(2));
  ASSERT_TRUE(waitFor([&] { return client_->currentUserId() == 7; }));
}

// An approval whose session cannot start (the new account's local data
// cannot be set up) installs nothing and says so, with a new code offered.
TEST_F(LoginPageTest, AnApprovedQrWhoseSessionFailsShowsTheErrorAndANewCode) {
  client_->sessionChangedHook = [](long long) -> kit::Task<void> {
    throw std::runtime_error("disk full");
    // Never reached, but its presence makes the lambda a coroutine: the exception is kept in the
    // task and surfaces where the task is awaited, not at the call.
    co_return;
  };
  show();
  tapText("По QR");
  ASSERT_TRUE(waitFor([&] { return shows("Обновить"); }));
  const auto qr = *accounts_.last_qr();
  ASSERT_TRUE(accounts_.qr_approve(qr.code, qr.confirm, 7));
  frames(1, std::chrono::seconds(2));
  ASSERT_TRUE(waitFor([&] { return shows("Новый код"); }));
  // Neither half of a session may remain: no token and no user.
  EXPECT_FALSE(client_->token());
  EXPECT_FALSE(client_->currentUser().value());
  client_->sessionChangedHook = nullptr;
}

TEST_F(LoginPageTest, ClosingTheQrDialogMidPollInstallsNothing) {
  show();
  tapText("По QR");
  ASSERT_TRUE(waitFor([&] { return shows("Обновить"); }));
  const auto qr = *accounts_.last_qr();
  ASSERT_TRUE(accounts_.qr_approve(qr.code, qr.confirm, 7));
  // The held answer is a complete, successful sign-in, so if the closed dialog still acted on it,
  // the token "late" would show up in the client.
  auto held = holdNextQrPoll(Reply::json(R"({"status":"ok","token":"late","user":{"id":7}})"));
  frames(1, std::chrono::seconds(2));
  // The dialog may be closed only once the request is inside the handler; closed earlier, there
  // would be no poll in flight to test.
  ASSERT_TRUE(waitFor([&] { return held->calls > 0; })) << "no poll reached the service";
  tapText("Закрыть");
  frames(10);
  EXPECT_FALSE(shows("Вход по QR с телефона"));
  held->release();
  ASSERT_TRUE(waitFor([&] { return held->answered.load(); }));
  // The late answer needs time to arrive, or the checks below would pass before it could do
  // anything.
  settleNetwork();
  EXPECT_FALSE(client_->token());
  EXPECT_FALSE(client_->currentUser().value());
  EXPECT_TRUE(shows("Войти в Zevo Music"));
}

TEST_F(LoginPageTest, RenewingTheQrCodeMidPollIgnoresTheOldAnswer) {
  show();
  tapText("По QR");
  ASSERT_TRUE(waitFor([&] { return shows("Обновить"); }));
  const auto first = *accounts_.last_qr();
  // A denial has a visible text of its own, so the absence of that text later shows that the old
  // code's answer was dropped.
  auto held = holdNextQrPoll(Reply::json(R"({"status":"denied"})"));
  frames(1, std::chrono::seconds(2));
  ASSERT_TRUE(waitFor([&] { return held->calls > 0; })) << "no poll reached the service";
  tapText("Обновить");
  // Until the renewal reaches the service, last_qr() still returns the first code, so the code
  // must differ and also be on screen.
  ASSERT_TRUE(waitFor(
      [&] { return accounts_.last_qr()->code != first.code && shows(accounts_.last_qr()->code); }));
  held->release();
  ASSERT_TRUE(waitFor([&] { return held->answered.load(); }));
  settleNetwork();
  EXPECT_FALSE(shows("Вход отклонён"));
  // The countdown runs out with nothing but "pending".
  frames(120, std::chrono::seconds(1));
  settleNetwork();
  EXPECT_TRUE(shows("Время вышло, попробуй ещё раз"));
  EXPECT_TRUE(shows("Новый код"));
}

TEST_F(LoginPageTest, QrStartFailuresShowTheirText) {
  struct Case {
    Reply reply;
    const char* text;
  };
  std::vector<Case> cases;
  // A refusal with a known error code has its own text. The two cases after it are successful
  // answers that cannot be used, one with an empty code and one that is not an object, and both
  // show the general connection text.
  cases.push_back({zevo::test::FakeService::error(429, "too_many_requests"),
                   "Слишком много попыток, подожди немного"});
  cases.push_back({Reply::json(R"({"code":"","poll":"p","confirm":"1"})"), "Нет связи с сервером"});
  cases.push_back({Reply::json("[1]"), "Нет связи с сервером"});
  show();
  for (auto& c : cases) {
    accounts_.queue("POST", "/api/auth/qr/start", {c.reply});
    tapText("По QR");
    ASSERT_TRUE(waitFor([&] { return shows(c.text); })) << c.text;
    EXPECT_TRUE(shows("Новый код"));
    tapText("Закрыть");
    // The dialog must finish closing before the next round can tap the button under it.
    frames(10);
  }
}

TEST_F(LoginPageTest, DrawnAtBothSizesInBothLanguages) {
  struct Shot {
    const char* name;
    kit::Size size;
    const char* language;
    bool email;
  };
  const std::vector<Shot> shots = {{"login_ru_1280", kWindow, "ru", true},
                                   {"login_en_1280", kWindow, "en", true},
                                   {"login_ru_1000x460", {1000, 460}, "ru", false},
                                   {"login_en_1000x460", {1000, 460}, "en", false}};
  zevo::test::TempDir tmp;
  for (const auto& s : shots) {
    accounts_.set_email_available(s.email);
    // Set before the page is built. The base fixture restores Russian at the end, so a test may
    // finish in English.
    i18n::uiLanguage().set(s.language);
    show(s.size);
    const auto img = frames(1);
    zevo::test::PngCompareOptions o;
    o.channel_tolerance = 24;
    // Up to 0.4% of the pixels may differ: about 4198 of the 1,049,600 at 1280x820, and about 1840
    // of the 460,000 at 1000x460.
    o.max_differing_pixels = std::size_t(s.size.width * s.size.height * 0.004);
    EXPECT_TRUE(zevo::test::matches_golden(img.get(), golden(s.name), tmp.path(), o)) << s.name;
  }
}

// The other forms: registration, the e-mail code and the password reset
// (the last two only where the service offers e-mail).
TEST_F(LoginPageTest, EveryFormDrawnAtBothSizesInBothLanguages) {
  struct Form {
    const char* name;
    std::vector<std::pair<const char*, const char*>> taps;  // Russian, English
  };
  const std::vector<Form> forms = {{"register", {{"Регистрация", "Sign up"}}},
                                   {"email", {{"Почта", "Email"}}},
                                   {"reset", {{"Забыли пароль?", "Forgot password?"}}}};
  zevo::test::TempDir tmp;
  for (const kit::Size size : {kWindow, kit::Size{1000, 460}}) {
    for (const char* language : {"ru", "en"}) {
      for (const auto& f : forms) {
        const bool en = std::string(language) == "en";
        accounts_.set_email_available(true);
        i18n::uiLanguage().set(language);
        // The previous round left another form open. Drawing an empty view first disposes of that
        // page, so show() starts from a new one.
        root.setView(kit::sizedBox(0, 0));
        frames(1);
        show(size);
        for (const auto& [ru, english] : f.taps) {
          const std::string label = en ? english : ru;
          // Labels that depend on the service offering e-mail can appear after show() has
          // returned, so each is awaited before it is tapped.
          ASSERT_TRUE(waitFor([&] { return shows(label); })) << label;
          tapText(label);
        }
        frames(20);
        zevo::test::PngCompareOptions o;
        o.channel_tolerance = 24;
        o.max_differing_pixels = std::size_t(size.width * size.height * 0.004);
        // The first round gives login_register_ru_1280x820; two sizes, two languages and three
        // forms make twelve goldens.
        const std::string name = std::string("login_") + f.name + "_" + language + "_" +
                                 std::to_string(int(size.width)) + "x" +
                                 std::to_string(int(size.height));
        EXPECT_TRUE(zevo::test::matches_golden(frames(1).get(), golden(name), tmp.path(), o))
            << name;
      }
    }
  }
}

TEST_F(LoginPageTest, QrDialogStatesAsDrawn) {
  zevo::test::TempDir tmp;
  zevo::test::PngCompareOptions o;
  o.channel_tolerance = 24;
  o.max_differing_pixels = std::size_t(kWindow.width * kWindow.height * 0.004);
  for (const char* language : {"ru", "en"}) {
    const bool en = std::string(language) == "en";
    i18n::uiLanguage().set(language);
    show();
    tapText(en ? "With QR" : "По QR");
    ASSERT_TRUE(waitFor([&] { return shows("02:00"); }));
    // Ten frames add up to half a virtual second: time for the dialog to open, yet less than the
    // countdown's one-second step.
    frames(10);
    EXPECT_TRUE(zevo::test::matches_golden(
        frames(1).get(), golden(std::string("qr_waiting_") + language), tmp.path(), o));
    tapText(en ? "Close" : "Закрыть");
    frames(10);

    show();
    // Queued before the tap, because opening the dialog is what sends the start request.
    accounts_.queue("POST", "/api/auth/qr/start",
                    {zevo::test::FakeService::error(429, "too_many_requests")});
    tapText(en ? "With QR" : "По QR");
    // The offer of a new code marks the failed state, so the picture is not taken while the dialog
    // is still loading.
    ASSERT_TRUE(waitFor([&] { return shows(en ? "New code" : "Новый код"); }));
    frames(10);
    EXPECT_TRUE(zevo::test::matches_golden(
        frames(1).get(), golden(std::string("qr_failed_") + language), tmp.path(), o));
    tapText(en ? "Close" : "Закрыть");
    frames(10);
  }
}

}  // namespace
}  // namespace zevo::ui
