// GTK starts on the stand-in theme and parses the real one only when GTK is
// about to draw something of its own. Each test runs in a process of its own
// (ctest), so each starts GTK afresh.
#include "toolkit/plugins/gtk_theme/gtk_theme.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "tests/support/main_loop.h"
#include "tests/support/needs.h"
#include "toolkit/async/task.h"
#include "toolkit/plugins/file_picker.h"

namespace {

// Every write to this process's environment, counted: the test binary's own
// definitions come before the C library's for GLib and GTK too.
std::atomic<int> environment_writes{0};

template <class F>
F next(const char* symbol) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, symbol));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int setenv(const char* name, const char* value,
                                                             int overwrite) {
  ++environment_writes;
  static const auto real = next<int (*)(const char*, const char*, int)>("setenv");
  return real(name, value, overwrite);
}

extern "C" __attribute__((visibility("default"))) int unsetenv(const char* name) {
  ++environment_writes;
  static const auto real = next<int (*)(const char*)>("unsetenv");
  return real(name);
}

extern "C" __attribute__((visibility("default"))) int putenv(char* string) {
  ++environment_writes;
  static const auto real = next<int (*)(char*)>("putenv");
  return real(string);
}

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

// Parsing a theme starts GIO's default VFS, and on a desktop GVfs's threads
// with it: from GTK's first parse on, the process may not write its
// environment.
TEST_F(GtkTheme, StartsOnTheStandInAndParsesTheRealThemeWhenAsked) {
  const int writes = environment_writes;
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
  EXPECT_EQ(environment_writes, writes);
}

// GTK_THEME outranks every setting at each parse, and only the environment
// could name a stand-in over it: GTK parses the user's theme from the start.
TEST_F(GtkTheme, TheUsersOwnGtkThemeIsKeptAndParsedAtOnce) {
  g_setenv("GTK_THEME", "Adwaita:dark", TRUE);
  const int writes = environment_writes;
  start_on_blank_gtk_theme();
  EXPECT_STREQ(g_getenv("GTK_THEME"), "Adwaita:dark");
  EXPECT_FALSE(gtk_theme_deferred());
  const GdkRGBA real = windowBackground();
  EXPECT_EQ(real.alpha, 1);
  EXPECT_LT(real.red, 0.5) << "the dark variant the user named";
  ensure_gtk_theme();
  EXPECT_LT(windowBackground().red, 0.5);
  EXPECT_EQ(environment_writes, writes);
}

// The stand-in outranks the theme the settings give, and that theme comes
// back when the real one is asked for, through GTK's settings alone.
struct StandInCase {
  const char* name;
  // gtk-theme-name in the user's settings file, if any.
  const char* settings_theme;
  // The dark preference is set while the stand-in is in place (the host
  // asks for GTK's dark variant so at its start-up).
  bool prefer_dark_meanwhile;
};

void PrintTo(const StandInCase& c, std::ostream* os) {
  *os << c.name;
}

class GtkThemeStandIn : public GtkTheme, public ::testing::WithParamInterface<StandInCase> {};

TEST_P(GtkThemeStandIn, IsSetAndGivenBackWithoutTheEnvironment) {
  const StandInCase& c = GetParam();
  if (c.settings_theme) {
    const std::filesystem::path dir = std::filesystem::path(g_get_user_config_dir()) / "gtk-3.0";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "settings.ini")
        << "[Settings]\ngtk-theme-name=" << c.settings_theme << "\n";
  }
  const int writes = environment_writes;
  start_on_blank_gtk_theme();
  ASSERT_TRUE(gtk_theme_deferred());
  if (c.prefer_dark_meanwhile)
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  EXPECT_TRUE(gtk_theme_deferred());
  EXPECT_EQ(windowBackground().alpha, 0) << "still the stand-in";

  ensure_gtk_theme();
  EXPECT_FALSE(gtk_theme_deferred());
  const GdkRGBA real = windowBackground();
  EXPECT_EQ(real.alpha, 1);
  EXPECT_LT(real.red, 0.5) << "Adwaita would be light: the settings' theme or variant is lost";
  EXPECT_EQ(environment_writes, writes);
  EXPECT_EQ(g_getenv("GTK_THEME"), nullptr);
}

const StandInCase kStandInCases[] = {
    {"ThemeOfTheSettingsFile", "HighContrastInverse", false},
    {"DarkPreferenceSetMeanwhile", nullptr, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, GtkThemeStandIn, ::testing::ValuesIn(kStandInCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A theme name the application sets replaces the stand-in, and GTK parses
// that theme by itself; nothing is parsed a second time.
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
