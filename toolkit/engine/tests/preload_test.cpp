// The preload hands the UI library over to the engine's open as soon as it
// is loaded, after running the library's preload hook on its own thread,
// while it goes on loading the libraries after it. Each case runs in a
// process of its own (a start that waits for ever ends at its alarm).
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "toolkit/engine/ui_library.h"

namespace zevo::kit {
namespace {

// The library after the UI one holds the loader's lock in its constructor
// until the open has returned. An open of its own would wait for that lock
// (and this process for ever); the hook ran on the preload's thread before.
TEST(UiLibraryPreload, OpenTakesTheLoadedLibraryOverWhileTheNextOneStillLoads) {
  auto openWhileTheNextLoads = [] {
    alarm(10);
    int release[2], began[2], hooked[2];
    if (pipe(release) != 0 || pipe(began) != 0 || pipe(hooked) != 0) _exit(2);
    setenv("KIT_TEST_RELEASE_FD", std::to_string(release[0]).c_str(), 1);
    setenv("KIT_TEST_BLOCKING_BEGAN_FD", std::to_string(began[1]).c_str(), 1);
    setenv("KIT_TEST_PRELOAD_FD", std::to_string(hooked[1]).c_str(), 1);
    preload_libraries({KIT_TEST_UI_LIBRARY, KIT_TEST_MODULE_BLOCKING_LIBRARY});
    char byte = 0;
    if (read(began[0], &byte, 1) != 1) _exit(3);
    pid_t hook = 0;
    if (read(hooked[0], &hook, sizeof hook) != sizeof hook || hook == gettid()) _exit(4);
    auto opened = UiLibrary::open(KIT_TEST_UI_LIBRARY);
    (void)!write(release[1], &byte, 1);
    _exit(opened && opened->entry() ? 0 : 5);
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(openWhileTheNextLoads(), ::testing::ExitedWithCode(0), "");
}

// A process that ends (a second launch hands its command line over within
// the preload) waits until the preload is through the last library's
// constructor, and no longer than its limit for one that never ends.
TEST(UiLibraryPreload, WaitingForPreloadsEndsAfterTheLastConstructorOrAtTheLimit) {
  auto waitThenEnd = [] {
    using namespace std::chrono_literals;
    alarm(10);
    int release[2], began[2];
    if (pipe(release) != 0 || pipe(began) != 0) _exit(2);
    setenv("KIT_TEST_RELEASE_FD", std::to_string(release[0]).c_str(), 1);
    setenv("KIT_TEST_BLOCKING_BEGAN_FD", std::to_string(began[1]).c_str(), 1);
    preload_libraries({KIT_TEST_MODULE_BLOCKING_LIBRARY});
    char byte = 0;
    if (read(began[0], &byte, 1) != 1) _exit(3);
    const auto start = std::chrono::steady_clock::now();
    wait_for_preloads(150ms);
    if (std::chrono::steady_clock::now() - start < 150ms) _exit(4);
    std::atomic<bool> released{false};
    std::thread releaser([&] {
      std::this_thread::sleep_for(200ms);
      released = true;
      (void)!write(release[1], &byte, 1);
    });
    wait_for_preloads(5s);
    const bool afterTheConstructor = released.load();
    releaser.join();
    _exit(afterTheConstructor ? 0 : 5);
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(waitThenEnd(), ::testing::ExitedWithCode(0), "");
}

// A preloaded library without the entry point is opened the ordinary way,
// which says what it lacks; one not preloaded still opens.
TEST(UiLibraryPreload, APreloadedLibraryWithoutTheEntryPointIsRefusedAsBefore) {
  preload_libraries({KIT_TEST_NO_ENTRY_LIBRARY});
  auto no_entry = UiLibrary::open(KIT_TEST_NO_ENTRY_LIBRARY);
  ASSERT_FALSE(no_entry);
  EXPECT_NE(no_entry.error().find("zevo_ui_main"), std::string::npos);
  auto other = UiLibrary::open(KIT_TEST_UI_LIBRARY);
  ASSERT_TRUE(other) << other.error();
  EXPECT_NE(other->entry(), nullptr);
}

}  // namespace
}  // namespace zevo::kit
