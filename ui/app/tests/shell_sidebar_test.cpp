// The sidebar's highlight and playlist order, the badge text, and the
// playlist actions with their dialogs, texts and failures against a fake
// backend.
#include "ui/shell/frame/shell_sidebar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/png_compare.h"
#include "toolkit/async/clock.h"
#include "toolkit/async/listenable.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_revisions.h"
#include "ui/base/settings_store.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/artwork/tests/artwork_fixture.h"
#include "ui/shell/frame/shell_playlists.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;

// Track ids are the loop index, so a count of 3 gives the local tracks "0", "1" and "2" in that
// order. The default count of 0 gives a playlist with no tracks.
core::Playlist playlist(std::string id, std::string name, int tracks = 0) {
  core::Playlist p;
  p.id = std::move(id);
  p.name = std::move(name);
  for (int i = 0; i < tracks; ++i) {
    core::Track t;
    t.source = "local";
    t.id = std::to_string(i);
    p.tracks.push_back(t);
  }
  return p;
}

// Keeps the order of the input, so comparing the result checks both which playlists came back and
// their sequence.
std::vector<std::string> ids(const std::vector<core::Playlist>& lists) {
  std::vector<std::string> out;
  for (const auto& p : lists) out.push_back(p.id);
  return out;
}

TEST(ShellSidebar, HighlightTable) {
  using K = SidebarHighlight::Kind;
  using T = DesktopNavTab;
  const std::vector<core::Playlist> lists{playlist("p1", "A"), playlist("p2", "B")};
  struct Case {
    T tab;
    std::optional<std::string> collection;
    K kind;
    T onTab;
    const char* playlistId;
  };
  // Only two lists exist here, p1 and p2. A collection id moves the highlight to a playlist only
  // when it matches one of them, as "p2" does; otherwise the library entry keeps it. Tabs without
  // an entry of their own expect no highlight at all.
  const Case cases[] = {
      {T::home, std::nullopt, K::tab, T::home, ""},
      {T::week, std::nullopt, K::tab, T::week, ""},
      {T::library, std::nullopt, K::tab, T::library, ""},
      {T::library, "p2", K::playlist, T::home, "p2"},
      {T::library, "gone", K::tab, T::library, ""},  // not in the sidebar: the library entry
      {T::library, "__downloads__", K::tab, T::library, ""},
      {T::account, std::nullopt, K::none, T::home, ""},
      {T::notifications, std::nullopt, K::none, T::home, ""},
      {T::together, std::nullopt, K::none, T::home, ""},
      {T::favorites, std::nullopt, K::none, T::home, ""},
      {T::player, std::nullopt, K::none, T::home, ""},
      {T::artist, std::nullopt, K::none, T::home, ""},
      {T::collection, std::nullopt, K::none, T::home, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.tab));
    const SidebarHighlight h = sidebarHighlight(c.tab, c.collection, lists);
    EXPECT_EQ(h.kind, c.kind);
    // onTab means something only in the rows of kind tab; in the others T::home merely fills the
    // column, so it is not compared.
    if (c.kind == K::tab) {
      EXPECT_EQ(h.tab, c.onTab);
    }
    // Compared in every row, so a highlight on a tab, or none, must also leave the playlist id
    // empty.
    EXPECT_EQ(h.playlistId, c.playlistId);
  }
}

