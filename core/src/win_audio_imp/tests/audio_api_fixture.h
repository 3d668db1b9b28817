#pragma once
// The audio API tests' fixture: the process-wide engine playing on a real
// ALSA PCM (the file plugin) that captures what was played, with the deck
// folder in a temporary folder of its own.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "core/components/audio/tests/audio_test_support.h"
#include "core/src/api/bodies.h"
#include "tests/support/temp_dir.h"

namespace zevo::core {

class AudioApi : public ::testing::Test {
 protected:
  AudioApi()
      : alsa_(dir_.path()),
        tmp_(dir_ / "tmp"),
        tmp_env_("TMPDIR", (dir_ / "tmp").string()),
        runtime_env_("XDG_RUNTIME_DIR", std::nullopt),
        user_env_("USER", "tester") {
    std::filesystem::create_directories(tmp_);
  }

  PlayerStatus poll(int32_t h = 0) { return *api::win_audio_poll(h); }
  bool wait_ended(int32_t h = 0, std::chrono::milliseconds limit = std::chrono::seconds(8)) {
    return test::audio::wait_until([&] { return poll(h).ended; }, limit);
  }
  // The capture once the stream has gone idle and flushed it.
  std::vector<int16_t> capture(size_t at_least) {
    test::audio::wait_until(
        [&] { return test::audio::read_s16(alsa_.capture()).size() >= at_least; },
        std::chrono::seconds(3));
    return test::audio::read_s16(alsa_.capture());
  }
  std::filesystem::path deck_dir() const { return tmp_ / "zevo-decks-tester"; }

  test::TempDir dir_;
  test::audio::AlsaCapture alsa_;
  std::filesystem::path tmp_;
  test::EnvGuard tmp_env_, runtime_env_, user_env_;
};

}  // namespace zevo::core
