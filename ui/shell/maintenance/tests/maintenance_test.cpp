// The maintenance dialog: its texts in both languages, the connection check
// (one at a time, closing on success, the note on failure, nothing after
// closing) and the dialog as drawn (goldens).
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/main_loop.h"
#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/completer.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_fonts.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/service/service_status.h"
#include "ui/shell/maintenance/maintenance_dialog.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;

// Walks depth first, parents before children, so the texts come out in tree order.
void collectTexts(kit::RenderNode* n, std::vector<std::string>& out) {
  if (auto* p = dynamic_cast<kit::RenderParagraph*>(n)) out.push_back(p->textLayout().text());
  for (auto& c : n->children()) collectTexts(c.get(), out);
}

// Matches the whole text exactly and returns the first hit in tree order, or null when there is
// none.
kit::RenderNode* findText(kit::RenderNode* n, const std::string& text) {
  if (auto* p = dynamic_cast<kit::RenderParagraph*>(n); p && p->textLayout().text() == text) return n;
  for (auto& c : n->children())
    if (auto* hit = findText(c.get(), text)) return hit;
  return nullptr;
}

// Fixed colours, so the drawn images do not depend on the user preferences.
DialogPalette violet() {
  DialogPalette p;
  p.surface = 0xFF15131D;
  p.border = 0x29FFFFFF;
  p.primary = 0xFF9B7BFF;
  p.onPrimary = 0xFF0D081C;
  p.onSurface = 0xFFF3F2F8;
  p.onSurfaceVariant = 0xFFA39FB8;
  return p;
}

// The status request, held open until the test answers it.
struct FakeStatus {
  int calls = 0;
  std::optional<kit::Completer<Json>> pending;
  void answer(const Json& body) {
    // The completer is taken out and pending cleared before completing, because the resumed code
    // may start another request and fill pending again. Needs an open request: with pending empty
    // there is nothing to dereference.
    auto c = *pending;
    pending.reset();
    c.complete(body);
  }
};

kit::Task<Json> fakeFetch(FakeStatus* s) {
  ++s->calls;
  // Replaces any earlier completer. The future is taken before the wait, so it does not depend on
  // pending, which answer() clears.
  s->pending.emplace();
  auto f = s->pending->future();
  Json body = co_await std::move(f);
  co_return body;
}

class MaintenanceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    registerSourceTreeFonts();
  }
  void SetUp() override {
    i18n::uiLanguage().set("ru");
    monitor.setFetch([this] { return fakeFetch(&status); });
  }
  // The language is shared by the whole process, so a test that switched to English must not pass
  // it on.
  void TearDown() override { i18n::uiLanguage().set("ru"); }

  kit::CairoSurface frame(kit::Size size) {
    kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    root.render(cr.get(), size);
    root.render(cr.get(), size);
    return img;
  }
  // The 460 wide dialog with a padding of 10 on both sides fills the 480 wide frame exactly. The
  // drawing at the end lays the tree out, so that texts and positions can be read.
  void show(bool appStyle = true) {
    root.setView(kit::colored(
        kit::Color::fromARGB(0xFF07070B),
        kit::padding(10, kit::align(kit::Alignment::topLeft(),
                                    kit::sizedBox(460, std::nullopt,
                                                  maintenanceDialog(monitor, appStyle, violet(), [this] { ++closed; }))))));
    frame(size);
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    collectTexts(root.renderRoot(), out);
    return out;
  }
  bool shows(const std::string& s) {
    auto t = texts();
    return std::find(t.begin(), t.end(), s) != t.end();
  }
  // Presses the centre of the text, which lies inside its button's gesture area, then draws so
  // that the next lookup sees the result.
  void tapText(const std::string& s) {
    kit::RenderNode* n = findText(root.renderRoot(), s);
    ASSERT_NE(n, nullptr) << s;
    kit::testing::FakePointer mouse(root, 1, kit::PointerDeviceKind::mouse);
    mouse.tap(n->rectIn(nullptr).center());
    frame(size);
  }
  void settle() {
    // The condition never holds, so the loop runs to its limit of 20 and resumed coroutines get
    // their turn before the redraw.
    zevo::test::pump_until([] { return false; }, 20);
    frame(size);
  }

  // Members are destroyed in reverse order: the root with its views goes first, then the monitor
  // they point to, and last the status used by the monitor's fetch.
  FakeStatus status;
  ServiceStatusMonitor monitor{ServiceStatusMonitor::Options{.under_test_harness = true}};
  kit::UiRoot root;
  kit::Size size{480, 900};
  int closed = 0;
};