TEST(ShellSidebar, PlaylistsFollowTheTileOrderAndTheRestComeAfter) {
  const std::vector<core::Playlist> lists{playlist("a", "A"), playlist("b", "B"),
                                          playlist("c", "C"), playlist("d", "D")};
  // "zz" names no playlist and is passed over. "c" and "a" lead in tile order, then "b" and "d",
  // which have no tile, follow in the order they had in the list.
  EXPECT_EQ(ids(orderSidebarPlaylists(lists, {"c", "zz", "a"})),
            (std::vector<std::string>{"c", "a", "b", "d"}));
  EXPECT_EQ(ids(orderSidebarPlaylists(lists, {})), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(ShellSidebar, AccountAvatarShowsOneWholeCapitalLetter) {
  // The user name comes from the server: a name that does not start with a
  // whole UTF-8 character shows "?", never the bytes after it.
  const std::pair<std::string, std::string> cases[] = {
      {"vera", "V"}, {"ёжик", "Ё"}, {std::string("\xF0", 1), "?"}, {"\xE2\x82", "?"}};
  // 0xF0 opens a four-byte character with nothing after it, and 0xE2 0x82 is a three-byte
  // character lacking its last byte, so both expect "?". "ёжик" expects "Ё", which needs capitals
  // beyond ASCII.
  for (const auto& [name, want] : cases) {
    SidebarModel m;
    m.username = name;
    kit::UiRoot root;
    root.setView(kit::sizedBox(260, 900, shellSidebar(m)));
    kit::testing::pump(root, {260, 900});
    std::vector<std::string> texts;
    kit::testing::collectTexts(root.renderRoot(), texts);
    EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
  }
}

// The card shows who is signed in: the picture over the initial, the
// display name, and the green dot before the handle ("Аккаунт" without
// one); compact, the avatar alone with the name as its tooltip.
TEST(ShellSidebar, TheAccountCardShowsTheSignedInUser) {
  registerSourceTreeFonts();
  kit::VirtualClock clock;
  kit::ClockOverride override(clock);
  const std::string avatar = "https://svc.test/avatars/7.png";
  kit::ImageCache memory{8, 4u << 20};
  testing::FakeCovers covers;
  covers.files[avatar] = testing::fixturePng(64, 64, 0.1, 0.8, 0.3);
  ArtworkImages images(memory, covers.source());
  ArtworkImages::setShared(&images);
  // The shared pointer refers to a local object. This guard is declared after `images`, so it is
  // destroyed first and clears the pointer while `images` still exists, even if the test ends
  // early.
  struct Restore {
    ~Restore() { ArtworkImages::setShared(nullptr); }
  } restore;
  struct Case {
    const char* name;
    std::optional<SessionPort::UserCard> user;
    std::vector<std::string> shown;
    bool compact = false;
  };
  // The second user has neither handle nor picture, so both fallbacks are expected: "Аккаунт" in
  // place of the handle and the initial "В" in place of the picture.
  const Case cases[] = {
      {"named",
       SessionPort::UserCard{"Вера Чистякова", "vera", avatar},
       {"Вера Чистякова", "@vera"}},
      {"no_handle",
       SessionPort::UserCard{"Вера", std::nullopt, std::nullopt},
       {"Вера", "Аккаунт", "В"}},
      {"compact", SessionPort::UserCard{"Вера", "vera", std::nullopt}, {"В"}, true},
  };
  // Declared outside the loop because the virtual clock also runs on through all cases; frame
  // times therefore keep rising from one case to the next.
  std::int64_t now = 1'000'000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SidebarModel m;
    m.user = c.user;
    m.compact = c.compact;
    kit::UiRoot root;
    const kit::Size size{c.compact ? 72.0 : 260.0, 900};
    root.setView(kit::sizedBox(size.width, size.height, shellSidebar(m)));
    kit::CairoSurface shot(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), 900));
    // Frame time counts microseconds: 200'000 is the same step as the clock's 200 ms. Both must
    // move together, or timers on the clock and animations on frame time would drift apart.
    auto frame = [&] {
      now += 200'000;
      clock.advance(std::chrono::milliseconds(200));
      root.beginFrame(kit::FrameTime(now));
      kit::CairoContext cr(cairo_create(shot.get()));
      root.render(cr.get(), size);
    };
    // The first frame builds the card, which asks for the picture. The wait below ends once the
    // picture is cached under its 32-pixel key, the same key the lookup uses.
    frame();
    if (c.user && c.user->avatarUrl)
      testing::runUntil([&] { return images.cached(SizedArtworkImage(avatar, 32)) != nullptr; });
    // Three more frames add 600 ms of virtual time, so that a picture that has just arrived is
    // drawn before texts and pixels are checked.
    for (int i = 0; i < 3; ++i) frame();
    const std::vector<std::string> texts = kit::testing::textsOf(root);
    for (const auto& t : c.shown)
      EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
    // This user does have the handle "vera", so its absence here comes from the compact layout and
    // not from missing data.
    if (c.compact) {
      EXPECT_EQ(std::find(texts.begin(), texts.end(), "@vera"), texts.end());
    }
    if (c.user && c.user->avatarUrl) {
      // The card sits at the bottom; its picture is the green fixture.
      kit::CairoSurface card(cairo_surface_create_for_rectangle(shot.get(), 0, 900 - 64, 260, 64));
      // The cut-out is only a window onto `shot` and has no image data of its own, so it is
      // painted into a real 260 × 64 image for the comparison. It covers the rows from 836 to 900.
      kit::CairoSurface copy(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 260, 64));
      kit::CairoContext cc(cairo_create(copy.get()));
      cairo_set_source_surface(cc.get(), card.get(), 0, 0);
      cairo_paint(cc.get());
      EXPECT_TRUE(zevo::test::matches_golden(
          copy.get(), fs::path(ZEVO_SOURCE_DIR) / "ui/app/tests/golden/sidebar_account_card.png",
          fs::temp_directory_path(), {24, 40, {}}));
    }
  }
}

