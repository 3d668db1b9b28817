// The profile editor behind the account page's "Редактировать профиль",
// headless against the fake service's accounts: a save sends the names
// (PATCH /api/me) and stores the trimmed bio; a refused save shows the
// service's text and stores no bio; the bio is held to 300 characters.
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/fake_account.h"
#include "tests/support/fake_pictures.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/plugins/private_file.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/text_area.h"
#include "toolkit/ui/widgets/text_field.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_calls.h"
#include "ui/account/api_error_texts.h"
#include "ui/account/desktop_account_page.h"
#include "ui/account/tests/screen_test.h"
#include "ui/base/app_revisions.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/settings_store.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/profile/profile_edit_dialog.h"
#include "ui/service/tests/service_fixture.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

// Opens the profile editor from a mounted account page and checks what reaches the fake service,
// what is stored in the settings and what is left on disk. The fixture signs in, gives the page a
// hook that opens the dialog on the same client, settings and temporary directories, and mounts
// it. A test then finds controls by their exact text and fields by their index, and waits for a
// label to come or go. The client's token comes from the sign-in in show(), so whatever needs it
// is set up after that call.
constexpr kit::Size kWindow{1280, 820};

// The text fields, one-line and multi-line, in paint order.
void collectEditables(kit::RenderNode* n, std::vector<kit::RenderNode*>& out) {
  // A node is visited before its children and siblings in order, so a field's index is steady: in
  // the open editor 0 is the name, 1 the handle and 2 the bio, and the search of the flag picker
  // opened above it is 3.
  if (dynamic_cast<kit::RenderEditable*>(n) || dynamic_cast<kit::RenderEditableArea*>(n))
    out.push_back(n);
  for (auto& c : n->children()) collectEditables(c.get(), out);
}

// Prints the paragraphs to stderr; openEditor() calls it when the dialog does not come up and
// DEBUG_TEXTS is set.
void dumpTexts(kit::RenderNode* n) {
  if (auto* p = dynamic_cast<kit::RenderParagraph*>(n))
    fprintf(stderr, "text: %s\n", p->textLayout().text().c_str());
  for (auto& c : n->children()) dumpTexts(c.get());
}

// The second account, "vera", is there so that a test can ask for a handle already taken.
// settings_ and dirs_ are members of this class and are destroyed before the base's window, which
// is why the destructor clears the view itself.
class ProfileEditTest : public testing::SignedInScreenTest {
 protected:
  static void SetUpTestSuite() { registerSourceTreeFonts(); }
  ProfileEditTest() : SignedInScreenTest(kWindow, 300) {
    accounts_.add_account("vera", "secret-pass-2", 9);
  }
  // The page holds the fixture's settings: it goes first.
  ~ProfileEditTest() override { clearWindow(); }

