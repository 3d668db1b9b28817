// The window's views when start-up cannot open the library or fails
// otherwise, headless, in Russian and in English: what failed in plain
// words, and the actions.
#include "ui/app/startup_error_view.h"

#include <gtest/gtest.h>

#include <functional>

#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/element.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/tests/source_tree_fonts.h"

namespace zevo::ui {
namespace {

// Mounts a view in a headless root at a fixed size, then reads it and clicks it by its visible
// text. The queries look at the tree as the last pump left it, so whatever changes the view has to
// pump before the next check.
struct Shown {
  kit::UiRoot root;
  const kit::Size size{1280, 820};
  explicit Shown(kit::ViewPtr v) {
    root.setView(std::move(v));
    kit::testing::pump(root, size);
    kit::testing::pump(root, size);
  }
  std::vector<std::string> texts() { return kit::testing::textsOf(root); }
  // Matches the whole text of one paragraph; showsPart is the one for a fragment.
  bool shows(const std::string& t) {
    const auto all = texts();
    return std::find(all.begin(), all.end(), t) != all.end();
  }
  // The fragment has to lie within a single paragraph, so a label joined to its value in the
  // search also proves that the two are drawn together.
  bool showsPart(const std::string& part) {
    for (const auto& t : texts())
      if (t.find(part) != std::string::npos) return true;
    return false;
  }
  // Walks the element tree depth first for the first paragraph with exactly this text and a width
  // above zero, then clicks its centre. If there is none, the ASSERT records a fatal failure and
  // leaves this helper alone: the calling test carries on without a click.
  void tapText(const std::string& text) {
    std::optional<kit::Rect> at;
    // A std::function, because the lambda has to call itself through a name it can capture.
    std::function<void(kit::Element&)> visit = [&](kit::Element& e) {
      // The walk cannot be stopped from inside visitChildren, so once a match is found the
      // remaining visits return at once and the first match stands.
      if (at) return;
      if (auto* p = dynamic_cast<kit::RenderParagraph*>(e.renderNode());
          p && p->textLayout().text() == text && p->size().width > 0) {
        at = e.boundsIn();
        return;
      }
      e.visitChildren(visit);
    };
    if (root.rootElement()) visit(*root.rootElement());
    ASSERT_TRUE(at) << text;
    kit::testing::FakePointer m(root, 1, kit::PointerDeviceKind::mouse);
    m.tap(at->center());
    // Lets the view rebuild after the click, so that the next query or tap sees its effect.
    kit::testing::pump(root, size);
  }
};

class StartupErrorViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registerSourceTreeFonts(); }
  // The language is shared by the whole process and the table tests end in English.
  // AFailedMoveSaysWhyAndCanBeTriedAgain looks for Russian text without choosing a language, so it
  // relies on this reset when it runs after one of them.
  void TearDown() override { i18n::uiLanguage().set("ru"); }

  // folderNotWritable keeps its default here, which is the case where moving the file aside is
  // offered. The reason is Russian in both languages: the view translates its own labels and shows
  // the reason as it was given.
  LibraryFailure failure() const {
    return {"/home/u/.local/share/zevo/player.db", "/home/u/.local/share/zevo",
            "файл библиотеки пуст (0 байт): записи библиотеки из него пропали"};
  }
};

