// GTK starts on the stand-in theme and parses the real one only when GTK is
// about to draw something of its own. Each test runs in a process of its own
// (ctest), so each starts GTK afresh.
#include "toolkit/plugins/gtk_theme/gtk_theme.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <optional>

#include "tests/support/main_loop.h"
#include "tests/support/needs.h"
#include "toolkit/async/task.h"
#include "toolkit/plugins/file_picker.h"

namespace zevo::kit {
namespace {

// The background GTK's theme gives a new window: transparent on the stand-in,
// opaque on Adwaita (near 0.96 light, near 0.2 dark).
GdkRGBA windowBackground() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GdkRGBA* background = nullptr;
  gtk_style_context_get(gtk_widget_get_style_context(window), GTK_STATE_FLAG_NORMAL,
                        "background-color", &background, nullptr);
  GdkRGBA out{-1, -1, -1, -1};
  if (background) {
    out = *background;
    gdk_rgba_free(background);
  }
  gtk_widget_destroy(window);
  return out;
}

class GtkTheme : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!zevo::test::available(g_getenv("DISPLAY") != nullptr, "a display (DISPLAY, xvfb-run)"))
      GTEST_SKIP() << "needs a display (xvfb-run)";
    g_unsetenv("GTK_THEME");
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  }
};

TEST_F(GtkTheme, StartsOnTheStandInAndParsesTheRealThemeWhenAsked) {
  start_on_blank_gtk_theme();
  EXPECT_TRUE(gtk_theme_deferred());
  EXPECT_EQ(g_getenv("GTK_THEME"), nullptr) << "programs we start get the environment we had";
  EXPECT_EQ(windowBackground().alpha, 0) << "nothing styled by the stand-in";

  ensure_gtk_theme();
  EXPECT_FALSE(gtk_theme_deferred());
  const GdkRGBA real = windowBackground();
  EXPECT_EQ(real.alpha, 1);
  EXPECT_GT(real.red, 0.5) << "Adwaita, the light variant without a preference";
  ensure_gtk_theme();  // once is enough
  EXPECT_FALSE(gtk_theme_deferred());
}

TEST_F(GtkTheme, TheUsersOwnGtkThemeIsKeptAndParsedLater) {
  g_setenv("GTK_THEME", "Adwaita:dark", TRUE);
  start_on_blank_gtk_theme();
  EXPECT_STREQ(g_getenv("GTK_THEME"), "Adwaita:dark");
  EXPECT_EQ(windowBackground().alpha, 0);
  ensure_gtk_theme();
  const GdkRGBA real = windowBackground();
  EXPECT_EQ(real.alpha, 1);
  EXPECT_LT(real.red, 0.5) << "the dark variant the user named";
}

// A change of the theme setting (the desktop's settings daemon, say) makes
// GTK parse the real theme by itself; nothing is parsed a second time.
TEST_F(GtkTheme, AThemeSettingChangeParsesTheRealTheme) {
  start_on_blank_gtk_theme();
  g_object_set(gtk_settings_get_default(), "gtk-theme-name", "Adwaita", nullptr);
  EXPECT_FALSE(gtk_theme_deferred());
  EXPECT_EQ(windowBackground().alpha, 1);
}

TEST_F(GtkTheme, TheFileChooserOpensInTheRealTheme) {
  // The chooser saves its settings on closing: into memory, not the user's.
  g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
  start_on_blank_gtk_theme();
  std::optional<std::optional<std::filesystem::path>> picked;
  auto root = spawn([](auto* out) -> Task<void> {
    FilePickerOptions options;
    options.title = "Фото";
    *out = co_await pick_file(FilePickerMode::open, std::move(options));
  }(&picked));
  EXPECT_FALSE(gtk_theme_deferred()) << "parsed before the dialog was made";

  // Without a portal GTK shows its own dialog, in this process.
  GtkWidget* dialog = nullptr;
  ASSERT_TRUE(zevo::test::pump_until(
      [&] {
        GList* windows = gtk_window_list_toplevels();
        for (GList* l = windows; l; l = l->next) {
          if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data)))
            dialog = GTK_WIDGET(l->data);
        }
        g_list_free(windows);
        return dialog != nullptr;
      },
      10000));
  GdkRGBA* background = nullptr;
  gtk_style_context_get(gtk_widget_get_style_context(dialog), GTK_STATE_FLAG_NORMAL,
                        "background-color", &background, nullptr);
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->alpha, 1) << "styled by the real theme";
  gdk_rgba_free(background);

  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  ASSERT_TRUE(zevo::test::pump_until([&] { return picked.has_value(); }, 10000));
  EXPECT_FALSE(picked->has_value()) << "cancelled: nothing chosen";
}

}  // namespace
}  // namespace zevo::kit