  // Signs in, mounts the page and waits for the editor's button in either language, since the
  // picture tests switch the language before they call this.
  void show() {
    kit::block_on(signIn("Linux"));
    AccountPageDeps deps;
    deps.signOut.api = client_.get();
    deps.signOut.settings = &settings_;
    // A bio that was never stored reads as an empty string.
    deps.bio = [this]() -> kit::Task<std::string> {
      co_return (co_await settings_.get("profile_bio_v1")).value_or("");
    };
    // pick_ is read when the dialog opens, not when the page is mounted, so a test has to set it
    // before it opens the editor.
    deps.editProfile = [this](kit::BuildContext& ctx, std::string bio) {
      return showDesktopProfileEditDialog(ctx,
                                          {.api = client_.get(),
                                           .settings = &settings_,
                                           .pickPicture = pick_,
                                           .supportDir = dirs_.path() / "support",
                                           .cropDir = dirs_.path() / "crops"},
                                          std::move(bio));
    };
    // deps is captured by value because the builder outlives this call. The navigator is what the
    // dialogs open on, above the page.
    root.setView(provideAppTheme(violetTheme(), kit::navigator([deps](kit::BuildContext&) {
                                   return desktopAccountPage(deps);
                                 })));
    frames(2);
    waitFor([&] { return shows("Редактировать профиль") || shows("Edit profile"); });
    frames(10);
  }
  std::vector<kit::RenderNode*> all(const std::string& text) {
    std::vector<kit::RenderNode*> out;
    if (root.renderRoot()) testing::findTexts(root.renderRoot(), text, out);
    return out;
  }
  void tap(kit::RenderNode* n) {
    const kit::Rect r = n->rectIn(nullptr);
    mouse_.wait(500);
    mouse_.down({r.left + r.width() / 2, r.top + r.height() / 2});
    mouse_.wait(40);
    mouse_.up();
    frames(1);
  }
  // Takes the last match, which belongs to the dialog opened last. A fatal assertion in a void
  // helper returns from the helper alone; the calling test goes on to its next line.
  void tapText(const std::string& text) {
    auto found = all(text);
    ASSERT_FALSE(found.empty()) << "no \"" << text << "\" shown";
    tap(found.back());
  }
  // Types into the i-th text field shown (tree order), at its caret.
  void typeInto(std::size_t i, const std::string& text) {
    std::vector<kit::RenderNode*> fields;
    collectEditables(root.renderRoot(), fields);
    ASSERT_LT(i, fields.size());
    tap(fields[i]);
    frames(2);
    // The tap gives the field focus, and the focus manager's text input is then that field's.
    // commitText() puts the whole string in at once, with no key events.
    auto* input = root.focusManager().textInput();
    ASSERT_NE(input, nullptr) << "field " << i << " took no focus";
    input->commitText(text);
    frames(1);
  }
  void key(std::uint32_t k) {
    kit::KeyEvent e;
    e.key = k;
    root.dispatchKey(e);
    e.phase = kit::KeyPhase::up;
    root.dispatchKey(e);
    frames(1);
  }
  // The editor with its picture buttons opened from `button`, compared
  // with a golden picture.
  void expectGolden(const std::string& name, const std::string& button, const std::string& save) {
    zevo::test::TempDir tmp;
    zevo::test::PngCompareOptions o;
    o.channel_tolerance = 24;
    // The picture has 1280 * 820 = 1,049,600 pixels; 0.4 % of them is 4198.4, cut to 4198.
    o.max_differing_pixels = std::size_t(kWindow.width * kWindow.height * 0.004);
    show();
    waitFor([&] { return shows(button); });
    frames(5);
    tapText(button);
    ASSERT_TRUE(waitFor([&] { return shows(save); }));
    frames(10);
    // One more drawing on a blank surface without starting a new frame, so the picture shows the
    // state the ten frames above left.
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWindow.width), int(kWindow.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    root.render(cr.get(), kWindow);
    EXPECT_TRUE(zevo::test::matches_golden(
        img.get(),
        std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/profile/tests/golden" / (name + ".png"),
        tmp.path(), o));
  }
  void openEditor() {
    tapText("Редактировать профиль");
    // The result is kept so that the texts can be printed before the assertion leaves the
    // function. The labels are the Russian ones; a test in another language opens the editor by
    // its own labels.
    const bool opened = waitFor([&] { return shows("Сохранить"); });
    if (!opened && getenv("DEBUG_TEXTS")) dumpTexts(root.renderRoot());
    ASSERT_TRUE(opened);
    frames(10);
  }

  std::function<kit::Task<std::optional<std::string>>(ProfilePicture)> pick_;
  MemorySettings settings_;
  zevo::test::TempDir dirs_;
};

TEST_F(ProfileEditTest, SavingSendsTheNamesStoresTheBioAndShowsIt) {
  show();
  // Read before the save, so that a greater value afterwards proves that the save announced a
  // change of the profile.
  const int revision = profileRevision().value();
  openEditor();
  typeInto(0, "Анна К.");
  typeInto(2, "  Слушаю джаз  ");
  tapText("Сохранить");
  // "Сохранить" reads "Сохранение..." while the save runs.
  ASSERT_TRUE(waitFor([&] { return !shows("Сохранить") && !shows("Сохранение..."); }))
      << "the dialog stayed open";
  EXPECT_EQ(accounts_.last_body("/api/me")["display_name"], "Анна К.");
  // The handle was not touched and is sent all the same: this editor sends both names as its
  // fields hold them.
  EXPECT_EQ(accounts_.last_body("/api/me")["username"], "anna");
  EXPECT_EQ(settings_.values["profile_bio_v1"], "Слушаю джаз");
  EXPECT_GT(profileRevision().value(), revision);
  ASSERT_TRUE(waitFor([&] { return shows("Слушаю джаз"); }))
      << "the account page shows the new bio";
}