// The navigation icons pop at 22 px alone (the compact sidebar) and at
// 21 px beside their labels, the selected entry's filled icon as well.
TEST(ShellSidebar, NavigationIconsAreTwentyTwoAloneAndTwentyOneBesideTheLabel) {
  kit::VirtualClock clock;
  kit::ClockOverride use{clock};
  // The sizes of the paragraphs that draw `glyph`.
  auto glyphSizes = [](kit::RenderNode* root, const std::string& glyph) {
    // Collects one size for each matching paragraph rather than stopping at the first, so an icon
    // drawn more than once has all its copies checked.
    std::vector<double> out;
    std::function<void(kit::RenderNode*)> walk = [&](kit::RenderNode* n) {
      // The whole text must equal the glyph; a label paragraph that merely stands next to the icon
      // does not count.
      if (auto* p = dynamic_cast<kit::RenderParagraph*>(n); p && p->textLayout().text() == glyph)
        out.push_back(p->style().size);
      for (auto& c : n->children()) walk(c.get());
    };
    walk(root);
    return out;
  };
  struct Case {
    bool compact;
    double width, size;
  };
  for (const Case c : {Case{true, 72, 22}, Case{false, 240, 21}}) {
    SCOPED_TRACE(c.compact ? "compact" : "with labels");
    SidebarModel m;
    m.compact = c.compact;
    m.tab = DesktopNavTab::search;
    kit::UiRoot root;
    root.setView(kit::sizedBox(c.width, 800, shellSidebar(std::move(m))));
    kit::testing::pump(root, {c.width, 800});
    for (const SidebarEntry& e : sidebarMainEntries()) {
      SCOPED_TRACE(e.icon);
      const std::vector<double> sizes = glyphSizes(root.renderRoot(), std::string(e.icon));
      // Without this check an icon that was never found would pass, because the loop over its
      // sizes would have nothing to compare.
      ASSERT_FALSE(sizes.empty());
      for (double s : sizes) EXPECT_EQ(s, c.size);
    }
  }
}

