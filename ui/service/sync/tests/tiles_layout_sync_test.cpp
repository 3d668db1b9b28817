// The library's tile layout in a sync pass, wired as the program wires it,
// over the real core's settings: a local change goes up as the
// "tiles_layout" document (local covers stay home), a pulled document
// rearranges the shared layout without being sent back, and an account
// change resets it.
#include <gtest/gtest.h>

#include "ui/library/library_install.h"
#include "ui/library/tiles_layout.h"
#include "ui/service/sync/tests/sync_fixture.h"

namespace zevo::ui::testing {
namespace {

class TilesLayoutSync : public SyncTest {
 protected:
  TilesLayoutSync() {
    TilesLayout::useStoreForTesting(nullptr);
    wireTilesLayoutSync(*sync_);
  }
  ~TilesLayoutSync() override {
    TilesLayout::shared().onChanged = nullptr;
    TilesLayout::useStoreForTesting(nullptr);
  }
  static TilesLayout& layout() { return TilesLayout::shared(); }
};

TEST_F(TilesLayoutSync, ALocalChangeIsPushedAndAPulledOneIsAppliedOnce) {
  restoreAs("tok-7", 7);
  run(layout().load());
  run(layout().togglePinned("p1"));
  run(layout().setCover("p3", std::string("file:///home/me/cover.jpg")));
  run(layout().setCover("p1", std::string("https://img.example/p1.jpg")));
  EXPECT_TRUE(sync_->timerPending()) << "a persisted change schedules a pass";
  pass();
  auto doc = data_.doc(7, "tiles_layout");
  ASSERT_TRUE(doc);
  const Json up = Json::parse(doc->value);
  EXPECT_EQ(up["pinned"], Json::parse(R"(["p1"])"));
  EXPECT_EQ(up["covers"], Json::parse(R"({"p1":"https://img.example/p1.jpg"})"));

  // Another device rearranged the tiles.
  data_.set_doc(7, "tiles_layout",
                R"({"order":["p2","__fav__","p1"],"pinned":["p2"],)"
                R"("fav":{"icon":"star","style":"rose","cover":""},)"
                R"("covers":{"p2":"https://img.example/p2.jpg"},"view":"list","sizes":{"p2":2}})");
  const int putsBefore = data_.puts("tiles_layout");
  pass();
  EXPECT_EQ(layout().order, (std::vector<std::string>{"p2", "__fav__", "p1"}));
  EXPECT_EQ(layout().pinned, (std::vector<std::string>{"p2"}));
  EXPECT_EQ(layout().favIcon, "star");
  EXPECT_EQ(layout().favStyle, "rose");
  EXPECT_EQ(layout().view, "list");
  EXPECT_EQ(layout().coverFor("p2"), "https://img.example/p2.jpg");
  EXPECT_EQ(layout().coverFor("p3"), "file:///home/me/cover.jpg") << "a local cover stays";
  EXPECT_FALSE(layout().coverFor("p1")) << "the service dropped that address";
  EXPECT_EQ(layout().extra["sizes"], Json::parse(R"({"p2":2})"));
  EXPECT_EQ(key("tiles_view"), "list");
  EXPECT_EQ(key("tiles_pinned"), R"(["p2"])");
  // Nothing of it goes back up, in this pass or the next.
  pass();
  EXPECT_EQ(data_.puts("tiles_layout"), putsBefore);
  EXPECT_FALSE(sync_->timerPending());
}

TEST_F(TilesLayoutSync, AnotherAccountResetsTheLayout) {
  restoreAs("tok-7", 7);
  run(layout().load());
  run(layout().togglePinned("p1"));
  ASSERT_TRUE(layout().loaded);
  signIn("tok-9", 9);
  EXPECT_TRUE(layout().pinned.empty());
  EXPECT_FALSE(layout().loaded);
  EXPECT_EQ(key("tiles_pinned"), "");
  run(layout().load());
  EXPECT_TRUE(layout().pinned.empty()) << "the stored keys went with the account";
}

}  // namespace
}  // namespace zevo::ui::testing