TEST_F(ProfileEditTest, ARefusedSaveShowsTheServicesTextAndStoresNoBio) {
  show();
  openEditor();
  // "anna" becomes "vera", which another account holds.
  typeInto(1, "");
  // The empty commit above only focuses the field, with the caret after "anna"; four backspaces
  // then take away its four letters.
  for (int i = 0; i < 4; ++i) key(kit::keys::kBackSpace);
  typeInto(1, "vera");
  typeInto(2, "новое");
  tapText("Сохранить");
  ASSERT_TRUE(waitFor([&] { return !shows("Сохранение..."); }));
  frames(5);
  EXPECT_TRUE(shows("Сохранить")) << "the dialog stays open";
  EXPECT_TRUE(shows("Это имя уже занято")) << "the service's text";
  // The names are sent before the bio is stored, so a refusal of the names leaves the key
  // unwritten.
  EXPECT_FALSE(settings_.values.count("profile_bio_v1"));
  EXPECT_FALSE(shows("ApiException(username_taken)"));
}

TEST_F(ProfileEditTest, TheBioTakesLineBreaksAndAtMost300Characters) {
  show();
  openEditor();
  typeInto(2, "Слушаю джаз");
  key(kit::keys::kReturn);
  auto* input = root.focusManager().textInput();
  ASSERT_NE(input, nullptr);
  // "Слушаю джаз" and the line break are 12 characters, so 288 of these 400 fit before the limit
  // of 300. The count is of characters: in bytes the Cyrillic letters alone would take 20.
  input->commitText(std::string(400, 'x'));
  frames(2);
  std::vector<kit::RenderNode*> fields;
  collectEditables(root.renderRoot(), fields);
  ASSERT_EQ(fields.size(), 3u);
  auto* bio = dynamic_cast<kit::RenderEditableArea*>(fields[2]);
  ASSERT_NE(bio, nullptr) << "the bio is a multi-line field";
  EXPECT_GE(bio->lineCount(), 3) << "the text wraps";
  EXPECT_TRUE(shows("Сохранить")) << "Enter breaks the line and leaves the dialog open";
  tapText("Сохранить");
  ASSERT_TRUE(waitFor([&] { return !shows("Сохранить") && !shows("Сохранение..."); }));
  EXPECT_EQ(settings_.values["profile_bio_v1"], "Слушаю джаз\n" + std::string(288, 'x'));
}

TEST_F(ProfileEditTest, TheSaveStepsAndTheirFailures) {
  show();
  // The save without its dialog. The name and the bio are trimmed, and the blank handle is left
  // out: the body is compared whole, so a "username" key of any value would fail the test.
  kit::block_on(saveProfileEdits({.api = client_.get(), .settings = &settings_}, " Вера ", "  ",
                                 std::string(" hi ")));
  EXPECT_EQ(accounts_.last_body("/api/me"), (Json{{"display_name", "Вера"}}));
  EXPECT_EQ(settings_.values["profile_bio_v1"], "hi");
  // A setting that cannot be written is not swallowed: the error leaves the task and comes out of
  // block_on().
  settings_.failing.insert("profile_bio_v1");
  EXPECT_THROW(
      kit::block_on(saveProfileEdits({.api = client_.get(), .settings = &settings_}, "", "", "x")),
      std::exception);
}