// "Слушать вместе" follows the room by itself: the unread chat count in a
// badge ("99+" from 100 on), else a dot while the user is in a room, and
// nothing outside a room or in the compact rail.
TEST(ShellSidebar, TheRoomEntryShowsTheUnreadChatOrADotWhileInARoom) {
  registerSourceTreeFonts();
  kit::ValueNotifier<bool> inRoom{false};
  kit::ValueNotifier<int> unread{0};
  const kit::MergedListenable changes = kit::merge({&inRoom, &unread});
  // Reads both notifiers anew at each call and hands over the address of `changes` to listen to.
  // The notifiers and `changes` are declared before the roots, so they outlive the sidebars that
  // use them.
  auto source = [&] { return RoomIndicator{&changes, inRoom.value(), unread.value()}; };
  struct Case {
    const char* name;
    bool compact, inRoom;
    int unread;
    const char* badge;  // "" none; "dot" the dot
  };
  // The unread count takes precedence over the room state: "unread_out" expects "2" although the
  // user is in no room, and "three" expects the number instead of the dot. The dot is left for a
  // room with nothing unread.
  const Case cases[] = {
      {"out", false, false, 0, ""},         {"dot", false, true, 0, "dot"},
      {"three", false, true, 3, "3"},       {"many", false, true, 150, "99+"},
      {"unread_out", false, false, 2, "2"}, {"compact", true, true, 3, ""},
  };
  for (bool compact : {false, true}) {
    SidebarModel m;
    m.compact = compact;
    m.room = source;
    kit::UiRoot root;
    const kit::Size size{compact ? 72.0 : 260.0, 900};
    root.setView(kit::sizedBox(size.width, size.height, shellSidebar(std::move(m))));
    for (const Case& c : cases) {
      // One sidebar per layout runs through all its cases without being set again, so an update
      // has to arrive through the listenable. Each case sets both values and does not depend on
      // the one before.
      if (c.compact != compact) continue;
      SCOPED_TRACE(c.name);
      // The same sidebar hears the room change.
      inRoom.set(c.inRoom);
      unread.set(c.unread);
      // A new surface for each case, so no badge painted for the previous case can remain in the
      // picture.
      kit::CairoSurface shot(
          cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
      for (int i = 0; i < 3; ++i) kit::testing::pump(root, size);
      kit::CairoContext cr(cairo_create(shot.get()));
      root.render(cr.get(), size);
      const std::vector<std::string> texts = kit::testing::textsOf(root);
      // Tries every count, not just the expected one, so a stale number from an earlier case fails
      // too. The badges "" and "dot" equal none of them, which means no number may be shown.
      for (const char* count : {"2", "3", "99+"}) {
        const bool shown = std::find(texts.begin(), texts.end(), count) != texts.end();
        EXPECT_EQ(shown, std::string(c.badge) == count) << count;
      }
      // The compact rail has no label to locate the row by, so only the text checks apply to it.
      if (compact) continue;
      // The entry's row, cut out at its label.
      kit::RenderParagraph* label = nullptr;
      std::function<void(kit::RenderNode*)> walk = [&](kit::RenderNode* n) {
        if (auto* p = dynamic_cast<kit::RenderParagraph*>(n);
            p && p->textLayout().text() == "Слушать вместе")
          label = p;
        for (auto& child : n->children()) walk(child.get());
      };
      walk(root.renderRoot());
      ASSERT_TRUE(label);
      // Half of the 42-pixel row lies above the label's centre: a centre at y = 300 gives a top of
      // 279. Painting the shot at -top then moves that row to the start of the small image.
      const int top = int(label->rectIn(nullptr).center().y) - 21;
      kit::CairoSurface row(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 260, 42));
      kit::CairoContext rc(cairo_create(row.get()));
      cairo_set_source_surface(rc.get(), shot.get(), 0, -top);
      cairo_paint(rc.get());
      // The dot is not text, so the checks above cannot tell "dot" from "out"; only these pictures
      // do.
      EXPECT_TRUE(zevo::test::matches_golden(row.get(),
                                             fs::path(ZEVO_SOURCE_DIR) / "ui/app/tests/golden" /
                                                 (std::string("sidebar_room_") + c.name + ".png"),
                                             fs::temp_directory_path(), {24, 40, {}}));
    }
  }
}

