// The binding refuses a core whose API content hash differs, with the state
// error's message, before it calls anything else of it.
#include <gtest/gtest.h>

#include "ui/base/native/native_core.h"

namespace zevo::ui::native {
namespace {

TEST(FakeCore, ADifferentContentHashIsRefusedBeforeAnyCall) {
  setenv("ZEVO_CORE_PATH", ZEVO_FAKE_CORE_DIR, 1);
  try {
    (void)NativeCore::instance().init();
    FAIL() << "accepted";
  } catch (const BridgeStateError& e) {
    EXPECT_EQ(e.message(),
              "Content hash of the UI binding (-658656941) differs from the native core's "
              "(12345): the two sides are out of sync and must be rebuilt together.");
  }
  EXPECT_FALSE(NativeCore::instance().initialised());
  EXPECT_THROW((void)getSetting("k"), BridgeStateError);
}

TEST(FakeCore, AMissingLibraryIsALoadError) {
  setenv("ZEVO_CORE_PATH", "/nonexistent/libzevo_core.so", 1);
  EXPECT_THROW((void)NativeCore::instance().init(), CoreLoadError);
  setenv("ZEVO_CORE_PATH", "relative/libzevo_core.so", 1);
  EXPECT_THROW((void)NativeCore::instance().init(), CoreLoadError);
}

TEST(FakeCore, ReleaseBuildsOpenOnlyBesideTheirOwnLibrary) {
  // Without the override the path is the directory of this binary's code.
  EXPECT_FALSE(own_library_directory().empty());
  EXPECT_EQ(own_library_directory().front(), '/');
}

}  // namespace
}  // namespace zevo::ui::native
