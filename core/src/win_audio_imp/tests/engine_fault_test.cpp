// The engine with a fault-injecting output backend: device loss and
// recovery, a worker that survives a fault, and an idle engine that sleeps.

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <system_error>
#include <thread>

#include "core/components/audio/tests/audio_test_support.h"
#include "core/components/audio/tests/fake_output.h"
#include "core/src/win_audio_imp/audio_engine.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

namespace zevo::core::audio {
namespace {

using namespace std::chrono_literals;
using test::TempDir;
using test::audio::FakeBackend;
using test::audio::make_chirp;
using test::audio::wait_until;

// Runs each test on its own engine, whose only output is a FakeBackend that the test can make fail
// on demand. The destructor ends the engine first, while the backend, the environment settings and
// the temporary folder it may use still exist.
class EngineFaults : public ::testing::Test {
 protected:
  EngineFaults()
      : tmp_env_("TMPDIR", dir_.path().string()), runtime_env_("XDG_RUNTIME_DIR", std::nullopt) {
    backend_ = std::make_shared<FakeBackend>();
    EngineOptions o;
    o.backend = backend_;
    // Far below the 2 s pauses of the servers in SilentServersTimeOutAndLeaveNoPartFile, so the
    // wait runs out before the next piece arrives.
    o.piece_wait = 400ms;
    engine_ = std::make_unique<AudioEngine>(o);
  }
  ~EngineFaults() override { engine_.reset(); }

  // Sends one command and returns its status; the position stays 0 unless given, which only a Seek
  // does here.
  Status cmd(AudioCommand::Kind k, int deck = 0, double pos = 0) {
    AudioCommand c;
    c.kind = k;
    c.deck = deck;
    c.position = pos;
    return engine_->send_status(std::move(c));
  }
  // Reads the status board instead of sending a command, so polling adds no command of its own to
  // what is being tested.
  PlayerStatus poll(int deck = 0) { return engine_->board().read(deck); }