TEST(ShellSidebar, SectionTitlesAndBadges) {
  // The titles are Cyrillic, so a conversion that handles only ASCII letters would leave them
  // unchanged.
  EXPECT_EQ(sectionTitle("Плейлисты"), "ПЛЕЙЛИСТЫ");
  EXPECT_EQ(sectionTitle("Ещё"), "ЕЩЁ");
  struct Case {
    int count;
    const char* text;
  };
  // 99 is the last count shown as a number and 100 the first shown as "99+". Zero and negative
  // counts give an empty text, which means no badge.
  for (const Case c : {Case{0, ""}, Case{-3, ""}, Case{1, "1"}, Case{99, "99"}, Case{100, "99+"},
                       Case{250, "99+"}}) {
    EXPECT_EQ(badgeText(c.count), c.text) << c.count;
  }
}

TEST(ShellPlaylists, NamesAndTheRenamedDocument) {
  // Line breaks and separators inside a name become spaces and the ends are trimmed, so a name
  // cannot split the playlists document. The literal is in two parts because a hex escape takes in
  // every hex digit after it: "\x1E2" would be read as one character.
  EXPECT_EQ(sanitizePlaylistName("  Road\nhome\x1E"
                                 "2\r\x1F "),
            "Road home 2");
  EXPECT_EQ(sanitizePlaylistName(" \n "), "");

  // Each line is a playlist whose fields are parted by \x1E: the id, the name, then the rest. The
  // sample includes a blank line and a line with an id alone to cover both irregular forms.
  const std::string doc =
      "p1\x1EOld\x1E"
      "a\n\np2\x1E"
      "Second\np3";
  // Only the second field of the matching line changes; the "a" after p1's name stays. The blank
  // line is dropped on the way, so the result is not identical to the input even outside the
  // renamed line.
  EXPECT_EQ(renameInPlaylistsDocument(doc, "p2", "New"),
            std::optional<std::string>("p1\x1EOld\x1E"
                                       "a\np2\x1ENew\np3"));
  EXPECT_EQ(renameInPlaylistsDocument(doc, "p1", "X"), std::optional<std::string>("p1\x1EX\x1E"
                                                                                  "a\np2\x1E"
                                                                                  "Second\np3"));
  EXPECT_EQ(renameInPlaylistsDocument(doc, "p3", "X"), std::nullopt);  // one field only
  EXPECT_EQ(renameInPlaylistsDocument(doc, "missing", "X"), std::nullopt);
}

// Drives the actions against recorded fakes; the dialogs answer what the
// test queued.
class PlaylistActionsTest : public ::testing::Test {
 protected:
  // The override needs a living clock and the navigation state needs the settings, so the members
  // are declared in that order. The backend is one shared object, copied here before the fakes
  // replace its functions.
  PlaylistActionsTest() : override_(clock_), nav(settings) {
    saved_ = playlistBackend();
    PlaylistBackend& b = playlistBackend();
    b.askName = [this](kit::BuildContext&,
                       NameDialogRequest dialog) -> kit::Task<std::optional<std::string>> {
      // Joins title, button, initial text and length limit with bars, so one string comparison
      // checks the whole request.
      asked.push_back(dialog.title + "|" + dialog.submitLabel + "|" + dialog.initial + "|" +
                      std::to_string(dialog.maxLength));
      co_return nameAnswer;
    };
    b.confirmDelete = [this](kit::BuildContext&, std::string title,
                             std::string message) -> kit::Task<bool> {
      asked.push_back(title + "|" + message);
      co_return confirmAnswer;
    };
    b.notice = [this](kit::BuildContext&, std::string text) { notices.push_back(text); };
    b.syncExport = [this](std::string kind) -> kit::Task<std::string> {
      // Logged before the failure is thrown, so a failed call still appears in `calls`. All fakes
      // write to this one list, which lets the tests check the order across different backend
      // functions.
      calls.push_back("export " + kind);
      if (failNative) throw std::runtime_error("библиотека не открыта");
      co_return document;
    };
    b.syncImport = [this](std::string kind, std::string doc) -> kit::Task<void> {
      // Does not look at failNative; a rename under that flag already fails in the export before
      // it.
      calls.push_back("import " + kind);
      imported = doc;
      co_return;
    };
    b.deletePlaylist = [this](std::string id) -> kit::Task<void> {
      calls.push_back("delete " + id);
      if (failNative) throw std::runtime_error("no");
      co_return;
    };
    b.createPlaylist = [this](std::string name) -> kit::Task<core::Playlist> {
      calls.push_back("create " + name);
      if (failNative) throw std::runtime_error("no");
      // The fixed id "new1" lets a test tell that the page opened is that of the playlist returned
      // here.
      co_return playlist("new1", name);
    };
    b.removeTile = [this](const std::string& id) { calls.push_back("untile " + id); };
    b.scheduleSync = [this] { calls.push_back("sync"); };
    root.setView(kit::builder([this](kit::BuildContext& ctx) {
      context = &ctx;
      return kit::sizedBox(10, 10);
    }));
    // Laying out a frame runs the builder above, which fills `context` before a test hands it to
    // an action.
    root.layoutFrame({10, 10});
  }
  // Runs before the members are destroyed, so no fake that captured this fixture stays in the
  // shared backend for the next test.
  ~PlaylistActionsTest() override { playlistBackend() = saved_; }