// The first two cases have no service text and get the default in the language set; the last two
// show that a service text stays as sent, even in English.
TEST_F(MaintenanceTest, MessageIsTheServiceTextOrTheDefault) {
  struct Case {
    const char* lang;
    const char* service;
    std::string expected;
  } cases[] = {
      {"ru", "", std::string(kMaintenanceDefaultMessage)},
      {"en", "", "The Zevo Music home server is temporarily down for maintenance. You can keep listening — the main "
                 "features work without the server."},
      {"ru", "Переезжаем на новый сервер", "Переезжаем на новый сервер"},
      {"en", "Переезжаем на новый сервер", "Переезжаем на новый сервер"},
  };
  for (const Case& c : cases) {
    i18n::uiLanguage().set(c.lang);
    EXPECT_EQ(maintenanceMessage(c.service), c.expected) << c.lang << " " << c.service;
  }
}

TEST_F(MaintenanceTest, EnglishListsComeFromTheTranslationMap) {
  i18n::uiLanguage().set("en");
  show();
  std::vector<std::string_view> items = maintenanceWorkingItems();
  const auto& down = maintenanceUnavailableItems();
  items.insert(items.end(), down.begin(), down.end());
  // Four items from each list; the count fails when a list changes, as a reminder to look at the
  // translations too.
  ASSERT_EQ(items.size(), 8u);
  for (std::string_view item : items) {
    auto english = i18n::englishFor(item);
    ASSERT_TRUE(english) << item;
    EXPECT_TRUE(shows(std::string(*english))) << *english;
    // The Russian text must be gone as well, which shows that the item was replaced and not merely
    // accompanied by its translation.
    EXPECT_FALSE(shows(std::string(item))) << item;
  }
  for (const char* fixed : {"Maintenance", "What works", "Temporarily unavailable", "Check connection", "Got it"})
    EXPECT_TRUE(shows(fixed)) << fixed;
}

TEST_F(MaintenanceTest, TwoQuickPressesStartOneCheck) {
  Json down = Json::parse(R"({"maintenance":{"active":true}})");
  // Puts the monitor into maintenance first, so the later answer with the same body leaves the
  // service unusable.
  monitor.markOnline(&down);
  show();
  tapText("Проверить связь");
  // The first press has already been redrawn, so this one meets the disabled button and the count
  // stays at 1.
  tapText("Проверить связь");
  EXPECT_EQ(status.calls, 1);
  // The request is still open here, so the second press came during the check and not after it.
  ASSERT_TRUE(status.pending);
  status.answer(down);
  settle();
  EXPECT_TRUE(shows("Сервер пока на обслуживании — попробуй позже"));
  EXPECT_EQ(closed, 0);
  tapText("Проверить связь");  // enabled again: the user may retry at once
  EXPECT_EQ(status.calls, 2);
  EXPECT_FALSE(shows("Сервер пока на обслуживании — попробуй позже"));  // cleared while checking
}

TEST_F(MaintenanceTest, ASuccessfulCheckClosesWithoutANote) {
  Json down = Json::parse(R"({"maintenance":{"active":true}})");
  monitor.markOnline(&down);
  show();
  tapText("Проверить связь");
  status.answer(Json::parse(R"({"maintenance":{"active":false}})"));
  settle();
  // One close, made by the check itself, since OK was never pressed.
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(shows("Сервер пока на обслуживании — попробуй позже"));
}