  // Must stay declared before the guards: members are initialised in declaration order, and
  // tmp_env_ takes its value from this path.
  TempDir dir_;
  test::EnvGuard tmp_env_, runtime_env_;
  std::shared_ptr<FakeBackend> backend_;
  std::unique_ptr<AudioEngine> engine_;
};

TEST_F(EngineFaults, LostDeviceStallsThenRecoversToTheDefaultKeepingPositionAndPause) {
  auto file = make_chirp(dir_.path(), "a.wav", 6, "-c:a pcm_s16le");
  ASSERT_TRUE(engine_->load_track(0, file.string(), 0));
  ASSERT_TRUE(engine_->load_track(1, file.string(), 2.0));
  ASSERT_TRUE(cmd(AudioCommand::Kind::Play, 0));
  std::this_thread::sleep_for(600ms);
  // Read just before the loss as the reference for the stall; 0.4 s leaves 0.2 s of the 0.6 s
  // sleep for starting up.
  const double at_loss = poll(0).position_sec;
  EXPECT_GT(at_loss, 0.4);
  ASSERT_EQ(backend_->default_opens.load(), 1);  // both decks share one stream
  testing::internal::CaptureStderr();
  // Set before the loss, so that no attempt to reopen the default device can succeed before the
  // stall has been observed.
  backend_->default_fails.store(true);
  backend_->lose_all();
  // While no device opens, the deck shows playing with a frozen position.
  std::this_thread::sleep_for(500ms);
  auto stalled = poll(0);
  EXPECT_TRUE(stalled.playing);
  std::this_thread::sleep_for(100ms);
  // Exact equality is intended: two reads 100 ms apart must give the very same number, as even a
  // slowly creeping position would be wrong.
  EXPECT_EQ(poll(0).position_sec, stalled.position_sec);
  backend_->default_fails.store(false);
  ASSERT_TRUE(wait_until([&] { return backend_->default_opens.load() >= 2; }, 2s));
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("audio: output device unavailable, retrying: No such device\n"),
            std::string::npos)
      << log;
  // Playing on from where it stopped, on the new default output.
  ASSERT_TRUE(wait_until([&] { return poll(0).position_sec > stalled.position_sec + 0.2; }, 2s));
  EXPECT_TRUE(poll(0).playing);
  // The stall may hold only what was played around the loss: with 0.60 s read before it, a frozen
  // position from 0.35 to 0.85 s passes, while a restart from 0 fails.
  EXPECT_LT(std::fabs(stalled.position_sec - at_loss), 0.25);
  // The paused deck was left paused at its place.
  EXPECT_FALSE(poll(1).playing);
  EXPECT_NEAR(poll(1).position_sec, 2.0, 0.02);
  // Played later, it finds its stream gone, stalls and moves over as well.
  ASSERT_TRUE(cmd(AudioCommand::Kind::Play, 1));
  // Deck 1 starts from 2.0 s, so 2.3 s proves 0.3 s of real progress after its own stall.
  ASSERT_TRUE(wait_until([&] { return poll(1).position_sec > 2.3; }, 3s));
  EXPECT_TRUE(poll(1).playing);
  auto devices = backend_->opened();
  EXPECT_GT(devices.back()->writes.load(), 0u);
}

TEST_F(EngineFaults, PausedDeckMovedToANamedDeviceStaysPausedWhereItWas) {
  auto file = make_chirp(dir_.path(), "a.flac", 6, "-c:a flac");
  ASSERT_TRUE(engine_->load_track(0, file.string(), 0));
  // A load leaves the deck paused, so this seek moves a paused deck; 4.2 s of a 6 s track leaves
  // ample room for the short play below.
  ASSERT_TRUE(cmd(AudioCommand::Kind::Seek, 0, 4.2));
  AudioCommand c;
  c.kind = AudioCommand::Kind::SetDevice;
  c.device = "fake_b";
  ASSERT_TRUE(engine_->send_status(std::move(c)));
  EXPECT_FALSE(poll(0).playing);
  EXPECT_NEAR(poll(0).position_sec, 4.2, 0.03);
  // The clock runs from before Play is sent until Pause has answered, so the measured time
  // includes both commands and can exceed the time actually played.
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(cmd(AudioCommand::Kind::Play, 0));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(cmd(AudioCommand::Kind::Pause, 0));
  double played = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // Played on from 4.2 s for about as long as it was allowed to (the count
  // runs up to one device queue, 0.1 s, ahead of the wall clock).
  EXPECT_GT(poll(0).position_sec, 4.2 + played - 0.15);
  // With 0.31 s measured, the position must lie between 4.36 and 4.67 s, which rules out both a
  // restart from 0 and a jump back from the seek target.
  EXPECT_LT(poll(0).position_sec, 4.2 + played + 0.16);
  EXPECT_EQ(backend_->opened().back()->name, "fake_b");
  EXPECT_GT(backend_->opened().back()->writes.load(), 0u);
}

// Makes device enumeration throw inside a command, then repeats the same command to show that the
// worker still answers.
TEST_F(EngineFaults, AFaultInOneCommandIsItsErrorAndTheWorkerGoesOn) {
  backend_->list_throws.store(true);
  AudioCommand list;
  list.kind = AudioCommand::Kind::ListDevices;
  auto r = engine_->send(std::move(list));
  // The outer result succeeds because the worker did reply; the fault travels inside the reply, as
  // its BoxedError alternative.
  ASSERT_TRUE(r);
  ASSERT_TRUE(std::holds_alternative<BoxedError>(*r));
  EXPECT_EQ(std::get<BoxedError>(*r).display(), "audio worker fault: enumeration exploded");
  backend_->list_throws.store(false);
  AudioCommand again;
  again.kind = AudioCommand::Kind::ListDevices;
  auto ok = engine_->send(std::move(again));
  ASSERT_TRUE(ok);
  // std::get would throw if this reply still held an error, so the comparison also proves that a
  // list came back.
  EXPECT_EQ(std::get<std::vector<std::string>>(*ok), backend_->names);
}

// Plays and pauses first, so the engine tested for idleness is one that has already used its
// output; the pause comes well before the 1 s track can end.
TEST_F(EngineFaults, IdleEngineHasNoWakeUpsForFiveSeconds) {
  auto file = make_chirp(dir_.path(), "a.wav", 1, "-c:a pcm_s16le");
  ASSERT_TRUE(engine_->load_track(0, file.string(), 0));
  ASSERT_TRUE(cmd(AudioCommand::Kind::Play, 0));
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(cmd(AudioCommand::Kind::Pause, 0));
  std::this_thread::sleep_for(300ms);
  // Counted only after 300 ms of settling, so work left over from the pause is not mistaken for a
  // wake-up. From here a single extra loop or write fails the test.
  const auto loops = engine_->worker_loops();
  const auto writes = backend_->total_writes();
  std::this_thread::sleep_for(5s);
  EXPECT_EQ(engine_->worker_loops(), loops);
  EXPECT_EQ(backend_->total_writes(), writes);
}

TEST_F(EngineFaults, WithoutAnyOutputALoadFailsWithTheDeviceErrorAndTriesAgain) {
  backend_->default_fails.store(true);
  auto file = make_chirp(dir_.path(), "a.wav", 1, "-c:a pcm_s16le");
  testing::internal::CaptureStderr();
  auto r = engine_->load_track(0, file.string(), 0);
  std::string log = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "device error: failed to open audio device: No such device");
  EXPECT_NE(log.find("Warning: could not open default audio output stream: No such device\n"),
            std::string::npos);
  backend_->default_fails.store(false);
  // The same file on the same engine now loads, so the earlier failure must not be remembered.
  EXPECT_TRUE(engine_->load_track(0, file.string(), 0));
}