  // Each function reads `mounted` when called, not when the host is made. A test can clear the
  // flag in the middle of an action, and the context and navigation then become null for its
  // remaining steps.
  PlaylistActionHost host() {
    PlaylistActionHost h;
    h.mounted = [this] { return mounted; };
    h.context = [this] { return mounted ? context : nullptr; };
    h.nav = [this] { return mounted ? &nav : nullptr; };
    h.openPlaylist = [this](const std::string& id) { opened.push_back(id); };
    return h;
  }
  // Settling the clock lets the spawned task run to its end, so tests can check results on the
  // next line.
  void run(kit::Task<void> task) {
    kit::spawn(std::move(task));
    clock_.settle();
  }

  kit::VirtualClock clock_;
  kit::ClockOverride override_;
  PlaylistBackend saved_;
  MemorySettings settings;
  DesktopNavState nav;
  kit::UiRoot root;
  kit::BuildContext* context = nullptr;
  bool mounted = true, failNative = false, confirmAnswer = true;
  std::optional<std::string> nameAnswer;
  std::string document, imported;
  std::vector<std::string> asked, notices, calls, opened;
};

TEST_F(PlaylistActionsTest, RenameWritesThePlaylistsDocumentAndSaysSaved) {
  document =
      "p1\x1EOld name\x1E"
      "x\np2\x1EOther";
  nameAnswer = "  Night\ndrive ";
  // The revisions are shared counters that other tests may have raised, so the checks below
  // compare against these starting values.
  const int library = libraryRevision().value(), profile = profileRevision().value();
  run(promptRenamePlaylist(host(), playlist("p1", "Old name")));
  EXPECT_EQ(asked, std::vector<std::string>{"Переименовать|Сохранить|Old name|120"});
  EXPECT_EQ(imported,
            "p1\x1ENight drive\x1E"
            "x\np2\x1EOther");
  // The document is read, written back, and only then is a sync scheduled.
  EXPECT_EQ(calls, (std::vector<std::string>{"export playlists", "import playlists", "sync"}));
  EXPECT_EQ(libraryRevision().value(), library + 1);
  EXPECT_EQ(profileRevision().value(), profile + 1);
  EXPECT_EQ(notices, std::vector<std::string>{"Сохранено"});
}