TEST_F(StartupErrorViewTest, SaysWhatFailedAndOffersBothActionsInEitherLanguage) {
  struct Case {
    const char* language;
    const char* title;
    const char* file;
    const char* folder;
    const char* reason;
    const char* moveAside;
    const char* quit;
  } cases[] = {
      {"ru", "Не удалось открыть медиатеку",
       "Файл: ", "Папка: ", "Причина: ", "Отложить и начать с пустой", "Закрыть программу"},
      {"en", "The library could not be opened",
       "File: ", "Folder: ", "Reason: ", "Set aside and start empty", "Quit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    i18n::uiLanguage().set(c.language);
    int moved = 0, quit = 0;
    Shown view(startupErrorView(
        failure(),
        [&] {
          // An empty string returned from this callback means that the move worked; any other text
          // is the reason it failed.
          ++moved;
          return std::string();
        },
        [&] { ++quit; }));
    EXPECT_TRUE(view.shows(c.title));
    EXPECT_TRUE(view.showsPart(std::string(c.file) + "/home/u/.local/share/zevo/player.db"));
    EXPECT_TRUE(view.showsPart(std::string(c.folder) + "/home/u/.local/share/zevo"));
    EXPECT_TRUE(view.showsPart(std::string(c.reason) + "файл библиотеки пуст"));
    view.tapText(c.moveAside);
    EXPECT_EQ(moved, 1);
    // Once moved, a second tap does not move the fresh library too.
    view.tapText(c.moveAside);
    // The label must still be on screen after the move, or the second tapText would fail for want
    // of a match.
    EXPECT_EQ(moved, 1);
    view.tapText(c.quit);
    EXPECT_EQ(quit, 1);
  }
}

TEST_F(StartupErrorViewTest, AFailedMoveSaysWhyAndCanBeTriedAgain) {
  int tries = 0;
  Shown view(startupErrorView(
      failure(),
      [&] {
        ++tries;
        // Fails on the first try and succeeds on the second, so the second tap counts only if the
        // failure left the action enabled.
        return tries == 1 ? std::string("Permission denied") : std::string();
      },
      [] {}));
  view.tapText("Отложить и начать с пустой");
  EXPECT_EQ(tries, 1);
  EXPECT_TRUE(view.showsPart("Отложить не удалось: Permission denied"));
  view.tapText("Отложить и начать с пустой");
  EXPECT_EQ(tries, 2);
}

// A folder nothing can be written in (a read-only file system): a move
// cannot work there, so the view says why and offers only to quit.
TEST_F(StartupErrorViewTest, AFolderThatCannotBeWrittenSaysSoAndOffersOnlyToQuit) {
  struct Case {
    const char* language;
    const char* says;
    const char* quit;
    const char* moveAside;
  } cases[] = {
      {"ru", "В папку нельзя записывать (Read-only file system)", "Закрыть программу",
       "Отложить и начать с пустой"},
      {"en", "The folder cannot be written to (Read-only file system)", "Quit",
       "Set aside and start empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    i18n::uiLanguage().set(c.language);
    LibraryFailure f = failure();
    // Setting this field is what turns the view into its quit-only form; the rest of the failure
    // is the same as in the tests above.
    f.folderNotWritable = "Read-only file system";
    int moved = 0, quit = 0;
    Shown view(startupErrorView(
        f,
        [&] {
          ++moved;
          return std::string("Read-only file system");
        },
        [&] { ++quit; }));
    EXPECT_TRUE(view.showsPart(c.says));
    EXPECT_TRUE(view.showsPart("/home/u/.local/share/zevo/player.db"));
    // Searched as a fragment, so the action may not appear inside a longer text either.
    EXPECT_FALSE(view.showsPart(c.moveAside));
    view.tapText(c.quit);
    EXPECT_EQ(quit, 1);
    EXPECT_EQ(moved, 0);
  }
}

// Any other failure that ends start-up: what failed, in the words it came
// with, and one way on.
TEST_F(StartupErrorViewTest, AnyOtherFailureSaysWhyAndOffersToQuit) {
  struct Case {
    const char* language;
    const char* title;
    const char* reason;
    const char* quit;
  } cases[] = {
      {"ru", "Не удалось запустить программу", "Причина: ", "Закрыть программу"},
      {"en", "The program could not start", "Reason: ", "Quit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    i18n::uiLanguage().set(c.language);
    int quit = 0;
    Shown view(startupFailureView("database disk image is malformed", [&] { ++quit; }));
    EXPECT_TRUE(view.shows(c.title));
    EXPECT_TRUE(view.showsPart(std::string(c.reason) + "database disk image is malformed"));
    // Words of both languages are looked for in both runs. The match is on whole paragraphs, so a
    // text that merely contains "No" does not count.
    for (const char* absent :
         {"Нет", "No", "Отложить и начать с пустой", "Set aside and start empty"})
      EXPECT_FALSE(view.shows(absent)) << absent;
    view.tapText(c.quit);
    EXPECT_EQ(quit, 1);
  }
}

}  // namespace
}  // namespace zevo::ui
