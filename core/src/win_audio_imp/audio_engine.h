#pragma once
// The audio engine: one worker thread that owns both decks' players, the
// command channel to it, the status board that win_audio_poll reads without
// it, the deck parameters and the load generations. The API uses one
// process-wide engine on ALSA; tests build their own with another backend.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/components/audio/output_device.h"
#include "core/components/audio/output_stream.h"
#include "core/src/win_audio_imp/audio_command.h"
#include "core/src/win_audio_imp/deck_status.h"

namespace zevo::core::audio {

struct EngineOptions {
  std::shared_ptr<OutputBackend> backend;  // default: ALSA
  Pacing pacing = Pacing::RealTime;
  // Longest wait for the worker's answer to one command.
  std::chrono::milliseconds reply_limit{20'000};
  // Longest wait of an in-place seek for the output thread.
  std::chrono::milliseconds seek_wait{300};
  // Longest wait of a download for the answer's head and for each piece.
  std::chrono::milliseconds piece_wait{25'000};
  // Runs a load's preparation on a detached thread of its own; throws
  // std::system_error when none can be started. Unset: std::thread (tests
  // put one here that fails).
  std::function<void(std::function<void()>)> start_thread;
};

class AudioEngine {
 public:
  explicit AudioEngine(EngineOptions options = {});
  // Stops the worker (tests; the process-wide engine is never destroyed).
  ~AudioEngine();
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  // Starts the worker on the first call (purging old deck files first).
  void ensure_worker();
  // Hands a command to the worker and waits for its answer, at most the
  // reply limit: "audio worker stopped", "audio worker dropped reply" or
  // "audio worker did not answer in time" when that fails.
  Result<AudioReply> send(AudioCommand cmd);
  // Sends and turns the reply into success or its error.
  Status send_status(AudioCommand cmd);

  // The body of win_audio_load: fetch or resolve the file, estimate its
  // duration, hand it to the worker; the duration, or the error.
  Result<double> load_track(int32_t handle, const std::string& location, double start_sec);

  StatusBoard& board() { return board_; }
  DeckParams& params() { return params_; }
  LoadGenerations& generations() { return generations_; }
  bool worker_running() const { return worker_started_.load(); }
  // Times the worker went round its loop (tests check idleness).
  uint64_t worker_loops() const { return loops_.load(); }
  // Every output stream the worker opened has counted this many loops.
  const EngineOptions& options() const { return options_; }

  // Wakes loads that wait for a download so that a superseded one gives up.
  void notify_generation_change();

 private:
  friend class AudioWorker;
  void worker_main();
  bool pop(std::optional<std::chrono::steady_clock::time_point> deadline, AudioCommand& cmd,
           std::shared_ptr<ReplySlot>& slot, bool& closed);

  EngineOptions options_;
  StatusBoard board_;
  DeckParams params_;
  LoadGenerations generations_;

  std::once_flag start_once_;
  std::atomic<bool> worker_started_{false};
  std::atomic<uint64_t> loops_{0};
  std::thread worker_;

  std::mutex queue_mu_;
  std::condition_variable queue_cv_;
  std::deque<std::pair<AudioCommand, std::shared_ptr<ReplySlot>>> queue_;  // guarded by queue_mu_
  bool closing_ = false;                                                   // guarded by queue_mu_

 public:
  // Loads waiting for their preparation sleep here between checks of their
  // generation.
  std::mutex load_wait_mu;
  std::condition_variable load_wait_cv;
  // Preparation threads still running (guarded by load_wait_mu); the
  // destructor waits for them, as they read the generations.
  int preparing = 0;
};

// The process-wide engine on the ALSA backend, built on first use.
AudioEngine& global_audio_engine();

}  // namespace zevo::core::audio
