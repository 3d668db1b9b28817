// The desktop account page against the fake service's accounts, headless:
// its sessions with rename and end, the sign-out (the unsynced question,
// the server call, the local end of the session), and the page as drawn.
#include "ui/account/account_page.h"

#include <cairo.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/fake_account.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/foundation/key_event.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_layers.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/text_field.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_calls.h"
#include "ui/account/account_dialogs.h"
#include "ui/account/account_form.h"
#include "ui/account/api_error_texts.h"
#include "ui/account/app_mark.h"
#include "ui/account/avatar_menu.h"
#include "ui/account/beta_tester_badge.h"
#include "ui/account/desktop_account_page.h"
#include "ui/account/qr_approve.h"
#include "ui/account/sign_in_dialogs.h"
#include "ui/account/tests/screen_test.h"
#include "ui/account/user_views.h"
#include "ui/base/app_ports.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/settings_store.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/dialogs/image_crop.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/player_screens/tests/screen_harness.h"
#include "ui/service/tests/service_fixture.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using zevo::test::Reply;

// The page and QR goldens allow 0.4 % of this area to differ: 1280 * 820 * 0.004 comes to 4198
// pixels after truncation. Changing the size changes that allowance and calls for new golden
// pictures.
constexpr kit::Size kWindow{1280, 820};

using testing::collectEditables;
using testing::findText;
using testing::findTexts;