TEST_F(ProfileEditTest, PicturesAreUploadedAndRemovedByTheirButtons) {
  zevo::test::FakePictures pictures(fake_);
  // The picked bytes differ by kind, so the uploaded content proves that each button asked for its
  // own picture.
  pick_ = [](ProfilePicture kind) -> kit::Task<std::optional<std::string>> {
    co_return std::string(kind == ProfilePicture::banner ? "BANNER" : "AVATAR");
  };
  show();
  pictures.set_user(*client_->token(), accounts_.user_json(7).dump());
  openEditor();
  EXPECT_FALSE(shows("Убрать баннер"));
  tapText("Баннер");
  ASSERT_TRUE(waitFor([&] { return shows("Убрать баннер"); })) << "the new user has a banner";
  EXPECT_EQ(pictures.uploaded("banner"), "BANNER");
  tapText("Убрать баннер");
  ASSERT_TRUE(waitFor([&] { return !shows("Убрать баннер"); }));
  // The whole list in order: one upload and one removal, with no repeated call.
  EXPECT_EQ(pictures.calls(), (std::vector<std::string>{"PUT banner", "DELETE banner"}));

  // A refused upload says so and changes nothing. The account page below
  // has a "Удалить" of its own (the account's), so the editor's is counted.
  const std::size_t removes = all("Удалить").size();
  pictures.queue("PUT", "/api/me/avatar", {zevo::test::Reply::json(R"({"error":"oops"})", 500)});
  tapText("Сменить аватар");
  ASSERT_TRUE(waitFor([&] { return shows("Что-то пошло не так — попробуй ещё раз"); }));
  EXPECT_EQ(all("Удалить").size(), removes);
  EXPECT_TRUE(pictures.uploaded("avatar").empty());
}

// What the profile page's editor leaves behind, the avatar shown from a
// local copy and a local banner file the own page prefers, gives way to a
// picture changed here: the new avatar is the one shown, and the local
// banner is let go for the service's new one.
TEST_F(ProfileEditTest, AChangeOverTheProfilePagesLocalPicturesShowsTheNewOne) {
  namespace fs = std::filesystem;
  zevo::test::FakePictures pictures(fake_);
  pick_ = [](ProfilePicture kind) -> kit::Task<std::optional<std::string>> {
    co_return std::string(kind == ProfilePicture::banner ? "NEW BANNER" : "NEW AVATAR");
  };
  show();
  pictures.set_user(*client_->token(), accounts_.user_json(7).dump());
  // The same two directories that show() hands to the dialog; the names have to agree, or the
  // editor would look for its files elsewhere.
  const fs::path support = dirs_.path() / "support", crops = dirs_.path() / "crops";
  fs::create_directories(support);
  fs::create_directories(crops);
  const fs::path earlierBanner = support / "banner_1.jpg";
  kit::write_private_file(earlierBanner, "EARLIER BANNER");
  settings_.values["profile_banner_v1"] = earlierBanner.string();
  (void)setLocalAvatar(*client_, "file://" + (crops / "zevo_crop_1.jpg").string());
  // Reads the stored user anew at each call; no user and a user without an avatar both give an
  // empty string.
  auto avatar = [&] {
    const auto& user = client_->currentUser().value();
    return user ? user->avatarUrl(fake_.base_url()).value_or("") : std::string();
  };
  openEditor();

  tapText("Сменить аватар");
  // The service's answer took its place as the stored user.
  ASSERT_TRUE(waitFor([&] {
    // The uploaded bytes alone are not enough: they arrive before the answer does. The user's
    // "avatar" turning into a string shows that the answer has been stored.
    const auto& user = client_->currentUser().value();
    return pictures.uploaded("avatar") == "NEW AVATAR" && user && user->object.contains("avatar") &&
           user->object["avatar"].is_string();
  }));
  frames(5);
  const std::string shown = avatar();
  ASSERT_TRUE(shown.starts_with("file://" + crops.string())) << shown;
  EXPECT_NE(shown, "file://" + (crops / "zevo_crop_1.jpg").string()) << "still the earlier picture";
  std::ifstream in(shown.substr(std::string("file://").size()), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "NEW AVATAR");

  tapText("Баннер");
  ASSERT_TRUE(waitFor([&] { return pictures.uploaded("banner") == "NEW BANNER"; }));
  // operator[] adds a missing key with an empty value, so a removed key and an emptied one both
  // end this wait.
  ASSERT_TRUE(waitFor([&] { return settings_.values["profile_banner_v1"].empty(); }))
      << "the own page would still show the earlier local banner";
  EXPECT_FALSE(fs::exists(earlierBanner));
  const auto& user = client_->currentUser().value();
  ASSERT_TRUE(user && user->bannerUrl(fake_.base_url()));
}