TEST_F(EngineFaults, SilentServersTimeOutAndLeaveNoPartFile) {
  auto file = make_chirp(dir_.path(), "a.mp3", 1, "-c:a libmp3lame -b:a 128k");
  test::TestServer server;
  // Holds back the reply for 2 s, so the load gives up before it has anything to read.
  server.route("GET", "/mute", test::Reply::bytes("x", "audio/mpeg").with_delay(2s));
  // Replies, but in pieces of 2000 bytes with 2 s between them; one second at 128 kbit/s is about
  // 16000 bytes, so the file cannot arrive in one piece. The two error texts below tell this stall
  // from a missing reply.
  server.route("GET", "/stalls",
               test::Reply::bytes(test::read_file(file), "audio/mpeg").in_chunks(2000, 2s));
  auto head = engine_->load_track(0, server.url("/mute"), 0);
  ASSERT_FALSE(head);
  EXPECT_EQ(head.error().display(), "download timed out");
  auto piece = engine_->load_track(0, server.url("/stalls"), 0);
  ASSERT_FALSE(piece);
  EXPECT_EQ(piece.error().display(), "stream chunk timed out");
  EXPECT_EQ(poll(0).error, "stream chunk timed out");
  auto decks = dir_ / "zevo-decks";
  // The folder may not exist, and directory_iterator would throw then; if it does, each entry left
  // in it is reported as a failure.
  if (std::filesystem::exists(decks))
    for (auto& e : std::filesystem::directory_iterator(decks)) ADD_FAILURE() << e.path();
}

TEST_F(EngineFaults, TracksWithCoverArtPlayTheirAudio) {
  auto cover = dir_ / "cover.png";
  ASSERT_TRUE(test::audio::run_quiet(
      "ffmpeg -nostdin -y -f lavfi -i color=c=red:s=64x64:d=1 -frames:v 1 '" + cover.string() +
      "'"));
  auto chirp = make_chirp(dir_.path(), "plain.wav", 1.5, "-c:a pcm_s16le");
  for (const char* name : {"art.mp3", "art.m4a"}) {
    auto out = dir_ / name;
    // The maps put the picture first and the sound second, so a reader that simply took the first
    // stream would find no audio.
    ASSERT_TRUE(test::audio::run_quiet(
        "ffmpeg -nostdin -y -i '" + cover.string() + "' -i '" + chirp.string() +
        "' -map 0 -map 1 -c:v copy -disposition:v attached_pic -c:a " +
        (std::string(name) == "art.mp3" ? "libmp3lame -id3v2_version 3 '" : "aac '") +
        out.string() + "'"))
        << name;
    auto d = engine_->load_track(0, out.string(), 0);
    ASSERT_TRUE(d) << name << ": " << d.error().display();
    // The tolerance allows for lossy codecs, which store sound in whole frames and may pad its
    // ends.
    EXPECT_NEAR(*d, 1.5, 0.08) << name;
    ASSERT_TRUE(cmd(AudioCommand::Kind::Play, 0));
    EXPECT_TRUE(wait_until([&] { return poll(0).ended; }, 4s)) << name;
  }
}

// A load that fails before its preparation runs says why on the deck, as a
// failed download does, instead of leaving it buffering: a deck folder that
// cannot be made, a preparation thread that cannot be started (and then
// nothing stays counted as preparing, which the engine's end waits for).
TEST_F(EngineFaults, ALoadThatCannotStartSaysWhyOnTheDeck) {
  // A regular file used as TMPDIR below: no folder can be created beneath it, whatever rights the
  // test runs with.
  test::write_file(dir_ / "a-file", "x");
  {
    test::EnvGuard tmp("TMPDIR", (dir_ / "a-file").string());
    auto r = engine_->load_track(0, "http://127.0.0.1:1/t.mp3", 0);
    ASSERT_FALSE(r);
    const PlayerStatus st = poll(0);
    EXPECT_FALSE(st.buffering);
    EXPECT_FALSE(st.playing);
    // The deck must show the very text that the caller got, not a wording of its own.
    EXPECT_EQ(st.error, r.error().display());
  }
  EngineOptions o;
  o.backend = std::make_shared<FakeBackend>();
  // Stands in for thread creation and throws what std::thread throws when the system has no
  // resources for another thread.
  o.start_thread = [](std::function<void()>) {
    throw std::system_error(EAGAIN, std::generic_category(), "thread");
  };
  AudioEngine starved(o);
  auto file = make_chirp(dir_.path(), "a.wav", 1, "-c:a pcm_s16le");
  auto r = starved.load_track(1, file.string(), 0);
  ASSERT_FALSE(r);
  // rfind with position 0 tests for a prefix; the rest is the system's own wording for EAGAIN,
  // which the test leaves open.
  EXPECT_EQ(r.error().display().rfind("load failed: thread: ", 0), 0u) << r.error().display();
  const PlayerStatus st = starved.board().read(1);
  EXPECT_FALSE(st.buffering);
  EXPECT_EQ(st.error, r.error().display());
  // Guards the read of preparing. Declared after the engine, the lock is released before the
  // engine is destroyed, whose end waits on that count.
  std::lock_guard lock(starved.load_wait_mu);
  EXPECT_EQ(starved.preparing, 0);
}

}  // namespace
}  // namespace zevo::core::audio
