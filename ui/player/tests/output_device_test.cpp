// The output device picker's default entry reaches the real core as no
// device (the system default), never as a device name of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/components/audio/tests/audio_test_support.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/main_context.h"
#include "ui/base/native/native_core.h"
#include "ui/base/native/native_errors.h"
#include "ui/player/audio_engine.h"

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;

// "ok", or the core's error text.
std::string select(NativeAudioEngine& engine, std::string entry) {
  std::string outcome = "no answer";
  kit::Future<void> f =
      kit::start([](NativeAudioEngine& e, std::string entry, std::string& out) -> kit::Task<void> {
        try {
          co_await e.selectOutputDevice(std::move(entry));
          out = "ok";
        } catch (const native::BridgeError& err) {
          out = err.message();
        }
      }(engine, std::move(entry), outcome));
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (!f.ready() && std::chrono::steady_clock::now() < end) {
    kit::drain_main_context();
    std::this_thread::sleep_for(2ms);
  }
  return outcome;
}

TEST(OutputDevice, TheDefaultEntryIsNoDeviceForTheCore) {
  EXPECT_EQ(coreAudioDevice(kDefaultAudioDeviceKey), std::nullopt);
  EXPECT_EQ(coreAudioDevice("hw:1,0"), std::optional<std::string>("hw:1,0"));

  zevo::test::TempDir dir;
  test::audio::AlsaCapture alsa(dir.path());  // the default output is a file PCM
  zevo::test::EnvGuard core("ZEVO_CORE_PATH", std::string(ZEVO_BIN_DIR) + "/libzevo_core.so");
  auto& native = native::NativeCore::instance();
  if (!native.initialised()) {
    kit::Future<void> f = kit::start(native.init());
    while (!f.ready()) kit::drain_main_context();
  }
  NativeAudioEngine engine;
  EXPECT_EQ(select(engine, std::string(kDefaultAudioDeviceKey)), "ok");
  // Handed over as a name, the same text would be a device that is not there.
  EXPECT_NE(select(engine, "__zevo_no_such_device__"), "ok");
  EXPECT_EQ(select(engine, std::string(kDefaultAudioDeviceKey)), "ok");
}

}  // namespace
}  // namespace zevo::ui