TEST_F(PlaylistActionsTest, RenameChangesNothingForTheSameNameBlankOrAMissingPlaylist) {
  struct Case {
    const char* name;
    std::optional<std::string> answer;
    const char* doc;
    std::vector<std::string> calls;
  };
  // The first three answers stop before the backend is touched. The last one has to export the
  // document to learn that p1 is not in it, and stops there without an import or a sync.
  const Case cases[] = {
      {"cancelled", std::nullopt, "p1\x1EOld", {}},
      {"same name", "Old", "p1\x1EOld", {}},
      {"spaces only", "   ", "p1\x1EOld", {}},
      {"not in the document", "New", "p9\x1EOld", {"export playlists"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One fixture serves all cases, so the records of the previous case must go before the next
    // one runs.
    calls.clear();
    notices.clear();
    imported.clear();
    nameAnswer = c.answer;
    document = c.doc;
    run(promptRenamePlaylist(host(), playlist("p1", "Old")));
    EXPECT_EQ(calls, c.calls);
    EXPECT_TRUE(imported.empty());
    EXPECT_TRUE(notices.empty());
  }
}

TEST_F(PlaylistActionsTest, FailuresEndInTheirNotices) {
  // Rename fails at the export, delete and create at their own calls; confirmAnswer is true by
  // default, so the delete does get that far. The notices are fixed texts and do not carry the
  // exception's message.
  failNative = true;
  nameAnswer = "New";
  run(promptRenamePlaylist(host(), playlist("p1", "Old")));
  run(confirmDeletePlaylist(host(), playlist("p1", "Old")));
  run(promptCreatePlaylist(host()));
  EXPECT_EQ(notices, (std::vector<std::string>{"Не получилось", "Не получилось",
                                               "Не получилось создать плейлист"}));
  EXPECT_TRUE(opened.empty());
}

TEST_F(PlaylistActionsTest, DeleteAsksFirstAndLeavesTheDeletedPlaylistsPage) {
  // Puts the navigation on the page of the playlist about to be deleted, so the later checks can
  // see it leave.
  nav.openLibraryCollection("p1");
  confirmAnswer = false;
  run(confirmDeletePlaylist(host(), playlist("p1", "Mix")));
  EXPECT_TRUE(calls.empty());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0],
            "Удалить плейлист?|Плейлист «Mix» будет удалён без возможности восстановления.");

  confirmAnswer = true;
  const int library = libraryRevision().value();
  run(confirmDeletePlaylist(host(), playlist("p1", "Mix")));
  // The tile goes only after the delete call, and the sync comes last.
  EXPECT_EQ(calls, (std::vector<std::string>{"delete p1", "untile p1", "sync"}));
  EXPECT_EQ(nav.tab, DesktopNavTab::library);
  EXPECT_EQ(nav.collectionId, std::nullopt);
  EXPECT_EQ(libraryRevision().value(), library + 1);
  EXPECT_TRUE(notices.empty());

  // Unmounted while the question was open: nothing is deleted.
  calls.clear();
  // The answer is still yes, so what stops the delete is a look at the host after the dialog
  // returns, not the user's choice.
  playlistBackend().confirmDelete = [this](kit::BuildContext&, std::string,
                                           std::string) -> kit::Task<bool> {
    mounted = false;
    co_return true;
  };
  run(confirmDeletePlaylist(host(), playlist("p2", "Other")));
  EXPECT_TRUE(calls.empty());
}

TEST_F(PlaylistActionsTest, CreateTrimsAndOpensTheNewPlaylist) {
  nameAnswer = "   ";
  run(promptCreatePlaylist(host()));
  EXPECT_TRUE(calls.empty());

  nameAnswer = "  Вечер ";
  run(promptCreatePlaylist(host()));
  // The empty part between the bars is the initial text: a new playlist starts with a blank field,
  // and its limit is 80 where renaming allows 120.
  EXPECT_EQ(asked.back(), "Новый плейлист|Создать||80");
  EXPECT_EQ(calls, (std::vector<std::string>{"create Вечер", "sync"}));
  EXPECT_EQ(opened, std::vector<std::string>{"new1"});
}

TEST_F(PlaylistActionsTest, PlayWithoutAControllerOpensThePlaylist) {
  // One playlist has three tracks and the other none; without a controller both end the same way,
  // with their page opened.
  run(playPlaylist(host(), std::make_shared<const core::Playlist>(playlist("p1", "Mix", 3))));
  run(playPlaylist(host(), std::make_shared<const core::Playlist>(playlist("p2", "Empty"))));
  EXPECT_EQ(opened, (std::vector<std::string>{"p1", "p2"}));
}

}  // namespace
}  // namespace zevo::ui