// Fixture for the signed-in desktop page and the base of the other fixtures below. It hands the
// page callbacks that count their calls and fail on demand, so a test steers the page through
// plain members (`syncFails_`, the dirty flag in `settings_`) and reads the outcome from the fake
// service, the client and the paragraphs on screen.
class AccountPageTest : public testing::SignedInScreenTest {
 protected:
  // A static set-up is inherited, so it runs again for each derived fixture's suite. The
  // environment it changes belongs to the process. The directory is a function-local static: it is
  // made once and lives until exit, so the PATH entry stays valid between suites.
  static void SetUpTestSuite() {
    registerSourceTreeFonts();
    // The goldens show a last-seen date in local time.
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the new TZ now. localtime_r, for one, is not bound to read the
    // variable again by itself, and a zone cached earlier could shift a date drawn into the
    // goldens.
    tzset();
    // The bot links go to a desktop handler that takes them and does nothing.
    static zevo::test::TempDir bin;
    const fs::path open = bin.path() / "xdg-open";
    FILE* f = fopen(open.c_str(), "w");
    fputs("#!/bin/sh\nexit 0\n", f);
    fclose(f);
    // Without the execute bit a PATH search passes over the file and could reach the machine's
    // real xdg-open further along. The stream is closed before this, so the script's two lines are
    // already on disk.
    fs::permissions(open, fs::perms::owner_all);
    const char* path = getenv("PATH");
    // The directory goes in front, so its xdg-open is found before an installed one. With PATH
    // unset the usual system directories are appended instead, because the script's own start and
    // other tools still need a search path.
    setenv("PATH", (bin.path().string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
  }
  AccountPageTest() : SignedInScreenTest(kWindow) {}
  // The page holds the fixture's settings and sync time: it goes first.
  ~AccountPageTest() override { clearWindow(); }

  // Signs in through the fake (a second device too), then shows the page.
  // `mailOnly`: a new account made by an e-mail code instead, without a
  // password and without another device.
  void show(bool mailOnly = false) {
    if (mailOnly) {
      kit::block_on(signInByMail("new@example.org"));
    } else {
      // The order is relied on below: the sign-in made last is the session the client holds. In
      // the fake's list this device is therefore `sessions().back()` and the other one stands at
      // `size() - 2`.
      kit::block_on(signIn("Chrome on Android"));  // the other device
      kit::block_on(signIn("Linux"));              // this one
    }
    AccountPageDeps deps;
    // The deps carry raw pointers to the client, the settings and the sync time, and callbacks
    // that capture `this`. The fixture owns all of these, so the page must be gone before its
    // members are.
    deps.signOut.api = client_.get();
    deps.signOut.settings = &settings_;
    // Plays the push of local changes. The counter rises before the throw, so a failed attempt
    // counts too: the sign-out test expects `syncs_` to be 1 after a push that failed. A push that
    // works clears the dirty flag, which leaves nothing unsynced.
    deps.signOut.syncNow = [this]() -> kit::Task<void> {
      ++syncs_;
      if (syncFails_) throw std::runtime_error("offline");
      co_await settings_.set("sync_dirty_v1", "0");
    };
    deps.signOut.leaveRoom = [this]() -> kit::Task<void> {
      ++roomLeaves_;
      co_return;
    };
    // The two numbers exercise the Russian plural forms as well as the row itself: 1 gives "1
    // трек", and 22, which ends in 2 but is not 12, gives "22 плейлиста".
    deps.favouriteCount = []() -> kit::Task<int> { co_return 1; };
    deps.playlistCount = []() -> kit::Task<int> { co_return 22; };
    // The blanks around the text are input for the page: the first test looks for the bio without
    // them.
    deps.bio = []() -> kit::Task<std::string> { co_return "  Слушаю всё подряд  "; };
    deps.lastSyncTime = &lastSync_;
    // `deps` is captured by value because the builder can run again on later frames, when this
    // function and its locals are gone. The builder also records the context it was given, which
    // PagePusher later uses to find the navigator.
    showOnSurface([this, deps](kit::BuildContext& ctx) {
      home_ = &ctx;
      return desktopAccountPage(deps);
    });
    frames(2);
    // A device row proves that the session list has arrived from the fake, which a fixed number of
    // frames would not. Device names are not translated, so the same wait works when a test has
    // switched the interface to English.
    waitFor([&] { return shows(mailOnly ? "Linux" : "Chrome on Android"); });
    frames(10);
  }
  // Goes through both service calls and then gives the client the resulting session. The address
  // is taken by value: the coroutine's frame keeps its own copy across the suspensions, where a
  // reference to a caller's temporary could dangle.
  kit::Task<void> signInByMail(std::string email) {
    ApiRequestOptions start;
    start.body = Json{{"email", email}};
    (void)co_await client_->request("POST", "/api/auth/email/start", std::move(start));
    ApiRequestOptions verify;
    // The code is read from the fake in place of a mailbox, and it exists only once the start
    // request above has been answered. The two requests therefore cannot be swapped or joined.
    verify.body =
        Json{{"email", email}, {"code", accounts_.email_code(email)}, {"device", "Linux"}};
    Json answer = co_await client_->request("POST", "/api/auth/email/verify", std::move(verify));
    co_await client_->setSession(answer["token"].get<std::string>(), answer["user"]);
  }
  // An account with neither a password nor an address signs in by the bot.
  kit::Task<void> signInByTelegram(long long user) {
    ApiRequestOptions o;
    o.body = Json{{"device", "Linux"}};
    Json start = co_await client_->request("POST", "/api/auth/tg/start", std::move(o));
    const std::string poll = start["poll"].get<std::string>();
    // The bot's confirmation is given before the first poll, so a single poll already brings the
    // token and the user. Polling first would answer that the request is still pending, and there
    // is no retry here.
    accounts_.telegram_confirm(poll, user);
    // The poll token goes into a query string, so reserved characters are percent-encoded. GLib
    // allocates the result: it is copied into `path` first and then released with `g_free`.
    char* q = g_uri_escape_string(poll.c_str(), nullptr, FALSE);
    const std::string path = std::string("/api/auth/tg/poll?poll=") + q;
    g_free(q);
    ApiRequestOptions pollOptions;
    Json answer = co_await client_->request("GET", path, std::move(pollOptions));
    co_await client_->setSession(answer["token"].get<std::string>(), answer["user"]);
  }
  // Presses the centre of the node in root coordinates: a node at left 100 with a width of 80 is
  // hit at x = 140. A node that is laid out below the window's edge would be pressed outside the
  // window, so tests scroll such rows into view first. The closing frame lets the tap take effect
  // on the tree.
  void tapNode(kit::RenderNode* n) {
    const kit::Rect r = n->rectIn(nullptr);
    mouse_.wait(500);
    mouse_.down({r.left + r.width() / 2, r.top + r.height() / 2});
    mouse_.wait(40);
    mouse_.up();
    frames(1);
  }
  // Taps the last paragraph with this text (a dialog's button stands above
  // the page's own).
  void tapText(const std::string& text) {
    std::vector<kit::RenderNode*> all;
    findTexts(root.renderRoot(), text, all);
    ASSERT_FALSE(all.empty()) << "no \"" << text << "\" shown";
    tapNode(all.back());
  }
  std::size_t fieldCount() {
    std::vector<kit::RenderEditable*> fields;
    collectEditables(root.renderRoot(), fields);
    return fields.size();
  }
  // Puts `text` at the end of the i-th text field shown (tree order; the
  // page itself has none, so these are the dialog's).
  void typeInto(std::size_t i, const std::string& text) {
    std::vector<kit::RenderEditable*> fields;
    collectEditables(root.renderRoot(), fields);
    ASSERT_LT(i, fields.size());
    tapNode(fields[i]);
    frames(2);
    auto* input = root.focusManager().textInput();
    ASSERT_NE(input, nullptr) << "field " << i << " took no focus";
    input->commitText(text);
    frames(1);
  }
  // Maps a bare name to the picture in the source tree, so "account_ru" becomes
  // ui/account/tests/golden/account_ru.png. The comparison's output goes to a temporary directory
  // passed separately.
  fs::path golden(const std::string& name) {
    return fs::path(ZEVO_SOURCE_DIR) / "ui/account/tests/golden" / (name + ".png");
  }

  MemorySettings settings_;
  // An empty value stands for a sync that never ran. The pages word it differently: the desktop
  // page says "Ещё не выполнялась", the full account page "Ещё не было".
  kit::ValueNotifier<SyncTime> lastSync_{std::nullopt};
  int syncs_ = 0;
  // Makes the next pushes throw. Together with "sync_dirty_v1" set to "1" it brings up the
  // question about unsynced changes; with the flag unset the sign-out does not push at all.
  bool syncFails_ = false;
  int roomLeaves_ = 0;
  kit::BuildContext* home_ = nullptr;  // under the page's navigator
};

TEST_F(AccountPageTest, ShowsTheUserTheSyncRowAndBothDevices) {
  show();
  EXPECT_TRUE(shows("@anna"));
  EXPECT_TRUE(shows("@anna · anna@example.org"));
  EXPECT_TRUE(shows("Слушаю всё подряд"));
  EXPECT_TRUE(shows("1 трек · 22 плейлиста · Ещё не выполнялась"));
  EXPECT_TRUE(shows("Linux"));
  EXPECT_TRUE(shows("Активна"));
  // Two sessions are listed but one button is expected: the current device shows "Активна" in its
  // place, since it leaves through the sign-out.
  EXPECT_EQ(count("Завершить"), 1) << "only the other device can be ended";
  EXPECT_TRUE(shows("Пароль установлен"));
}

TEST_F(AccountPageTest, ABannerTopsTheHeaderCardAndFadesOutDownwards) {
  show();
  // Counts the mask layers in the subtree, the node itself included. It is a `std::function`
  // captured by reference because a plain lambda has no name by which to call itself.
  std::function<int(kit::RenderNode*)> fades = [&](kit::RenderNode* n) {
    int k = dynamic_cast<kit::RenderMaskLayer*>(n) ? 1 : 0;
    for (auto& c : n->children()) k += fades(c.get());
    return k;
  };
  // The count is compared with its earlier value and not with a fixed number, so mask layers used
  // elsewhere on the page do not matter.
  const int before = fades(root.renderRoot());
  const kit::Rect nameBefore =
      findText(root.renderRoot(), "@anna · anna@example.org")->rectIn(nullptr);
  // Takes a copy of the current user, changes one key and sets it back through the client. The
  // page is not shown again: it has to pick up the change by listening to the current user.
  Json user = client_->currentUser().value()->object;
  user["banner"] = "/media/banners/anna.jpg";
  client_->setUser(user);
  frames(4);
  EXPECT_EQ(fades(root.renderRoot()), before + 1) << "the banner under its fade";
  const kit::Rect nameAfter =
      findText(root.renderRoot(), "@anna · anna@example.org")->rectIn(nullptr);
  // 148 for the banner, 14 less padding above the avatar row.
  EXPECT_NEAR(nameAfter.top - nameBefore.top, 148 - 14, 1.0);
}

TEST_F(AccountPageTest, EndingTheOtherDeviceRevokesItsSession) {
  show();
  tapText("Завершить");
  ASSERT_TRUE(waitFor([&] { return shows("Выйти на этом устройстве?"); }));
  frames(10);
  // The same words as the row's button, now found in the dialog, which is drawn later in the tree.
  // Before the dialog is up this tap would hit the row again, hence the wait above.
  tapText("Завершить");
  ASSERT_TRUE(waitFor([&] { return shows("Сессия завершена"); }));
  ASSERT_TRUE(waitFor([&] { return !shows("Chrome on Android"); }));
  // One copy of the list serves both checks. With two sign-ins the other device is second to last,
  // so exactly that session must be revoked while the last one, this device, stays valid.
  const auto sessions = accounts_.sessions();
  EXPECT_TRUE(sessions[sessions.size() - 2].revoked);
  EXPECT_FALSE(sessions.back().revoked);
}

TEST_F(AccountPageTest, RenamingADeviceUpdatesItsRow) {
  show();
  std::vector<kit::RenderNode*> pencils;
  // Icons are paragraphs whose text is the icon's name, so the pencils can be found like words.
  // Each device row has one; the first belongs to the other device, as the new name checked below
  // shows.
  findTexts(root.renderRoot(), "edit", pencils);
  ASSERT_EQ(pencils.size(), 2u);
  tapNode(pencils.front());
  ASSERT_TRUE(waitFor([&] { return shows("Переименовать устройство"); }));
  frames(10);
  auto* input = root.focusManager().textInput();
  ASSERT_NE(input, nullptr);
  // The dialog opens with the current name in a focused field, so no tap is needed. The committed
  // " 2" is added at the end: "Chrome on Android" becomes "Chrome on Android 2", on the row and in
  // the service.
  input->commitText(" 2");
  frames(1);
  tapText("Сохранить");
  ASSERT_TRUE(waitFor([&] { return shows("Название устройства обновлено"); }));
  EXPECT_TRUE(shows("Chrome on Android 2"));
  EXPECT_EQ(accounts_.sessions()[accounts_.sessions().size() - 2].device, "Chrome on Android 2");
}

TEST_F(AccountPageTest, SignOutWithUnsyncedChangesThatCannotBePushedAsksFirst) {
  show();
  // The flag marks local changes that were not pushed, and the failing push keeps it set. Both are
  // needed for the second question: without the flag there is no push, and a push that works would
  // clear it.
  kit::block_on(settings_.set("sync_dirty_v1", "1"));
  syncFails_ = true;
  tapText("Выйти");
  ASSERT_TRUE(waitFor([&] { return shows("Выйти из аккаунта?"); }));
  frames(10);
  tapText("Выйти");
  ASSERT_TRUE(
      waitFor([&] { return shows("Не все изменения синхронизированы. Выйти всё равно?"); }));
  // The push is tried once, after the first confirmation and before the second question. The
  // failure leads to that question and does not end the sign-out by itself.
  EXPECT_EQ(syncs_, 1);
  frames(10);
  tapText("Нет");
  frames(10);
  EXPECT_TRUE(client_->token()) << "declined: still signed in";
  EXPECT_TRUE(fake_.requests_to("POST", "/api/auth/logout").empty());

  tapText("Выйти");
  ASSERT_TRUE(waitFor([&] { return shows("Выйти из аккаунта?"); }));
  frames(10);
  tapText("Выйти");
  ASSERT_TRUE(
      waitFor([&] { return shows("Не все изменения синхронизированы. Выйти всё равно?"); }));
  frames(10);
  tapText("Выйти");
  // From here the accepted sign-out is followed through each place that holds the session: the
  // client's user and token, the secret store, the session on the service, and the page, which
  // turns into the promo.
  ASSERT_TRUE(waitFor([&] { return !client_->currentUser().value().has_value(); }));
  EXPECT_EQ(fake_.requests_to("POST", "/api/auth/logout").size(), 1u);
  EXPECT_FALSE(client_->token());
  settle();
  EXPECT_FALSE(secrets_->values.count(kSessionTokenKey));
  EXPECT_TRUE(accounts_.sessions().back().revoked);
  ASSERT_TRUE(waitFor([&] { return shows("Аккаунт Zevo Music"); }))
      << "the promo replaces the page";
}

// The listening room is left only by a sign-out that goes ahead: a "Нет"
// to the unsynced question keeps the user signed in and in the room.
TEST_F(AccountPageTest, OnlyASignOutThatGoesAheadLeavesTheListeningRoom) {
  show();
  kit::block_on(settings_.set("sync_dirty_v1", "1"));
  syncFails_ = true;
  // The refusal has to come first, since the accepted sign-out ends the session and leaves no
  // button to tap. `roomLeaves_` also stays comparable this way: 0 after "Нет", then 1.
  for (const bool leaveAnyway : {false, true}) {
    tapText("Выйти");
    ASSERT_TRUE(waitFor([&] { return shows("Выйти из аккаунта?"); }));
    frames(10);
    tapText("Выйти");
    ASSERT_TRUE(
        waitFor([&] { return shows("Не все изменения синхронизированы. Выйти всё равно?"); }));
    EXPECT_EQ(roomLeaves_, 0) << "not before the question";
    frames(10);
    tapText(leaveAnyway ? "Выйти" : "Нет");
    if (leaveAnyway) {
      ASSERT_TRUE(waitFor([&] { return !client_->currentUser().value().has_value(); }));
      EXPECT_EQ(roomLeaves_, 1);
    } else {
      frames(10);
      EXPECT_TRUE(client_->token()) << "declined: still signed in";
      EXPECT_EQ(roomLeaves_, 0) << "declined: still in the room";
    }
  }
}

TEST_F(AccountPageTest, SignOutWithNothingUnsyncedPushesNothingAndRunsEveryResetStep) {
  // The per-user resets, one of them failing: each runs, in order.
  static std::vector<int> ran;
  // The steps are captureless lambdas, so what they write to has static storage and stays valid
  // for as long as they are registered. It is emptied here so that a repeated run in the same
  // process starts from nothing.
  ran.clear();
  addUserStateReset([]() -> kit::Task<void> {
    ran.push_back(1);
    co_return;
  });
  // The failing step stands in the middle, so the expected {1, 2, 3} proves that a throw neither
  // stops the later steps nor skips them. The unreachable `co_return` is what makes this lambda a
  // coroutine: the exception then travels in the task.
  addUserStateReset([]() -> kit::Task<void> {
    ran.push_back(2);
    throw std::runtime_error("a cache that cannot be dropped");
    co_return;
  });
  addUserStateReset([]() -> kit::Task<void> {
    ran.push_back(3);
    co_return;
  });
  // The hook ties the registered steps to the client's sign-out. It has to be in place before the
  // tap that signs out; the cause is ignored, so the steps would run for every kind of sign-out.
  client_->loggedOutHook = [](SignOutCause) { return resetUserState(); };
  show();
  tapText("Выйти");
  ASSERT_TRUE(waitFor([&] { return shows("Выйти из аккаунта?"); }));
  frames(10);
  tapText("Выйти");
  ASSERT_TRUE(waitFor([&] { return !client_->token().has_value(); }));
  ASSERT_TRUE(waitFor([&] { return !client_->currentUser().value().has_value(); }));
  EXPECT_EQ(syncs_, 0);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(AccountPageTest, ThePasswordDialogRefusesAShortOneThenShowsTheServicesAnswer) {
  show();
  tapText("Изменить");
  ASSERT_TRUE(waitFor([&] { return shows("Сменить пароль"); }));
  frames(10);
  typeInto(0, "not-the-one");
  // Seven characters, one under the minimum of eight. The dialog has to refuse this by itself,
  // which the empty request list below confirms.
  typeInto(1, "seven77");
  tapText("Сохранить");
  ASSERT_TRUE(waitFor([&] { return shows("Минимум 8 символов"); }));
  EXPECT_TRUE(fake_.requests_to("POST", "/api/me/password").empty())
      << "a password under the service's minimum is never sent";
  typeInto(1, "8");  // "seven778": long enough
  tapText("Сохранить");
  // The long enough password reaches the service, which rejects the old one. The dialog stays open
  // with both fields, and the body sent shows that the earlier local refusal had not cleared them.
  ASSERT_TRUE(waitFor([&] { return shows("Неверный логин или пароль"); }));
  EXPECT_TRUE(shows("Сменить пароль")) << "a refusal keeps the dialog open";
  EXPECT_EQ(accounts_.last_body("/api/me/password")["new_password"], "seven778");
  EXPECT_EQ(accounts_.last_body("/api/me/password")["old_password"], "not-the-one");
}

TEST_F(AccountPageTest, AChangedPasswordClosesTheDialogAndSaysSo) {
  show();
  tapText("Изменить");
  ASSERT_TRUE(waitFor([&] { return shows("Сменить пароль"); }));
  frames(10);
  typeInto(0, "secret-pass");
  typeInto(1, "a-longer-one");
  tapText("Сохранить");
  ASSERT_TRUE(waitFor([&] { return shows("Пароль обновлён"); }));
  EXPECT_TRUE(waitFor([&] { return !shows("Сменить пароль"); })) << "the dialog closed";
  // Signs in at the service directly to prove that the stored password changed and not just the
  // message. The answer is discarded, so the client's own session is left as it was.
  ApiRequestOptions o;
  o.body = Json{{"login", "anna"}, {"password", "a-longer-one"}, {"device", "Linux"}};
  EXPECT_NO_THROW(kit::block_on(client_->request("POST", "/api/auth/login", std::move(o))))
      << "the service took the new password";
}

TEST_F(AccountPageTest, DeletingTheAccountWantsItsPasswordAndEndsTheSessionHere) {
  show();
  mouse_.scroll({640, 400}, {0, 3000});  // the last section, under the fold
  frames(20);
  tapText("Удалить");
  ASSERT_TRUE(waitFor([&] { return shows("Удалить аккаунт?"); }));
  frames(10);
  EXPECT_EQ(fieldCount(), 1u);
  EXPECT_FALSE(shows("Отправить")) << "an account with a password proves it with that";
  typeInto(0, "wrong");
  tapText("Удалить навсегда");
  ASSERT_TRUE(waitFor([&] { return shows("Неверный логин или пароль"); }));
  EXPECT_TRUE(client_->token().has_value()) << "a refused deletion changes nothing here";
  // Both proofs are present in the body, the one that does not apply as null. The service can
  // therefore tell "no code asked for" from a code left out.
  EXPECT_EQ(accounts_.last_body("/api/me/delete"),
            (Json{{"password", "wrong"}, {"code", nullptr}}));
  // The right one, in a fresh dialog.
  tapText("Отмена");
  // The old dialog has to be gone before the row is tapped again: the wait for its title just
  // below would otherwise be satisfied at once by the dialog that is still leaving.
  ASSERT_TRUE(waitFor([&] { return !shows("Удалить аккаунт?"); }));
  tapText("Удалить");
  ASSERT_TRUE(waitFor([&] { return shows("Удалить аккаунт?"); }));
  frames(10);
  typeInto(0, "secret-pass");
  tapText("Удалить навсегда");
  ASSERT_TRUE(waitFor([&] { return shows("Аккаунт удалён"); }));
  EXPECT_FALSE(client_->token().has_value());
  EXPECT_FALSE(shows("Chrome on Android")) << "the session list is emptied";
}

// An account made by a mailed code has no password, so the deletion is proved by a fresh code to
// the same address. "Повторить" in place of "Отправить" tells that the code was sent; after that
// the fake can be asked for it.
TEST_F(AccountPageTest, WithoutAPasswordTheDeletionAsksForTheMailedCode) {
  show(true);
  EXPECT_TRUE(shows("Установить")) << "no password yet: the row offers to set one";
  mouse_.scroll({640, 400}, {0, 600});  // the deletion row lies below the window
  frames(20);
  tapText("Удалить");
  ASSERT_TRUE(waitFor([&] { return shows("Удалить аккаунт?"); }));
  frames(10);
  EXPECT_EQ(fieldCount(), 1u) << "the code field alone";
  tapText("Отправить");
  ASSERT_TRUE(waitFor([&] { return shows("Повторить"); }));
  const std::string code = accounts_.email_code("new@example.org");
  ASSERT_FALSE(code.empty());
  // The blanks imitate a code pasted from a mail. The body checked below holds the bare code, so
  // the dialog trims it before sending.
  typeInto(0, "  " + code + " ");
  tapText("Удалить навсегда");
  ASSERT_TRUE(waitFor([&] { return shows("Аккаунт удалён"); }));
  EXPECT_EQ(accounts_.last_body("/api/me/delete"), (Json{{"password", nullptr}, {"code", code}}));
  EXPECT_FALSE(client_->token().has_value());
}

// Fixes the order of preference: a password wins even when there is an address, an address counts
// when there is no password, and without either nothing can be asked for. An empty address is
// treated like a missing one, and a missing "has_password" like false.
TEST(DeletionProof, FollowsThePasswordThenTheAddress) {
  const struct {
    Json user;
    DeletionProof proof;
  } cases[] = {
      {{{"id", 1}, {"has_password", true}, {"email", "a@b.c"}}, DeletionProof::password},
      {{{"id", 1}, {"has_password", false}, {"email", "a@b.c"}}, DeletionProof::emailCode},
      {{{"id", 1}, {"email", ""}}, DeletionProof::none},
      {{{"id", 1}}, DeletionProof::none},
  };
  for (const auto& c : cases) EXPECT_EQ(deletionProofFor(SessionUser{c.user}), c.proof) << c.user;
}

TEST_F(AccountPageTest, TelegramIsLinkedThroughTheBotAndTheRowShowsIt) {
  show();
  EXPECT_TRUE(shows("Не привязан"));
  tapText("Привязать");
  ASSERT_TRUE(waitFor([&] { return shows("Привязка Telegram"); }));
  ASSERT_TRUE(waitFor([&] { return shows("5930"); }));
  EXPECT_TRUE(shows("Открыть Telegram ещё раз"));
  const std::string poll = accounts_.telegram_poll();
  // Searching backwards from position 0 can match at the very start alone, so 0 means "has this
  // prefix" and anything else means it does not. The prefix tells a linking request from a sign-in
  // one.
  ASSERT_EQ(poll.rfind("tgl-", 0), 0u) << "the linking start, not a sign-in";
  frames(60);  // polls meanwhile answer "pending"
  EXPECT_TRUE(shows("5930"));
  // Plays the user's confirmation in the bot. The dialog learns of it from its next poll, closes,
  // and the row changes from "Привязать" to the Telegram name and "Отвязать".
  accounts_.telegram_confirm(poll, 7);
  ASSERT_TRUE(waitFor([&] { return shows("Telegram привязан"); }));
  EXPECT_TRUE(shows("@tg_anna"));
  EXPECT_TRUE(waitFor([&] { return !shows("5930"); })) << "the dialog closed";
  EXPECT_TRUE(shows("Отвязать"));
}

// Signed out, the page is the promo; its dialogs sign in.
class AccountPromoTest : public AccountPageTest {
 protected:
  // Shows the same page without signing in, which gives the promo. The push and the room callbacks
  // stay unset, since a signed-out page has no sign-out to run. The heading is looked up through
  // `translate`, so the wait holds in either language.
  void showSignedOut() {
    AccountPageDeps deps;
    deps.signOut.api = client_.get();
    deps.signOut.settings = &settings_;
    deps.favouriteCount = []() -> kit::Task<int> { co_return 0; };
    deps.playlistCount = []() -> kit::Task<int> { co_return 0; };
    deps.bio = []() -> kit::Task<std::string> { co_return ""; };
    deps.lastSyncTime = &lastSync_;
    ThemeContext theme;
    theme.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
    theme.presetId = "obsidian_violet";
    const kit::Color surface = kit::Color::fromARGB(theme.theme.colors.surface.argb);
    root.setView(provideAppTheme(theme, kit::navigator([deps, surface](kit::BuildContext&) {
                                   return kit::colored(surface, desktopAccountPage(deps));
                                 })));
    frames(2);
    ASSERT_TRUE(waitFor([&] { return shows(i18n::translate("Аккаунт Zevo Music")); }));
    frames(10);
  }
  // The predicate never turns true, so each pump runs for its full limit and gives network answers
  // real time to arrive; the frame after it lets the page react. Used before checks that something
  // did not happen, where there is no condition to wait for. It hides the inherited function of
  // the same name.
  void settle() {
    for (int i = 0; i < 20; ++i) {
      zevo::test::pump_until([] { return false; }, 10);
      frames(1);
    }
  }
};

TEST_F(AccountPromoTest, AWrongPasswordStaysInTheLoginDialog) {
  showSignedOut();
  tapText("Войти по логину");
  ASSERT_TRUE(waitFor([&] { return shows("Вход в аккаунт"); }));
  frames(10);
  ASSERT_EQ(fieldCount(), 2u) << "login and password";
  typeInto(0, "  @anna ");
  typeInto(1, "wrong");
  tapText("Войти");
  // The body is null until the request has arrived, so the wait guards the lookups by key that
  // follow. The typed "  @anna " must reach the service as "anna", since the service knows logins
  // without the sign.
  ASSERT_TRUE(waitFor([&] { return accounts_.last_body("/api/auth/login").is_object(); }));
  EXPECT_EQ(accounts_.last_body("/api/auth/login")["login"], "anna") << "trimmed, no \"@\"";
  EXPECT_EQ(accounts_.last_body("/api/auth/login")["device"], "Linux");
  frames(20);
  // The request was seen, but its refusal may still be on the way. Without this pause the checks
  // below could pass merely because nothing had been answered yet.
  settle();
  EXPECT_FALSE(client_->token().has_value());
  EXPECT_TRUE(shows("Вход в аккаунт")) << "a refusal keeps the dialog open";
  EXPECT_EQ(fieldCount(), 2u) << "with what was typed";
}

TEST_F(AccountPromoTest, TheLoginDialogSignsInAndThePageTurnsIntoTheAccount) {
  showSignedOut();
  tapText("Войти по логину");
  ASSERT_TRUE(waitFor([&] { return shows("Вход в аккаунт"); }));
  frames(10);
  typeInto(0, "anna");
  typeInto(1, "secret-pass");
  tapText("Войти");
  // The token comes first and the page follows from the client's user. The two waits after it are
  // separate because the page under the dialog and the dialog itself change on their own.
  ASSERT_TRUE(waitFor([&] { return client_->token().has_value(); }));
  ASSERT_TRUE(waitFor([&] { return shows("Облако Zevo Music"); })) << "the signed-in page";
  EXPECT_TRUE(waitFor([&] { return !shows("Вход в аккаунт"); })) << "the dialog closed";
}

TEST_F(AccountPromoTest, TheEmailSwitchSendsACodeThenSignsInWithIt) {
  showSignedOut();
  tapText("Войти по логину");
  ASSERT_TRUE(waitFor([&] { return shows("По почте"); }));
  tapText("По почте");
  ASSERT_TRUE(waitFor([&] { return shows("Вход по почте"); }));
  EXPECT_EQ(fieldCount(), 1u);
  typeInto(0, "anna@example.org");
  tapText("Отправить код");
  // The second field appears once the service has accepted the address, so the code can be read
  // from the fake after this wait. Field 0 stays the address and field 1 takes the code, blanks
  // included.
  ASSERT_TRUE(waitFor([&] { return fieldCount() == 2u; })) << "the code field";
  const std::string code = accounts_.email_code("anna@example.org");
  ASSERT_FALSE(code.empty());
  typeInto(1, " " + code + " ");
  tapText("Войти");
  ASSERT_TRUE(waitFor([&] { return client_->token().has_value(); }));
}

TEST_F(AccountPromoTest, RegistrationMakesTheAccountWithoutAnEmptyName) {
  showSignedOut();
  tapText("Регистрация");
  ASSERT_TRUE(waitFor([&] { return fieldCount() == 3u; })) << "name, login and password";
  frames(10);
  EXPECT_EQ(count("Регистрация"), 2) << "the promo's button and the dialog's title";
  EXPECT_TRUE(shows("flag")) << "the login field carries the flag button";
  // Field 0, the name, is left empty on purpose: the request must then lack "display_name"
  // altogether and not carry an empty string. Both leading signs of "@@vera" are dropped, so the
  // service gets "vera".
  typeInto(1, "@@vera");
  typeInto(2, "long-enough-1");
  tapText("Создать");
  ASSERT_TRUE(waitFor([&] { return client_->token().has_value(); }));
  const Json sent = accounts_.last_body("/api/auth/register");
  EXPECT_EQ(sent["username"], "vera");
  EXPECT_FALSE(sent.contains("display_name"));
  ASSERT_TRUE(waitFor([&] { return shows("Облако Zevo Music"); })) << "the signed-in page";
  EXPECT_TRUE(waitFor([&] { return fieldCount() == 0u; })) << "the dialog closed";
}

TEST_F(AccountPromoTest, TelegramSignInShowsTheCodeAndTheBotsYesSignsIn) {
  showSignedOut();
  tapText("Войти через Telegram");
  ASSERT_TRUE(waitFor([&] { return shows("Вход через Telegram"); }));
  ASSERT_TRUE(waitFor([&] { return !accounts_.telegram_poll().empty(); }));
  const std::string poll = accounts_.telegram_poll();
  // The counterpart of the linking test: the sign-in's token must lack the linking prefix, so here
  // the search has to give anything but 0.
  EXPECT_NE(poll.rfind("tgl-", 0), 0u) << "a sign-in, not a linking";
  frames(60);  // polls meanwhile answer "pending"
  EXPECT_FALSE(client_->token().has_value());
  accounts_.telegram_confirm(poll, 7);
  ASSERT_TRUE(waitFor([&] { return shows("Вход через Telegram выполнен"); }));
  EXPECT_TRUE(client_->token().has_value());
  EXPECT_TRUE(waitFor([&] { return shows("Облако Zevo Music"); }));
}

TEST_F(AccountPromoTest, ATelegramDenialIsShownAndPollingStops) {
  showSignedOut();
  tapText("Войти через Telegram");
  ASSERT_TRUE(waitFor([&] { return !accounts_.telegram_poll().empty(); }));
  accounts_.telegram_deny(accounts_.telegram_poll());
  ASSERT_TRUE(waitFor([&] { return shows("Вход отклонён в Telegram"); }));
  // Counts the poll requests alone: the path is shared with the start request, so targets
  // containing "start" are left out. An equal count before and after the frames shows that the
  // denial ended the polling.
  auto polls = [&] {
    std::size_t n = 0;
    for (const auto& r : fake_.requests())
      if (r.target.find("/api/auth/tg/") != std::string::npos &&
          r.target.find("start") == std::string::npos)
        ++n;
    return n;
  };
  const std::size_t asked = polls();
  frames(100);  // 5 s on the clock
  EXPECT_EQ(polls(), asked);
  EXPECT_FALSE(client_->token().has_value());
}

TEST_F(AccountPromoTest, TelegramGivesUpAfterTenMinutesOfPending) {
  showSignedOut();
  tapText("Войти через Telegram");
  // The dialog's waiting text shows once it has taken the service's answer
  // and set its deadline: a clock moved on before that moves nothing.
  ASSERT_TRUE(waitFor(
      [&] { return shows("Подтвердите запрос в боте Telegram и сверьте код подтверждения:"); }));
  // Moves the test clock by the whole cap at once instead of waiting for it. The next check of the
  // deadline then reports the request as expired, and no session may come out of it.
  clock_.advance(kTelegramPollCap);
  ASSERT_TRUE(waitFor([&] { return shows("Срок действия запроса истёк"); }));
  EXPECT_FALSE(client_->token().has_value());
}

TEST_F(AccountPageTest, DrawnSignedInInBothLanguages) {
  zevo::test::TempDir tmp;
  zevo::test::PngCompareOptions o;
  o.channel_tolerance = 24;
  o.max_differing_pixels = std::size_t(kWindow.width * kWindow.height * 0.004);
  for (const char* language : {"ru", "en"}) {
    // The language is set before the page is built. The golden names end in the language, so each
    // pass compares with its own picture.
    i18n::uiLanguage().set(language);
    show();
    frames(20);
    EXPECT_TRUE(zevo::test::matches_golden(
        frames(1).get(), golden(std::string("account_") + language), tmp.path(), o))
        << language;
  }
}

// Another device asks for a QR sign-in; its code and digits are what the
// approving user types.
struct AskingDevice {
  std::string code, confirm;
};

class QrApprovalTest : public AccountPageTest {
 protected:
  // Starts a request as the device that wants to be let in. It needs no session, so most tests
  // call it before signing in; `code` names the request and `confirm` holds the digits shown on
  // that device's screen.
  AskingDevice ask(const std::string& device) {
    ApiRequestOptions o;
    o.body = Json{{"device", device}};
    Json answer = kit::block_on(client_->request("POST", "/api/auth/qr/start", std::move(o)));
    return {answer["code"].get<std::string>(), answer["confirm"].get<std::string>()};
  }
  // Puts the approval page over a plain home page, so that closing it has somewhere to return to.
  // The frames run the home builder, which fills `home_`; without them there would be no context
  // from which to find the navigator.
  void showPage() {
    kit::block_on(signIn("Linux"));
    ThemeContext theme;
    theme.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
    theme.presetId = "obsidian_violet";
    const kit::Color surface = kit::Color::fromARGB(theme.theme.colors.surface.argb);
    ApiClient* api = client_.get();
    // The home page is built again on later frames, after this returns: what
    // it writes must outlive this call.
    root.setView(provideAppTheme(theme, kit::navigator([this, surface](kit::BuildContext& ctx) {
                                   home_ = &ctx;
                                   return kit::colored(surface, kit::text("home"));
                                 })));
    frames(2);
    ASSERT_NE(home_, nullptr);
    kit::NavigatorState* nav = kit::navigatorOf(*home_);
    ASSERT_NE(nav, nullptr);
    nav->push(std::make_shared<kit::PageRoute>(
        [api](kit::BuildContext&) { return qrLoginApprovePage(*api); }));
    frames(10);
  }
  // The fake reports its latest request; an empty string says that there is none or that it has
  // another code. A comparison with "pending" therefore also proves that the right request was
  // looked at.
  std::string qrStatus(const std::string& code) {
    auto qr = accounts_.last_qr();
    return qr && qr->code == code ? qr->status : "";
  }
};

TEST_F(QrApprovalTest, TheTypedCodeShowsTheAskingDeviceAndItsDigitsLetItIn) {
  const AskingDevice other = ask("Pixel 8");
  showPage();
  EXPECT_TRUE(shows("Вход по QR"));
  EXPECT_TRUE(shows("Камера недоступна — введите код"));
  // Seven characters are not a code: nothing is sent.
  typeInto(0, "  " + other.code.substr(0, 7));
  tapText("Проверить");
  frames(5);
  EXPECT_TRUE(accounts_.last_body("/api/auth/qr/peek").is_null());
  typeInto(0, other.code.substr(7) + "  ");
  tapText("Проверить");
  ASSERT_TRUE(waitFor([&] { return shows("Устройство «Pixel 8» запрашивает вход"); }));
  EXPECT_EQ(accounts_.last_body("/api/auth/qr/peek"), (Json{{"code", other.code}}));
  // Wrong digits: the service's text, the digits stay for correction.
  const std::string wrong = other.confirm == "0000" ? "1111" : "0000";
  typeInto(0, wrong);
  tapText("Подтвердить");
  ASSERT_TRUE(
      waitFor([&] { return shows("Код не совпадает с экраном устройства — проверь цифры"); }));
  EXPECT_EQ(qrStatus(other.code), "pending");
  // The refused digits are still in the field, so four backspaces remove them one by one.
  // Otherwise the correct digits would be added after the wrong ones.
  for (int i = 0; i < 4; ++i) root.dispatchKey({kit::KeyPhase::down, kit::keys::kBackSpace, {}, 0});
  frames(1);
  typeInto(0, other.confirm);
  tapText("Подтвердить");
  ASSERT_TRUE(waitFor([&] { return shows("Вход подтверждён"); }));
  EXPECT_EQ(accounts_.last_body("/api/auth/qr/confirm"),
            (Json{{"code", other.code}, {"confirm", other.confirm}}));
  EXPECT_EQ(qrStatus(other.code), "ok");
  tapText("Готово");
  ASSERT_TRUE(waitFor([&] { return !shows("Вход по QR"); }));
}

TEST_F(QrApprovalTest, TheStepsAsDrawnInBothLanguages) {
  zevo::test::TempDir tmp;
  zevo::test::PngCompareOptions o;
  o.channel_tolerance = 24;
  o.max_differing_pixels = std::size_t(kWindow.width * kWindow.height * 0.004);
  for (const char* language : {"ru", "en"}) {
    i18n::uiLanguage().set(language);
    const AskingDevice other = ask("Pixel 8");
    showPage();
    EXPECT_TRUE(zevo::test::matches_golden(
        frames(1).get(), golden(std::string("qr_approve_scan_") + language), tmp.path(), o));
    typeInto(0, other.code);
    // `language` is a C string, so it is wrapped to compare its characters and not the addresses
    // of two literals. The heading below goes through the translation with the name filled in, for
    // example "Устройство «Pixel 8» запрашивает вход" in Russian.
    tapText(language == std::string("ru") ? "Проверить" : "Check");
    const std::string heading = i18n::fillPlaceholder(
        i18n::translate("Устройство «{name}» запрашивает вход"), "name", "Pixel 8");
    ASSERT_TRUE(waitFor([&] { return shows(heading); })) << heading;
    frames(10);
    EXPECT_TRUE(zevo::test::matches_golden(
        frames(1).get(), golden(std::string("qr_approve_confirm_") + language), tmp.path(), o));
  }
}

TEST_F(QrApprovalTest, ADenialAsksFirstAndThenClosesThePage) {
  // The device gives no name, so the page uses a sentence without one in place of empty quotation
  // marks.
  const AskingDevice other = ask("");
  showPage();
  typeInto(0, other.code);
  tapText("Проверить");
  ASSERT_TRUE(waitFor([&] { return shows("Устройство запрашивает вход"); }));
  tapText("Отклонить");
  ASSERT_TRUE(waitFor([&] { return shows("Отклонить вход?"); }));
  frames(10);
  // Taking the denial back leaves the request pending and the page on its step, so the second
  // round starts from the same state. After "Да" the service holds "denied" and the page closes
  // without a success message.
  tapText("Нет");
  frames(10);
  EXPECT_EQ(qrStatus(other.code), "pending");
  EXPECT_TRUE(shows("Устройство запрашивает вход"));
  tapText("Отклонить");
  ASSERT_TRUE(waitFor([&] { return shows("Отклонить вход?"); }));
  frames(10);
  tapText("Да");
  ASSERT_TRUE(waitFor([&] { return !shows("Вход по QR"); }));
  EXPECT_EQ(qrStatus(other.code), "denied");
  EXPECT_FALSE(shows("Вход подтверждён"));
}

TEST_F(QrApprovalTest, TheAccountTabsRowTakesAPastedLinkAndConfirmsIt) {
  const AskingDevice other = ask("Pixel 8");
  show();
  tapText("Подтвердить вход на другом устройстве или открыть QR");
  ASSERT_TRUE(waitFor([&] { return shows("Показать QR-код для входа"); }));
  frames(10);
  // The code sits between "token=" and the next "&". The lookup body below holds the code alone,
  // so neither the address nor the parameter after it is sent along.
  typeInto(0, "https://zevo.app/qr?token=" + other.code + "&from=phone");
  tapText("Проверить");
  ASSERT_TRUE(waitFor([&] { return shows("Устройство: Pixel 8"); }));
  EXPECT_EQ(accounts_.last_body("/api/auth/qr/peek"), (Json{{"code", other.code}}));
  typeInto(1, "x");  // the digits field takes digits only
  typeInto(1, other.confirm);
  tapText("Подтвердить");
  ASSERT_TRUE(waitFor([&] { return shows("Вход подтверждён"); }));
  EXPECT_FALSE(shows("Устройство: Pixel 8"));
  EXPECT_EQ(accounts_.last_body("/api/auth/qr/confirm"),
            (Json{{"code", other.code}, {"confirm", other.confirm}}));
  EXPECT_EQ(qrStatus(other.code), "ok");
}

// The window's navigator as the app's: a page pushed over the shell goes
// on the navigator the account page sits in.
class PagePusher : public NavigatorPort {
 public:
  // Keeps the address of the fixture's `home_` and not its value: the context is written when the
  // page is built and may change with a rebuild, so each push reads the current one.
  explicit PagePusher(kit::BuildContext** home) : home_(home) {}
  bool ready() const override { return *home_ != nullptr; }
  void openSharedPlaylist(const std::string&) override {}
  void openProfileByHandle(const std::string&) override {}
  // Without a context or a navigator the page is dropped silently. The route keeps its own copy of
  // `makePage`, because it is built after this call has returned.
  void pushPage(std::function<kit::ViewPtr()> makePage) override {
    kit::NavigatorState* nav = *home_ ? kit::navigatorOf(**home_) : nullptr;
    if (!nav) return;
    nav->push(
        std::make_shared<kit::PageRoute>([makePage](kit::BuildContext&) { return makePage(); }));
  }

 private:
  kit::BuildContext** home_;
};

TEST_F(QrApprovalTest, TheAccountPagesApprovalRowOpensTheApprovalPageThatLetsTheDeviceIn) {
  const AskingDevice other = ask("Pixel 8");
  show();
  // `home_` was filled by the frames in show(), so the port is ready before the tap. The port is
  // global while this object is a local, which is why the test ends by taking it out again.
  PagePusher pusher(&home_);
  appPorts().navigator = &pusher;
  tapText("Отсканировать QR-код на другом устройстве");
  ASSERT_TRUE(waitFor([&] { return shows("Камера недоступна — введите код"); }))
      << "the approval page over the account page";
  frames(10);
  typeInto(0, other.code);
  tapText("Проверить");
  ASSERT_TRUE(waitFor([&] { return shows("Устройство «Pixel 8» запрашивает вход"); }));
  typeInto(0, other.confirm);
  tapText("Подтвердить");
  ASSERT_TRUE(waitFor([&] { return shows("Вход подтверждён"); }));
  EXPECT_EQ(qrStatus(other.code), "ok");
  appPorts().navigator = nullptr;
}

// The full account page (the account screen of the feedback dialog) at the
// widths of a phone and a narrow window, with its avatar menu.
class AccountScreenTest : public AccountPageTest {
 protected:
  AccountScreenTest() {
    // The chooser is a global that tests replace. The original is kept here and put back by the
    // destructor, so a later test does not get this one's picture.
    saved_ = imageFileChooser();
    // Replaces the upload by a script driven by `uploadFailure_`: empty succeeds and sets the
    // service's picture path, "401" signs the client out before throwing, any other text is thrown
    // as the error code. The bytes are recorded first, so failed uploads are counted as well.
    calls_.upload = [this](ApiClient& api, std::string bytes) -> kit::Task<void> {
      uploaded_.push_back(std::move(bytes));
      if (uploadFailure_ == "401") {
        co_await api.logout();
        throw ApiException("unauthorized");
      }
      if (!uploadFailure_.empty()) throw ApiException(uploadFailure_);
      Json user = api.currentUser().value()->object;
      user["avatar"] = "/pictures/a1.png";
      api.setUser(user);
    };
    // Every removal fails as if offline, after being counted. The `co_return` is never reached but
    // makes the lambda a coroutine, so the error arrives when the task is awaited.
    calls_.remove = [this](ApiClient&) -> kit::Task<void> {
      ++removals_;
      throw ApiException("network");
      co_return;
    };
  }
  ~AccountScreenTest() override { imageFileChooser() = saved_; }

  // Signed in on two devices; the page at `width` as the first screen of a
  // navigator, or pushed over a home screen.
  void showScreen(kit::Size window, bool pushed = false) {
    window_ = window;
    // Signs in when nobody is, so a test that signed in another way beforehand keeps its account,
    // and a loop over widths does not add two sessions on each pass.
    if (!client_->token()) {
      kit::block_on(signIn("Chrome on Android"));
      kit::block_on(signIn("Linux"));
    }
    AccountScreenDeps deps;
    deps.signOut.api = client_.get();
    deps.signOut.settings = &settings_;
    deps.signOut.syncNow = [this]() -> kit::Task<void> {
      ++syncs_;
      // The page shows the exception's own text, so this message is what the sync test looks for
      // on screen.
      if (syncFails_) throw std::runtime_error("Нет соединения");
      co_return;
    };
    deps.lastSyncTime = &lastSync_;
    deps.avatar.calls = calls_;
    deps.avatar.cropDir = crops_.path();
    ThemeContext theme;
    theme.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
    theme.presetId = "obsidian_violet";
    const kit::Color surface = kit::Color::fromARGB(theme.theme.colors.surface.argb);
    root.setView(provideAppTheme(
        theme, kit::navigator([this, deps, surface, pushed](kit::BuildContext& ctx) {
          home_ = &ctx;
          return kit::colored(surface, pushed ? kit::text("home") : accountPage(deps));
        })));
    frames(2);
    if (pushed) {
      kit::navigatorOf(*home_)->push(std::make_shared<kit::PageRoute>(
          [deps](kit::BuildContext&) { return accountPage(deps); }));
      frames(10);
    }
    // Any one of the names will do: an account made by mail or by the bot has just "Linux", and a
    // rename changes the other name.
    ASSERT_TRUE(waitFor([&] {
      return shows("Chrome on Android") || shows("Chrome on Android 2") || shows("Linux");
    }));
    frames(10);
  }
  // A text that is not shown gives an empty rectangle, which would quietly take part in a
  // comparison. The layout test therefore checks the button's width to be above zero first.
  kit::Rect rectOf(const std::string& text) {
    kit::RenderNode* n = findText(root.renderRoot(), text);
    return n ? n->rectIn(nullptr) : kit::Rect{};
  }
  // A picture file the chooser hands over.
  void chooserGives(const fs::path& file) {
    imageFileChooser() = [file]() -> kit::Task<std::optional<fs::path>> { co_return file; };
  }
  // Writes a plain 64 by 64 picture, a real PNG that the crop dialog can decode. The drawing
  // context is released before the surface is written out; the surface is still owned here and
  // released last.
  fs::path picture() {
    const fs::path file = crops_.path() / "in.png";
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.9, 0.3, 0.2);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, file.c_str());
    cairo_surface_destroy(s);
    return file;
  }
  // Reads the picture kept on this device, which is stored on the user beside the service's
  // "avatar". Signed out, without the key, or with a value that is not a string, the answer is the
  // same: none.
  std::optional<std::string> localAvatar() {
    const auto& u = client_->currentUser().value();
    if (!u) return std::nullopt;
    auto it = u->object.find("avatar_local");
    if (it == u->object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  }
  void openMenu() {
    frames(10);  // a dialog before it has left
    ASSERT_NE(avatarNode(), nullptr);
    tapNode(avatarNode());
    ASSERT_TRUE(waitFor([&] { return shows("Выбрать фото"); }));
    frames(10);
  }
  // The camera badge is found by its icon's name. It marks an avatar that can be tapped, and a tap
  // on it opens the menu; null means that no such avatar is shown.
  kit::RenderNode* avatarNode() { return findText(root.renderRoot(), "photo_camera"); }

  AvatarCalls calls_;
  std::vector<std::string> uploaded_;
  // Read at the moment of each upload, so a test can change it between two attempts on the same
  // page.
  std::string uploadFailure_;
  int removals_ = 0;
  ImageFileChooser saved_;
  zevo::test::TempDir crops_;
};

// The account page asks for the new password twice: with the repetition
// empty "Сохранить" does nothing, two that differ are refused without a
// request, and two alike are sent with the old one.
TEST_F(AccountScreenTest, TheNewPasswordIsTypedTwiceAndTwoThatDifferAreRefused) {
  showScreen({700, 1000});
  tapText("Сменить");
  ASSERT_TRUE(waitFor([&] { return shows("Сменить пароль"); }));
  frames(10);
  std::vector<kit::RenderEditable*> fields;
  collectEditables(root.renderRoot(), fields);
  EXPECT_EQ(fields.size(), 3u) << "the old password, the new one and its repetition";
  typeInto(0, "secret-pass");
  typeInto(1, "a-longer-one");
  tapText("Сохранить");
  // "Сохранить" is expected to do nothing here, so there is no text to wait for. The loop is given
  // some time before the messages are checked to be absent.
  zevo::test::pump_until([] { return false; }, 100);
  frames(2);
  EXPECT_FALSE(shows("Пароли не совпадают"));
  EXPECT_FALSE(shows("Минимум 8 символов"));
  // One letter short of "a-longer-one". Adding "e" to the same field later makes the two alike,
  // which also shows that the refusal kept what was typed.
  typeInto(2, "a-longer-on");
  tapText("Сохранить");
  ASSERT_TRUE(waitFor([&] { return shows("Пароли не совпадают"); }));
  zevo::test::pump_until([] { return false; }, 100);
  frames(2);
  EXPECT_TRUE(fake_.requests_to("POST", "/api/me/password").empty());
  typeInto(2, "e");  // now alike
  tapText("Сохранить");
  ASSERT_TRUE(waitFor([&] { return !shows("Сменить пароль"); })) << "the dialog closed";
  EXPECT_EQ(accounts_.last_body("/api/me/password")["old_password"], "secret-pass");
  EXPECT_EQ(accounts_.last_body("/api/me/password")["new_password"], "a-longer-one");
}

TEST_F(AccountScreenTest, DrawnAtAPhonesWidthANarrowWindowAndAWideOneInBothLanguages) {
  zevo::test::TempDir tmp;
  zevo::test::PngCompareOptions o;
  o.channel_tolerance = 24;
  for (const char* language : {"ru", "en"}) {
    i18n::uiLanguage().set(language);
    for (double width : {390.0, 400.0, 700.0}) {
      // Takes the previous page down before the next width, so each picture comes from a freshly
      // built page and carries no scroll position or state over.
      root.setView(kit::sizedBox(0, 0));
      frames(1);
      showScreen({width, 1000});
      frames(20);
      // The allowance follows the area, 0.4 % of it: 1600 pixels at a width of 400 and 2800 at
      // 700.
      o.max_differing_pixels = std::size_t(width * 1000 * 0.004);
      const std::string name =
          "account_page_" + std::to_string(int(width)) + "_" + std::string(language);
      EXPECT_TRUE(zevo::test::matches_golden(frames(1).get(), golden(name), tmp.path(), o)) << name;
    }
  }
}

TEST_F(AccountScreenTest, TheAvatarIsSmallUnder395AndTheSyncButtonTakesItsOwnLineUnder420) {
  struct Case {
    double width;
    bool ownLine;
  };
  std::vector<double> nameOffsets;
  // The three widths stand on both sides of two limits: 390 is under both, 400 has the large
  // avatar but still the separate line, and 700 is past both.
  for (const Case c : {Case{390, true}, Case{400, true}, Case{700, false}}) {
    root.setView(kit::sizedBox(0, 0));
    frames(1);
    showScreen({c.width, 1000});
    ASSERT_NE(avatarNode(), nullptr) << "the avatar is tappable: its camera badge";
    const kit::Rect status = rectOf("Ещё не было");
    const kit::Rect button = rectOf("Синхронизировать сейчас");
    ASSERT_GT(button.width(), 0) << c.width;
    // The button has its own line when its top lies below the bottom of the status text. Side by
    // side the two overlap vertically and the comparison is false.
    EXPECT_EQ(button.top > status.top + status.height(), c.ownLine) << c.width;
    // The avatar's size sets where the name starts, against the rows below.
    nameOffsets.push_back(rectOf("@anna").left - rectOf("Telegram").left);
  }
  // A radius that grows by 6 widens the avatar by 12, and the name moves right by as much.
  // Measuring against the "Telegram" row takes out the page's own margin, which may vary with the
  // width.
  EXPECT_NEAR(nameOffsets[1] - nameOffsets[0], 2 * (28 - 22), 1.0) << "radius 22, then 28";
  EXPECT_NEAR(nameOffsets[2], nameOffsets[1], 1.0);
}

TEST_F(AccountScreenTest, PickingAPictureShowsItAtOnceAndAFailedUploadPutsTheOldOneBack) {
  showScreen({390, 1000});
  // A user without a picture is offered only the pick; closing sends nothing.
  openMenu();
  EXPECT_FALSE(shows("Убрать фото"));
  mouse_.wait(500);
  // A press in the window's corner, outside the menu, closes it without a choice.
  mouse_.down({5, 5});
  mouse_.wait(40);
  mouse_.up();
  ASSERT_TRUE(waitFor([&] { return !shows("Выбрать фото"); }));
  frames(20);
  EXPECT_TRUE(uploaded_.empty());

  chooserGives(picture());
  uploadFailure_ = "network";
  openMenu();
  tapText("Выбрать фото");
  ASSERT_TRUE(waitFor([&] { return shows("Обрезать аватар"); }));
  frames(20);
  tapText("Сохранить");
  ASSERT_TRUE(waitFor([&] { return shows("Не получилось — проверь интернет"); }));
  ASSERT_EQ(uploaded_.size(), 1u);
  // A PNG starts with one non-text byte followed by the letters "PNG", so bytes 1 to 3 identify
  // the format of what the crop handed over.
  EXPECT_EQ(uploaded_[0].substr(1, 3), "PNG") << "the crop's bytes";
  EXPECT_FALSE(localAvatar()) << "the old (no) picture is back";

  uploadFailure_.clear();
  frames(10);
  openMenu();
  tapText("Выбрать фото");
  ASSERT_TRUE(waitFor([&] { return shows("Обрезать аватар"); }));
  frames(20);
  tapText("Сохранить");
  ASSERT_TRUE(waitFor([&] { return uploaded_.size() == 2; }));
  // On success both pictures are present: the local file goes on being displayed while "avatar"
  // already holds the service's path. After the failure above there was no local one, because the
  // earlier state was restored.
  frames(5);
  ASSERT_TRUE(localAvatar());
  EXPECT_TRUE(localAvatar()->starts_with("file://" + crops_.path().string())) << *localAvatar();
  EXPECT_EQ(client_->currentUser().value()->object["avatar"], "/pictures/a1.png")
      << "the service's answer, the local file still shown";
}

TEST_F(AccountScreenTest, RemovingThePictureOfflineBringsItBackAndSaysSo) {
  showScreen({400, 1000});
  // The menu offers the removal when there is a picture, so the user is given one first. The
  // failed removal must put exactly this path back.
  Json user = client_->currentUser().value()->object;
  user["avatar"] = "/pictures/old.png";
  client_->setUser(user);
  frames(4);
  openMenu();
  ASSERT_TRUE(shows("Убрать фото"));
  tapText("Убрать фото");
  ASSERT_TRUE(waitFor([&] { return shows("Убрать фото профиля?"); }));
  frames(10);
  tapText("Да");
  ASSERT_TRUE(waitFor([&] { return shows("Не получилось — проверь интернет"); }));
  EXPECT_EQ(removals_, 1);
  EXPECT_EQ(client_->currentUser().value()->object["avatar"], "/pictures/old.png");
}

TEST_F(AccountScreenTest, TheAvatarMenuAsDrawnInBothLanguages) {
  zevo::test::TempDir tmp;
  zevo::test::PngCompareOptions o;
  o.channel_tolerance = 24;
  o.max_differing_pixels = std::size_t(390 * 1000 * 0.004);
  for (const char* language : {"ru", "en"}) {
    i18n::uiLanguage().set(language);
    root.setView(kit::sizedBox(0, 0));
    frames(1);
    showScreen({390, 1000});
    Json user = client_->currentUser().value()->object;
    user["avatar"] = "/pictures/old.png";
    client_->setUser(user);
    frames(4);
    frames(10);
    ASSERT_NE(avatarNode(), nullptr);
    // Tapped directly and not through openMenu(), which waits for the Russian label and would fail
    // in the English pass.
    tapNode(avatarNode());
    frames(20);
    EXPECT_TRUE(zevo::test::matches_golden(
        frames(1).get(), golden(std::string("avatar_menu_") + language), tmp.path(), o))
        << language;
  }
}

TEST_F(AccountScreenTest, AnUploadAnsweredWith401SignsOutAndTheOldUserStaysGone) {
  showScreen({700, 1000});
  chooserGives(picture());
  uploadFailure_ = "401";
  openMenu();
  tapText("Выбрать фото");
  ASSERT_TRUE(waitFor([&] { return shows("Обрезать аватар"); }));
  frames(20);
  tapText("Сохранить");
  ASSERT_TRUE(waitFor([&] { return uploaded_.size() == 1; }));
  // The upload signs the client out and then fails, so the page's undo runs when the user is
  // already gone. Putting the remembered user back at that point would show an account without a
  // session.
  ASSERT_TRUE(waitFor([&] { return !client_->token(); }));
  frames(10);
  EXPECT_FALSE(client_->currentUser().value().has_value())
      << "the restore does not bring the signed-out user back";
}

TEST_F(AccountScreenTest, DevicesSyncGoogleAndTheSignOutBackToTheFirstScreen) {
  showScreen({400, 1000}, true);
  EXPECT_TRUE(shows("Это устройство"));
  EXPECT_EQ(count("Онлайн"), 1) << "the current device only";
  EXPECT_TRUE(shows("Был(а) в сети 14.11.2023 · 127.0.0.1")) << "the other device, offline";
  EXPECT_FALSE(shows("Не задан"));
  EXPECT_TRUE(shows("Задан"));

  // The other device's pencil (the profile's own comes first).
  std::vector<kit::RenderNode*> pencils;
  findTexts(root.renderRoot(), "edit", pencils);
  // Three pencils in tree order: the profile's, the other device's and this device's. Index 1 is
  // therefore the other device.
  ASSERT_EQ(pencils.size(), 3u);
  tapNode(pencils[1]);
  ASSERT_TRUE(waitFor([&] { return shows("Переименовать устройство"); }));
  frames(10);
  ASSERT_NE(root.focusManager().textInput(), nullptr);
  root.focusManager().textInput()->commitText(" 2");
  frames(1);
  tapText("Сохранить");
  ASSERT_TRUE(waitFor([&] { return shows("Название устройства обновлено"); }));
  EXPECT_TRUE(shows("Chrome on Android 2"));
  frames(100);

  tapText("Синхронизировать сейчас");
  ASSERT_TRUE(waitFor([&] { return shows("Готово"); }));
  EXPECT_EQ(syncs_, 1);
  syncFails_ = true;
  frames(100);
  tapText("Синхронизировать сейчас");
  ASSERT_TRUE(waitFor([&] { return shows("Нет соединения"); })) << "the failure's own text";

  tapText("Выйти из аккаунта");
  ASSERT_TRUE(waitFor([&] { return shows("Выйти из аккаунта?"); }));
  frames(10);
  tapText("Выйти");
  ASSERT_TRUE(waitFor([&] { return !client_->token(); }));
  // Both conditions are needed: "home" has to be on screen and the account page's title gone, so a
  // page that still covers the first screen does not pass.
  ASSERT_TRUE(waitFor([&] { return shows("home") && !shows("Аккаунт"); }))
      << "back on the first screen";
  EXPECT_EQ(fake_.requests_to("POST", "/api/auth/logout").size(), 1u);
}

// Google's "Привязать" first asks the service whether it offers Google
// sign-in; where it does, the token it needs is one this desktop cannot
// get, and the page says so. A token source that works links the account
// (POST /api/me/google with the token) and a cancelled choice says
// nothing. No request goes out without a token.
TEST_F(AccountScreenTest, GoogleIsLinkedOnlyWithAnIdTokenAndThePageSaysWhyNot) {
  auto savedSource = googleIdTokenSource();
  showScreen({400, 1000}, true);
  // Both unlinked rows say "Привязать", and Google's comes after Telegram's, hence the last match.
  // The count also makes sure that neither has been linked in the meantime.
  auto tapGoogle = [&] {
    std::vector<kit::RenderNode*> links;
    findTexts(root.renderRoot(), "Привязать", links);
    ASSERT_EQ(links.size(), 2u) << "Telegram and Google";
    tapNode(links.back());
  };
  const std::string cannot =
      "Привязать Google в этой версии нельзя: нужен Google ID-токен, а его выдают только "
      "библиотеки входа Google";

  tapGoogle();
  ASSERT_TRUE(waitFor([&] { return shows("Вход через Google пока недоступен"); }));
  EXPECT_EQ(fake_.requests_to("GET", "/api/auth/methods").size(), 1u);
  frames(100);  // the snack has gone

  accounts_.set_google_client_id("zevo-client.apps.googleusercontent.com");
  tapGoogle();
  ASSERT_TRUE(waitFor([&] { return shows(cannot); })) << "the desktop has no Google token";
  // The service is asked again on each tap and its answer is not kept, so a client id that was set
  // in between takes effect at once.
  EXPECT_EQ(fake_.requests_to("GET", "/api/auth/methods").size(), 2u);
  EXPECT_FALSE(shows("Вход через Google пока недоступен"));
  frames(100);

  int asked = 0;
  // A source that fails as if the user had closed the choice. The counter proves that it was
  // asked; after that neither message may appear and nothing may be posted.
  googleIdTokenSource() = [&](ApiClient&) -> kit::Task<std::string> {
    ++asked;
    throw ApiException("google_cancelled");
    co_return std::string();
  };
  tapGoogle();
  ASSERT_TRUE(waitFor([&] { return asked == 1; }));
  frames(20);
  EXPECT_FALSE(shows(cannot));
  EXPECT_FALSE(shows("Вход через Google отменён")) << "a cancelled choice is silent";
  EXPECT_TRUE(fake_.requests_to("POST", "/api/me/google").empty());

  googleIdTokenSource() = [](ApiClient&) -> kit::Task<std::string> { co_return "id-token-1"; };
  tapGoogle();
  // One of the two rows has changed its label, so there is one of each. The check on the user then
  // shows that the link reached the client's state too.
  ASSERT_TRUE(waitFor([&] { return count("Отвязать") == 1 && count("Привязать") == 1; }))
      << "Google now linked, Telegram still not";
  ASSERT_EQ(fake_.requests_to("POST", "/api/me/google").size(), 1u);
  EXPECT_EQ(accounts_.last_body("/api/me/google")["id_token"], "id-token-1");
  EXPECT_TRUE(client_->currentUser().value()->hasGoogle());
  googleIdTokenSource() = savedSource;
}

// "Удалить аккаунт" asks for the proof the account has: its password
// ("Нет" / "Да"), a code mailed to it ("Да" only once one was sent, at
// most six digits), or, with neither, a plain confirm. A refusal shows in
// the snack and keeps the session; an accepted deletion ends it and the
// page goes back to the first screen.
TEST_F(AccountScreenTest, DeletionAsksForTheProofTheAccountHas) {
  // An account without a password and, as signInByTelegram shows, reachable through the bot as
  // user 9. It serves the case that has no proof to ask for.
  accounts_.add_account("tgonly", "", 9);
  enum class Kind { password, code, none };
  struct Case {
    Kind kind;
    const char* golden;
    std::size_t fields;  // as the dialog opens
  };
  const Case cases[] = {
      {Kind::password, "account_delete_password_ru", 1},
      {Kind::code, "account_delete_code_ru", 0},
      {Kind::none, "account_delete_confirm_ru", 0},
  };
  zevo::test::TempDir tmp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    root.setView(kit::sizedBox(0, 0));
    frames(1);
    // Each pass ends with its account deleted and the client signed out, so the next one has to
    // sign in first. The password case does nothing here: showScreen() finds no token and signs in
    // the usual account.
    if (c.kind == Kind::code) kit::block_on(signInByMail("new@example.org"));
    if (c.kind == Kind::none) kit::block_on(signInByTelegram(9));
    showScreen({700, 1000}, true);
    mouse_.scroll({350, 500}, {0, 3000});
    frames(20);
    auto open = [&] {
      tapText("Удалить аккаунт");
      ASSERT_TRUE(waitFor([&] { return shows("Удалить аккаунт?"); }));
      frames(20);
    };
    open();
    EXPECT_TRUE(shows("Все данные будут удалены безвозвратно."));
    EXPECT_TRUE(shows("Нет") && shows("Да"));
    EXPECT_EQ(fieldCount(), c.fields);
    zevo::test::PngCompareOptions o;
    o.channel_tolerance = 24;
    o.max_differing_pixels = 2800;
    EXPECT_TRUE(zevo::test::matches_golden(frames(1).get(), golden(c.golden), tmp.path(), o));
    std::string typed;
    if (c.kind == Kind::password) {
      typeInto(0, "wrong");
      tapText("Да");
      ASSERT_TRUE(waitFor([&] { return shows("Неверный логин или пароль"); }));
      EXPECT_TRUE(client_->token().has_value()) << "a refused deletion changes nothing";
      EXPECT_EQ(accounts_.last_body("/api/me/delete"),
                (Json{{"password", "wrong"}, {"code", nullptr}}));
      frames(100);  // the snack over the page's end goes
      // On this page a refusal closes the dialog and reports in the snack, unlike the desktop
      // page's dialog. The second attempt therefore opens it again, with an empty field.
      open();
      typeInto(0, "secret-pass");
    }
    if (c.kind == Kind::code) {
      // "Да" waits for a code; a refused request leaves it waiting.
      tapText("Да");
      frames(10);
      EXPECT_TRUE(shows("Удалить аккаунт?"));
      // One refusal is queued, for the next request for a code. The first tap on "Получить код"
      // uses it up and no field appears; the second is answered normally.
      accounts_.queue("POST", "/api/me/delete/start",
                      {zevo::test::FakeService::error(429, "too_many_requests")});
      tapText("Получить код");
      ASSERT_TRUE(waitFor([&] { return shows("Слишком много попыток, подожди немного"); }));
      EXPECT_EQ(fieldCount(), 0u);
      // Earlier passes have already sent deletions, so the number is taken before the tap and
      // compared after it. "Да" without a code must not add one.
      const std::size_t deletions = fake_.requests_to("POST", "/api/me/delete").size();
      tapText("Да");
      frames(10);
      EXPECT_EQ(fake_.requests_to("POST", "/api/me/delete").size(), deletions);
      tapText("Получить код");
      ASSERT_TRUE(waitFor([&] { return fieldCount() == 1; }));
      const std::string code = accounts_.email_code("new@example.org");
      ASSERT_EQ(code.size(), 6u);
      // Seven characters are committed at once and the field keeps six. The body checked below
      // holds the code without the extra digit.
      typeInto(0, code + "7");  // a seventh digit is not taken
    }
    tapText("Да");
    ASSERT_TRUE(waitFor([&] { return !client_->token(); })) << "the deletion went through";
    ASSERT_TRUE(waitFor([&] { return shows("home"); })) << "back on the first screen";
    const Json sent = accounts_.last_body("/api/me/delete");
    EXPECT_EQ(sent["password"], c.kind == Kind::password ? Json("secret-pass") : Json(nullptr));
    EXPECT_EQ(sent["code"],
              c.kind == Kind::code ? Json(accounts_.email_code("new@example.org")) : Json(nullptr));
    frames(100);
  }
}

// The dialogs of the account tab and of its promo, as drawn, in both
// languages; a tap outside closes each before the next.
class AccountDialogShots : public AccountPromoTest {
 protected:
  // Draws after 20 frames and scales the allowance with the present window: at 900 by 1100 it is
  // 3960 pixels. `window_` must therefore be set before the call.
  void shot(const std::string& name) {
    frames(20);
    zevo::test::PngCompareOptions o;
    o.channel_tolerance = 24;
    o.max_differing_pixels = std::size_t(window_.width * window_.height * 0.004);
    EXPECT_TRUE(zevo::test::matches_golden(frames(1).get(), golden(name), tmp_.path(), o)) << name;
  }
  void dismiss() {
    mouse_.wait(500);
    mouse_.down({3, 3});
    mouse_.wait(40);
    mouse_.up();
    frames(20);
  }
  // Takes the Russian text as the translation key and taps what the current language makes of it.
  // The condition comes from the caller because the dialogs are recognised in different ways, by
  // their fields or by a text.
  void open(const char* russian, const std::function<bool()>& shown) {
    tapText(i18n::translate(russian));
    ASSERT_TRUE(waitFor(shown)) << russian;
  }
  std::string t(const char* russian) { return i18n::translate(russian); }
  zevo::test::TempDir tmp_;
};

TEST_F(AccountDialogShots, ThePromoAndEveryDialogInBothLanguages) {
  for (const char* language : {"ru", "en"}) {
    const std::string lang = language;
    i18n::uiLanguage().set(language);
    window_ = kWindow;
    root.setView(kit::sizedBox(0, 0));
    frames(1);
    showSignedOut();
    shot("account_promo_" + lang);
    window_ = {900, 1100};
    frames(2);
    open("Войти по логину", [&] { return fieldCount() >= 2; });
    shot("dialog_login_" + lang);
    dismiss();
    open("Регистрация", [&] { return fieldCount() >= 3; });
    shot("dialog_register_" + lang);
    dismiss();
    open("Войти через Telegram", [&] {
      return shows(t("Подтвердите запрос в боте Telegram и сверьте код подтверждения:"));
    });
    shot("dialog_telegram_" + lang);
    // The Telegram dialog is closed with its own button, found by the icon's name, and not by a
    // press outside.
    tapText("close");
    frames(20);

    root.setView(kit::sizedBox(0, 0));
    frames(1);
    show();
    open("Изменить", [&] { return shows(t("Сменить пароль")); });
    shot("dialog_password_" + lang);
    dismiss();
    open("Удалить", [&] { return fieldCount() >= 1; });
    shot("dialog_delete_" + lang);
    dismiss();
    // The row on the page already carries these words, so the dialog is open once they are there a
    // second time, as its title.
    open("Вход по QR-коду", [&] { return count(t("Вход по QR-коду")) >= 2; });
    shot("dialog_qr_link_" + lang);
    dismiss();
    open("Привязать", [&] {
      return shows(t("Подтвердите запрос в боте Telegram и сверьте код подтверждения:"));
    });
    shot("dialog_telegram_link_" + lang);
    tapText("close");
    frames(20);
    ASSERT_TRUE(client_->token());
    // The next language begins with the promo, which needs a signed-out client. The check above
    // makes sure that there was a session to end.
    kit::block_on(client_->logout());
  }
}

// The app mark at three sizes and in a gradient, a tester's name with its
// badge in both forms, and the badge's tooltip while hovered.
TEST_F(AccountPageTest, TheAppMarkAndTheTesterBadgeAsDrawnInBothLanguages) {
  zevo::test::TempDir tmp;
  zevo::test::PngCompareOptions o;
  o.channel_tolerance = 24;
  window_ = {420, 220};
  o.max_differing_pixels = std::size_t(window_.width * window_.height * 0.004);
  for (const char* language : {"ru", "en"}) {
    i18n::uiLanguage().set(language);
    ThemeContext theme;
    theme.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
    theme.presetId = "obsidian_violet";
    const kit::Color surface = kit::Color::fromARGB(theme.theme.colors.surface.argb);
    kit::LinearGradient linear;
    linear.colors = {kit::Color::fromARGB(0xFFFF6B6B), kit::Color::fromARGB(0xFF6BCBFF)};
    const kit::Gradient rainbow = linear;
    const SessionUser tester{Json{{"id", 7}, {"display_name", "Анна"}, {"tester", true}}};
    root.setView(provideAppTheme(
        theme, kit::navigator([=](kit::BuildContext&) {
          return kit::colored(
              surface,
              kit::padding(
                  16, kit::column(
                          {kit::row({appMark(16), kit::sizedBox(16, 0), appMark(32),
                                     kit::sizedBox(16, 0), appMark(64), kit::sizedBox(16, 0),
                                     appMark(64, {.shader = rainbow})}),
                           kit::sizedBox(0, 16),
                           kit::row({userNameLabel(tester, accountText(18, 800, kit::kWhite)),
                                     kit::sizedBox(24, 0),
                                     kit::keyed(kit::Key("full_badge"), betaTesterBadge(false))})},
                          {.crossAxisAlignment = kit::CrossAxisAlignment::start})));
        })));
    frames(10);
    const auto badge = test::boundsOfKey(root, kit::Key("full_badge"));
    ASSERT_TRUE(badge);
    // The tooltip depends on the pointer resting over the badge, so the picture is taken while it
    // stays there. At the end of the pass the pointer moves to the corner, and the frames after
    // that let the tooltip go before the next language.
    mouse_.hover(badge->center());
    frames(40);
    EXPECT_TRUE(shows(i18n::translate("Бета-тестер"))) << "the tooltip";
    EXPECT_TRUE(zevo::test::matches_golden(frames(1).get(),
                                           golden(std::string("marks_") + language), tmp.path(), o))
        << language;
    mouse_.hover({1, 1});
    frames(20);
  }
}

}  // namespace
}  // namespace zevo::ui