TEST_F(MaintenanceTest, ClosingDuringACheckDropsItsOutcome) {
  Json down = Json::parse(R"({"maintenance":{"active":true}})");
  monitor.markOnline(&down);
  show();
  tapText("Проверить связь");
  tapText("Понятно");  // stays usable while busy
  EXPECT_EQ(closed, 1);
  // Replacing the view disposes the dialog's state while its request is still open.
  root.setView(kit::sizedBox(0, 0));  // the dialog leaves
  frame(size);
  status.answer(Json::parse(R"({"maintenance":{"active":false}})"));
  settle();
  // Still 1, from the press on OK: the late success must not close a second time.
  EXPECT_EQ(closed, 1);
}

TEST_F(MaintenanceTest, ShortWindowScrollsTheMiddleAndKeepsTitleAndButtons) {
  // A height of 400 limits the dialog to 340, too little for both lists, so the middle has to
  // scroll.
  size = {480, 400};
  root.setView(kit::align(kit::Alignment::topLeft(),
                          kit::sizedBox(460, std::nullopt, maintenanceDialog(monitor, true, violet(), nullptr))));
  frame(size);
  kit::RenderNode* title = findText(root.renderRoot(), "Технические работы");
  kit::RenderNode* ok = findText(root.renderRoot(), "Понятно");
  ASSERT_NE(title, nullptr);
  ASSERT_NE(ok, nullptr);
  const kit::Rect okRect = ok->rectIn(nullptr);
  EXPECT_LE(okRect.bottom, 400 * 0.85);  // at most 85 % of the window
  EXPECT_GT(okRect.top, title->rectIn(nullptr).bottom);
  // The last item sits below the visible part of the scrolled middle.
  kit::RenderNode* last = findText(root.renderRoot(), "Уведомления, автообновления и обратная связь");
  ASSERT_NE(last, nullptr);
  // The item is still laid out, but at a position past the top of the buttons, where the scroll
  // view clips it.
  EXPECT_GT(last->rectIn(nullptr).top, okRect.top);
}

const zevo::test::PngCompareOptions kTolerance{24, 400, {}};

fs::path golden(const char* name) { return fs::path(ZEVO_SOURCE_DIR) / "ui/shell/maintenance/tests/golden" / name; }

// The two cases together cover both languages, both card styles, the default and a service
// message, and the dialog with and without the note.
TEST_F(MaintenanceTest, GoldenBothStyles) {
  zevo::test::TempDir tmp;
  struct Case {
    const char* lang;
    bool appStyle;
    const char* service;
    bool failedCheck;
    const char* file;
  } cases[] = {
      {"ru", true, "", false, "maintenance_ru.png"},
      {"en", false, "Переезжаем на новый сервер", true, "maintenance_en_note.png"},
  };
  for (const Case& c : cases) {
    i18n::uiLanguage().set(c.lang);
    Json notice = Json::parse(R"({"maintenance":{"active":true}})");
    notice["maintenance"]["message"] = c.service;
    monitor.markOnline(&notice);
    show(c.appStyle);
    if (c.failedCheck) {
      // The label is translated because the language differs from case to case and the lookup
      // needs the text as drawn.
      tapText(i18n::translate(kMaintenanceCheckLabel));
      status.answer(notice);
      settle();
    }
    // Drawn at 720 high, unlike the 900 used for the presses, so the limit here is 612.
    auto img = frame({480, 720});
    EXPECT_TRUE(zevo::test::matches_golden(img.get(), golden(c.file), tmp.path(), kTolerance)) << c.file;
    // Removes the dialog so that the next case starts with a new state, without the note of this
    // one.
    root.setView(kit::sizedBox(0, 0));
    frame(size);
  }
}

}  // namespace
}  // namespace zevo::ui
