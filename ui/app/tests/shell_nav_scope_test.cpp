// The shell's navigation scope and the artist page opener.
#include <gtest/gtest.h>

#include <vector>

#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/settings_store.h"
#include "ui/shell/frame/nav_scope.h"

namespace zevo::ui {
namespace {

// An artist name is opened either in the shell's own navigation or through a pushed page,
// depending on whether the widget's context sits under the navigation scope. The test builds one
// context on each side, lays the tree out once to obtain them, and sends tracks from this helper
// through both. Blank names must do nothing on either route.
core::Track track(std::string artist) {
  core::Track t;
  t.source = "soundcloud";
  t.id = "42";
  t.title = "Song";
  t.artist = std::move(artist);
  return t;
}

TEST(ShellNavScope, OpenArtistOfGoesThroughTheShellOrThePushedPage) {
  MemorySettings settings;
  DesktopNavState nav(settings);
  kit::BuildContext* inside = nullptr;
  kit::BuildContext* outside = nullptr;
  // Declared after nav, so the tree whose scope points at nav is destroyed first.
  kit::UiRoot root;
  root.setView(kit::column({desktopNavScope(&nav, 0, kit::builder([&](kit::BuildContext& ctx) {
                              inside = &ctx;
                              return kit::sizedBox(10, 10);
                            })),
                            kit::builder([&](kit::BuildContext& ctx) {
                              outside = &ctx;
                              return kit::sizedBox(10, 10);
                            })}));
  // The builders run during layout; until then both context pointers are null.
  root.layoutFrame({100, 100});
  ASSERT_TRUE(inside && outside);
  EXPECT_EQ(desktopNavOf(*inside), &nav);
  EXPECT_EQ(desktopNavOf(*outside), nullptr);
  // Depending on the state is allowed without a scope too, and reports true there.
  EXPECT_TRUE(dependOnNavState(*outside));

  std::vector<std::string> pushed;
  auto push = [&](const core::Track& t) { pushed.push_back(t.artist); };
  struct Case {
    const char* artist;
    bool opens;
  };
  // A cut-off character that would read as a space is a name, not blank.
  for (const Case c : {Case{"", false}, Case{"   ", false}, Case{"\u00a0\t", false}, Case{" Aurora ", true},
                       Case{" \xE2\x80", true}}) {
    SCOPED_TRACE(c.artist);
    // Leaves the artist tab opened by the case before, which would otherwise make the tab check
    // pass or fail on old state.
    nav.goBack();
    openArtistOf(*inside, track(c.artist), push);
    EXPECT_EQ(nav.tab == DesktopNavTab::artist, c.opens);
    if (c.opens) {
      EXPECT_EQ(nav.artistName, std::optional<std::string>(c.artist));  // unchanged, not trimmed
      ASSERT_TRUE(nav.artistSeed);
      EXPECT_EQ(nav.artistSeed->source, "soundcloud");
    }
  }
  // Every call so far came from inside the scope, so the push fallback must not have been used,
  // not even for blank names.
  EXPECT_TRUE(pushed.empty());
  openArtistOf(*outside, track("Aurora"), push);
  openArtistOf(*outside, track("  "), push);
  // One entry from two calls: the blank name is dropped before push is reached.
  EXPECT_EQ(pushed, std::vector<std::string>{"Aurora"});
}

}  // namespace
}  // namespace zevo::ui