TEST_F(ProfileEditTest, TheFlagButtonPutsAChosenFlagIntoTheHandle) {
  show();
  openEditor();
  // Icons are paragraphs whose text is the icon's name, so a button with an icon is found and
  // tapped like any label.
  tapText("flag");
  ASSERT_TRUE(waitFor([&] { return shows("Выбрать флаг страны"); }));
  EXPECT_TRUE(shows("\U0001F1F7\U0001F1FA RU")) << "every flag before a search";
  typeInto(3, "кор");
  // Waiting for a flag outside the search to go proves that the list was filtered before the tap
  // on the next line.
  ASSERT_TRUE(waitFor([&] { return !shows("\U0001F1F7\U0001F1FA RU"); }));
  tapText("\U0001F1F0\U0001F1F7 KR");
  ASSERT_TRUE(waitFor([&] { return !shows("Выбрать флаг страны"); }));
  tapText("Сохранить");
  ASSERT_TRUE(waitFor([&] { return !shows("Сохранение...") && !shows("Сохранить"); }));
  EXPECT_EQ(accounts_.last_body("/api/me")["username"], "anna\U0001F1F0\U0001F1F7")
      << "the flag went in at the caret, after the handle";
}

TEST_F(ProfileEditTest, TheFlagPickerClosesUntouchedOnCancel) {
  show();
  openEditor();
  tapText("flag");
  ASSERT_TRUE(waitFor([&] { return shows("Выбрать флаг страны"); }));
  auto cancels = all("Отмена");
  ASSERT_FALSE(cancels.empty());
  // The picker's own button is the last in tree order; an equal label of the editor below would
  // come before it.
  tap(cancels.back());
  ASSERT_TRUE(waitFor([&] { return !shows("Выбрать флаг страны"); }));
  tapText("Сохранить");
  ASSERT_TRUE(waitFor([&] { return !shows("Сохранение...") && !shows("Сохранить"); }));
  EXPECT_EQ(accounts_.last_body("/api/me")["username"], "anna") << "the handle is as it was";
}

TEST_F(ProfileEditTest, TheFlagPickerDrawnInBothLanguages) {
  for (const char* lang : {"ru", "en"}) {
    // Set before show(), so that the page and both dialogs are built in this language.
    i18n::uiLanguage().set(lang);
    const bool ru = std::string(lang) == "ru";
    show();
    tapText(ru ? "Редактировать профиль" : "Edit profile");
    ASSERT_TRUE(waitFor([&] { return shows(ru ? "Сохранить" : "Save"); }));
    frames(5);
    tapText("flag");
    ASSERT_TRUE(
        waitFor([&] { return shows(ru ? "Выбрать флаг страны" : "Choose a country flag"); }));
    frames(10);
    zevo::test::TempDir tmp;
    zevo::test::PngCompareOptions o;
    o.channel_tolerance = 24;
    o.max_differing_pixels = std::size_t(kWindow.width * kWindow.height * 0.004);
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWindow.width), int(kWindow.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    root.render(cr.get(), kWindow);
    EXPECT_TRUE(zevo::test::matches_golden(img.get(),
                                           std::filesystem::path(ZEVO_SOURCE_DIR) /
                                               "ui/profile/tests/golden" /
                                               (std::string("flag_picker_") + lang + ".png"),
                                           tmp.path(), o));
    // Takes the page and its two open dialogs down, so the next language starts from a newly
    // mounted page.
    root.setView(kit::sizedBox(0, 0));
    frames(1);
  }
  i18n::uiLanguage().set("ru");
}

TEST_F(ProfileEditTest, DrawnInRussian) {
  i18n::uiLanguage().set("ru");
  expectGolden("edit_dialog_ru", "Редактировать профиль", "Сохранить");
}

TEST_F(ProfileEditTest, DrawnInEnglish) {
  i18n::uiLanguage().set("en");
  expectGolden("edit_dialog_en", "Edit profile", "Save");
  // The language belongs to the whole process, and the other tests here look for Russian labels.
  i18n::uiLanguage().set("ru");
}

}  // namespace
}  // namespace zevo::ui
