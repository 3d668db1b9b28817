/*
 * Runs audio commands on one worker thread and hands each reply back to the thread that asked. A
 * sender queues its command with a fresh reply slot and blocks on that slot, while the worker
 * takes commands through pop. The worker starts with the first send. The queue and the closing
 * flag share one mutex; load preparations are counted under another, and shutdown waits for them
 * before it closes the queue.
 */
#include "core/src/win_audio_imp/audio_engine.h"

#include "core/src/win_audio_imp/deck_files.h"

namespace zevo::core::audio {

AudioEngine::AudioEngine(EngineOptions options) : options_(std::move(options)) {
  if (!options_.backend) options_.backend = make_alsa_backend();
}

AudioEngine::~AudioEngine() {
  {
    // Every load gives up; their preparations end with their download or scan.
    generations_.next(0);
    generations_.next(1);
    // The worker still accepts commands during this wait, which has no time limit.
    std::unique_lock lock(load_wait_mu);
    load_wait_cv.notify_all();
    load_wait_cv.wait(lock, [this] { return preparing == 0; });
  }
  {
    std::lock_guard lock(queue_mu_);
    closing_ = true;
  }
  queue_cv_.notify_all();
  if (worker_.joinable()) worker_.join();
  // Requesters still waiting learn that no reply will come.
  std::lock_guard lock(queue_mu_);
  // Once closing is set, pop hands out nothing more, so commands can be left here with their
  // senders waiting.
  for (auto& [cmd, slot] : queue_) slot->close();
  queue_.clear();
}

void AudioEngine::ensure_worker() {
  // A failed thread start is caught inside the call, so call_once counts it as done and no later
  // send tries again.
  std::call_once(start_once_, [this] {
    // Files of an earlier run that ended without its exit clean-up.
    if (auto dir = deck_dir_in_use()) {
      purge_deck_files(*dir, 0, std::nullopt);
      purge_deck_files(*dir, 1, std::nullopt);
    }
    try {
      worker_ = std::thread([this] { worker_main(); });
      worker_started_.store(true);
    } catch (...) {
      // No thread: every later send answers "audio worker stopped".
    }
  });
}

Result<AudioReply> AudioEngine::send(AudioCommand cmd) {
  auto slot = std::make_shared<ReplySlot>();
  ensure_worker();
  {
    std::lock_guard lock(queue_mu_);
    // Checked under the queue's lock, so no command can slip in after the destructor has emptied
    // the queue.
    if (!worker_started_.load() || closing_) return fail("audio worker stopped");
    queue_.emplace_back(std::move(cmd), slot);
  }
  queue_cv_.notify_one();
  AudioReply reply;
  switch (slot->wait(options_.reply_limit, reply)) {
    case ReplySlot::Wait::Ready:
      return reply;
    case ReplySlot::Wait::Closed:
      return fail("audio worker dropped reply");
    // The command is not withdrawn and may still run; the shared slot stays alive for the late
    // reply, which nobody reads.
    case ReplySlot::Wait::TimedOut:
      return fail("audio worker did not answer in time");
  }
  return fail("audio worker dropped reply");
}

// Merges both kinds of failure: no reply arrived, or the reply itself is an error.
Status AudioEngine::send_status(AudioCommand cmd) {
  auto r = send(std::move(cmd));
  if (!r) return fail(std::move(r.error()));
  if (auto* e = std::get_if<BoxedError>(&*r)) return fail(std::move(*e));
  return {};
}

// Returns false with `closed` set on shutdown, even if commands remain, and false with `closed`
// clear when the deadline passes.
bool AudioEngine::pop(std::optional<std::chrono::steady_clock::time_point> deadline,
                      AudioCommand& cmd, std::shared_ptr<ReplySlot>& slot, bool& closed) {
  std::unique_lock lock(queue_mu_);
  auto ready = [&] { return closing_ || !queue_.empty(); };
  if (deadline)
    queue_cv_.wait_until(lock, *deadline, ready);
  else
    queue_cv_.wait(lock, ready);
  closed = closing_;
  if (closing_ || queue_.empty()) return false;
  cmd = std::move(queue_.front().first);
  slot = std::move(queue_.front().second);
  queue_.pop_front();
  return true;
}

// Taking the mutex for a moment closes a gap: a waiter that has tested its condition but is not
// yet asleep would otherwise miss the notification.
void AudioEngine::notify_generation_change() {
  { std::lock_guard lock(load_wait_mu); }
  load_wait_cv.notify_all();
}

namespace {
// The engine lives for the process; its deck files go when the process does.
struct DeckFilesAtExit {
  ~DeckFilesAtExit() { remove_deck_files_at_exit(); }
} g_deck_files_at_exit;
}  // namespace

AudioEngine& global_audio_engine() {
  // Never deleted, so the destructor does not run for this engine and its worker lasts until the
  // process ends.
  static AudioEngine* engine = new AudioEngine();
  return *engine;
}

}  // namespace zevo::core::audio
