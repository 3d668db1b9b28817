// The share facility against a real private session bus: the portal's
// OpenFile is asked with the file itself as a descriptor and the chooser
// always asked for, and its Response decides the outcome; with no portal on
// the bus nothing is opened.
#include "toolkit/plugins/share_sheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "tests/support/dbus_environment.h"
#include "tests/support/fake_portal.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/task.h"
#include "toolkit/plugins/plugin_error.h"

namespace zevo::kit {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

[[maybe_unused]] auto* const kBus = zevo::test::installSessionBus();

class ShareSheetTest : public ::testing::Test {
 protected:
  fs::path poster() {
    const fs::path p = dir_.path() / "zevo-week.png";
    std::ofstream(p, std::ios::binary) << "\x89PNG poster bytes";
    return p;
  }
  zevo::test::TempDir dir_;
};

TEST_F(ShareSheetTest, ThePortalGetsTheFileAsADescriptorAndAlwaysAsks) {
  const struct {
    std::uint32_t response;
    PortalOpen outcome;
  } cases[] = {{0, PortalOpen::opened}, {1, PortalOpen::cancelled}, {2, PortalOpen::unavailable}};
  const fs::path file = poster();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.response);
    zevo::test::FakePortal portal(zevo::test::sessionBus().address(), {.response = c.response});
    EXPECT_EQ(block_on(open_with_portal(file)), c.outcome);
    const auto opened = portal.opened();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].fdTarget, fs::canonical(file).string());
    const std::string bytes(opened[0].bytes.begin(), opened[0].bytes.end());
    EXPECT_EQ(bytes, "\x89PNG poster bytes");
    EXPECT_EQ(opened[0].ask, true);
    EXPECT_FALSE(opened[0].writable.value_or(false));
    EXPECT_FALSE(opened[0].handleToken.empty());
  }
}

TEST_F(ShareSheetTest, AChooserStillUpAtTheLimitCountsAsHandedOver) {
  zevo::test::FakePortal portal(zevo::test::sessionBus().address(), {.response = std::nullopt});
  EXPECT_EQ(block_on(open_with_portal(poster(), 300ms)), PortalOpen::opened);
  EXPECT_EQ(portal.opened().size(), 1u);
}

TEST_F(ShareSheetTest, WithoutAPortalNothingOpensAndAMissingFileIsAnError) {
  EXPECT_EQ(block_on(open_with_portal(poster())), PortalOpen::unavailable);
  EXPECT_THROW(block_on(open_with_portal(dir_.path() / "missing.png")), PluginError);
}

}  // namespace
}  // namespace zevo::kit
