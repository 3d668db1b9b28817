// The audio worker thread: owns both decks' players and bookkeeping, handles
// commands in order, and ticks the decks every 50 ms while one plays. A
// fault while handling a command is that command's error; the thread goes on.

#include <pthread.h>

#include <array>
#include <cmath>
#include <exception>

#include "core/src/win_audio_imp/audio_engine.h"
#include "core/src/win_audio_imp/deck_files.h"
#include "core/src/win_audio_imp/deck_player.h"

namespace zevo::core::audio {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTick = std::chrono::milliseconds(50);

// The latest seek of a deck, kept so that tick_deck can tell a stop caused by the seek from the
// real end of the track. `at` stays empty for a target of 0.5 s or less, and then no retry is
// made.
struct RecentSeek {
  std::optional<Clock::time_point> at;
  double position = 0;
};

// What the worker knows of one deck besides its player. `stalled` means that the output stopped
// without a pause, `was_active` that the player has been seen playing. A default value stands for
// an empty deck.
struct DeckInfo {
  std::string label;
  std::optional<std::string> file;
  std::optional<RecentSeek> recent_seek;
  uint64_t generation = 0;
  double duration = 0;
  double position = 0;
  bool loaded = false, paused = false, was_active = false, stalled = false, ended = false;
};

double clamp_position(double pos, double duration) {
  pos = std::max(pos, 0.0);
  return duration > 0 ? std::min(pos, duration) : pos;
}

// The seek target: not finite or not positive is 0; a long track keeps 1.2 s
// before its end, a short one 0.15 s.
double seek_target(double requested, double duration) {
  // A request for 300 gives 198.8 in a track of 200 s and 1.85 in one of 2 s. With an unknown
  // duration (0) it stays 300.
  double t = std::isfinite(requested) && requested > 0 ? requested : 0.0;
  if (duration > 2.5)
    t = std::min(t, std::max(duration - 1.2, 0.0));
  else if (duration > 0)
    t = std::min(t, std::max(duration - 0.15, 0.0));
  return t;
}

BoxedError boxed(const AudioError& e) {
  return error_from_audio(e);
}

}  // namespace

class AudioWorker {
 public:
  explicit AudioWorker(AudioEngine& e)
      : engine_(e), hub_(e.options().backend, e.options().pacing) {}

  void run();

 private:
  bool any_active() const {
    for (auto& d : info_)
      if (d.loaded && !d.paused && !d.ended) return true;
    return false;
  }
  void handle_safely(AudioCommand& cmd, ReplySlot& slot);
  AudioReply handle(AudioCommand& cmd);
  void tick();
  void tick_deck(int deck);
  Status reload_deck(int deck, double position);
  std::unique_ptr<DeckPlayer> new_player() {
    auto p = std::make_unique<DeckPlayer>(hub_);
    p->seek_wait = engine_.options().seek_wait;
    return p;
  }
  void apply_params(DeckPlayer& p, int deck) {
    auto v = engine_.params().read(deck);
    p.set_volume(v.volume);
    set_playback_speed(p, v.speed);
    set_eq_gains(p, {{100.0f, v.low_db}, {1000.0f, v.mid_db}, {8000.0f, v.high_db}});
  }
  // Publishes only while `generation` is the deck's present load generation.
  template <class F>
  void publish(int deck, uint64_t generation, F&& f) {
    engine_.board().update(deck, [&](PlayerStatus& s) {
      if (engine_.generations().current(deck) == generation) f(s);
    });
  }

  AudioReply begin_load(AudioCommand& c);
  AudioReply load(AudioCommand& c);
  AudioReply play(int deck);
  AudioReply pause(int deck);
  AudioReply stop(AudioCommand& c);
  AudioReply seek(int deck, double position);
  AudioReply set_device(const std::optional<std::string>& name);

  AudioEngine& engine_;
  OutputHub hub_;
  std::array<std::unique_ptr<DeckPlayer>, 2> players_;
  std::array<DeckInfo, 2> info_;
  std::optional<std::string> preferred_device_;
  Clock::time_point last_tick_ = Clock::now();
};

void AudioWorker::run() {
  last_tick_ = Clock::now();
  AudioCommand cmd;
  std::shared_ptr<ReplySlot> slot;
  bool closed = false;
  auto since_tick = [&] {
    auto now = Clock::now();
    return now > last_tick_ ? now - last_tick_ : Clock::duration::zero();
  };
  // Handles what already waits in the queue; a deadline of now means no waiting for more. It stops
  // once 50 ms have passed since the last tick, so that a flood of commands cannot starve the
  // ticks.
  auto drain = [&] {
    while (since_tick() < kTick) {
      if (!engine_.pop(Clock::now(), cmd, slot, closed)) break;
      handle_safely(cmd, *slot);
    }
  };
  for (;;) {
    engine_.loops_.fetch_add(1);
    if (!any_active()) {
      // Nothing plays: sleep on the channel without a deadline.
      if (!engine_.pop(std::nullopt, cmd, slot, closed)) {
        if (closed) return;
        continue;
      }
      // The last tick may be long past after an idle spell. Without the reset, drain would stop at
      // once and a deck just started would be ticked immediately instead of 50 ms later.
      last_tick_ = Clock::now();
      handle_safely(cmd, *slot);
      drain();
      continue;
    }
    auto elapsed = since_tick();
    // With 20 ms gone since the last tick the wait is 30 ms; an overdue tick gives a deadline of
    // now.
    auto deadline = Clock::now() + (elapsed < kTick ? kTick - elapsed : Clock::duration::zero());
    if (engine_.pop(deadline, cmd, slot, closed)) {
      handle_safely(cmd, *slot);
      drain();
    } else if (closed) {
      return;
    }
    if (since_tick() < kTick) continue;
    tick();
    // Read after the work, so that a slow tick pushes the next one back instead of causing a burst
    // to catch up.
    last_tick_ = Clock::now();
  }
}

// Each path puts an answer in the slot and then closes it, so the sender gets a result even when a
// handler throws.
void AudioWorker::handle_safely(AudioCommand& cmd, ReplySlot& slot) {
  try {
    slot.put(handle(cmd));
  } catch (const std::exception& e) {
    slot.put(error_from_string(std::string("audio worker fault: ") + e.what()));
  } catch (...) {
    slot.put(error_from_static("audio worker fault"));
  }
  slot.close();
}

AudioReply AudioWorker::handle(AudioCommand& c) {
  // Any deck number but 1 becomes 0, which keeps the array indexes in range. It is written back
  // because some handlers read it from the command.
  const int d = c.deck == 1 ? 1 : 0;
  c.deck = d;
  switch (c.kind) {
    case AudioCommand::Kind::BeginLoad:
      return begin_load(c);
    case AudioCommand::Kind::Load:
      return load(c);
    case AudioCommand::Kind::Play:
      return play(d);
    case AudioCommand::Kind::Pause:
      return pause(d);
    case AudioCommand::Kind::Stop:
      return stop(c);
    case AudioCommand::Kind::Seek:
      return seek(d, c.position);
    case AudioCommand::Kind::SetVolume:
      // The value comes from the shared parameters and not from the command, so a late command
      // applies the newest setting. Without a player there is nothing to do: load applies the
      // parameters itself.
      if (players_[d]) players_[d]->set_volume(engine_.params().read(d).volume);
      return {};
    case AudioCommand::Kind::SetSpeed:
      if (players_[d]) set_playback_speed(*players_[d], engine_.params().read(d).speed);
      return {};
    case AudioCommand::Kind::SetEq:
      if (players_[d]) {
        auto v = engine_.params().read(d);
        players_[d]->eq->low.store(v.low_db);
        players_[d]->eq->mid.store(v.mid_db);
        players_[d]->eq->high.store(v.high_db);
      }
      return {};
    case AudioCommand::Kind::ListDevices:
      return list_output_devices(hub_);
    case AudioCommand::Kind::SetDevice:
      return set_device(c.device);
  }
  return {};
}

// Empties the deck while its next track is being prepared: until load fills it again, play answers
// "no track loaded" and seek does nothing. The player is kept for load to reuse. A command of an
// older generation changes nothing.
AudioReply AudioWorker::begin_load(AudioCommand& c) {
  if (c.generation == engine_.generations().current(c.deck)) {
    if (players_[c.deck]) players_[c.deck]->pause();
    info_[c.deck] = DeckInfo{};
  }
  return {};
}

// Replaces the deck's track and leaves it paused at the start position. The bookkeeping is written
// only after the source has loaded, so a failure leaves it as it was.
AudioReply AudioWorker::load(AudioCommand& c) {
  const int d = c.deck;
  auto remove_owned = [&] {
    if (c.owned_file) {
      std::error_code ec;
      std::filesystem::remove(c.path, ec);
    }
  };
  if (c.generation != engine_.generations().current(d)) {
    remove_owned();
    return error_from_static("load superseded");
  }
  if (!players_[d]) {
    players_[d] = new_player();
    if (preferred_device_) (void)open_output_stream(*players_[d], *preferred_device_);
  }
  DeckPlayer& p = *players_[d];
  const std::string label = "deck-" + std::to_string(d) + "-" + std::to_string(c.generation);
  if (auto r = load_deck_source(p, c.path, label, c.audio_end); !r) {
    remove_owned();
    std::string text = boxed(r.error()).display();
    publish(d, c.generation, [&](PlayerStatus& s) {
      s.buffering = s.playing = s.ended = false;
      s.error = text;
    });
    return boxed(r.error());
  }
  // Runs only after the new source has loaded. A file owned by this load is kept by its
  // generation; for any other track all deck files of this deck go.
  if (auto dir = deck_dir_in_use())
    purge_deck_files(*dir, d, c.owned_file ? std::optional(c.generation) : std::nullopt);
  apply_params(p, d);
  // Keeps the start 0.1 s before the end: 200 in a track of 180 s becomes 179.9. A negative start
  // becomes 0.
  double start = c.duration > 0
                     ? std::min(std::max(c.duration - 0.1, 0.0), std::max(c.position, 0.0))
                     : std::max(c.position, 0.0);
  if (start > 0.05) build_track_source(p, start);
  p.pause();
  DeckInfo info;
  info.label = label;
  info.file = c.path;
  info.generation = c.generation;
  info.duration = c.duration;
  info.position = start;
  info.loaded = true;
  info.paused = true;
  info_[d] = std::move(info);
  publish(d, c.generation, [&](PlayerStatus& s) {
    s.buffering = s.playing = s.ended = false;
    s.position_sec = start;
    s.duration_sec = c.duration;
    s.error.reset();
  });
  return c.duration;
}

// Loads the deck's file again and moves to `position`, for a sink that has stopped or a new
// player. The deck must have a player. It ends paused; `paused` and `ended` are left to the
// caller.
Status AudioWorker::reload_deck(int deck, double position) {
  DeckInfo& info = info_[deck];
  DeckPlayer& p = *players_[deck];
  if (!info.file) return fail("no track loaded");
  auto v = engine_.params().read(deck);
  if (auto r = load_deck_source(p, *info.file, info.label, p.audio_end); !r)
    return fail(boxed(r.error()));
  p.set_volume(v.volume);
  set_playback_speed(p, v.speed);
  p.eq->low.store(v.low_db);
  p.eq->mid.store(v.mid_db);
  p.eq->high.store(v.high_db);
  double target = seek_target(position, info.duration);
  bool sought = target > 0.05;
  if (sought) build_track_source(p, target);
  p.pause();
  info.stalled = false;
  info.position = sought ? clamp_position(playback_position(p).seconds, info.duration) : target;
  return {};
}

AudioReply AudioWorker::play(int d) {
  DeckInfo& info = info_[d];
  if (!info.loaded || !players_[d]) return error_from_static("no track loaded");
  DeckPlayer& p = *players_[d];
  auto pos = playback_position(p);
  // tick_deck marks a finished deck as both stalled and ended, so `ended` has to be ruled out
  // first: a stalled deck goes on from its last position, a finished one starts again at 0.
  if (!info.ended && !pos.playing && info.stalled) {
    if (auto r = reload_deck(d, info.position); !r) return std::move(r.error());
  } else if (info.ended && !pos.playing) {
    if (auto r = reload_deck(d, 0); !r) return std::move(r.error());
  }
  info.paused = info.stalled = info.ended = false;
  if (auto r = play_deck(p); !r) return std::move(r.error());
  info.was_active = playback_position(p).playing;
  publish(d, info.generation, [&](PlayerStatus& s) {
    s.buffering = false;
    s.playing = true;
    s.ended = false;
    s.position_sec = info.position;
    s.error.reset();
  });
  return {};
}

AudioReply AudioWorker::pause(int d) {
  DeckInfo& info = info_[d];
  info.paused = true;
  if (players_[d]) {
    DeckPlayer& p = *players_[d];
    // Asked before pausing, since a paused sink no longer counts as playing. A deck that had
    // stopped by itself keeps its stored position.
    bool was_playing = playback_position(p).playing;
    p.pause();
    if (info.loaded && !info.ended && was_playing)
      info.position = clamp_position(playback_position(p).seconds, info.duration);
  }
  publish(d, info.generation, [&](PlayerStatus& s) {
    s.playing = false;
    if (info.loaded) s.position_sec = info.position;
  });
  return {};
}

AudioReply AudioWorker::stop(AudioCommand& c) {
  const int d = c.deck;
  if (c.generation != engine_.generations().current(d)) return {};
  // The player goes before the purge, so that it no longer uses the files. The chosen device stays
  // remembered for the next load.
  if (auto p = std::move(players_[d])) p->pause();
  info_[d] = DeckInfo{};
  if (auto dir = deck_dir_in_use()) purge_deck_files(*dir, d, std::nullopt);
  publish(d, c.generation, [&](PlayerStatus& s) { s = PlayerStatus{}; });
  return {};
}

AudioReply AudioWorker::seek(int d, double requested) {
  DeckInfo& info = info_[d];
  if (!info.loaded || !players_[d]) return {};
  DeckPlayer& p = *players_[d];
  double target = seek_target(requested, info.duration);
  info.recent_seek = RecentSeek{target > 0.5 ? std::optional(Clock::now()) : std::nullopt, target};
  auto pos = playback_position(p);
  // Here the output has stopped by itself, so the track is loaded again. A finished deck stays
  // paused at the target until play is called; a stalled one that was not paused plays on at once.
  if (info.stalled || (!pos.playing && info.ended)) {
    bool stay_paused = info.paused || info.ended;
    if (auto r = reload_deck(d, target); !r) return std::move(r.error());
    info.paused = stay_paused;
    if (!stay_paused)
      if (auto r = play_deck(p); !r) return std::move(r.error());
  } else {
    build_track_source(p, target);
    info.position = clamp_position(playback_position(p).seconds, info.duration);
  }
  info.ended = false;
  info.was_active = playback_position(p).playing;
  bool playing = playback_position(p).playing;
  publish(d, info.generation, [&](PlayerStatus& s) {
    s.ended = false;
    s.position_sec = info.position;
    s.playing = playing;
  });
  return {};
}

// Without a name the decks go back to the default device: each one in use gets a new player and
// its track is reloaded at the stored position. With a name the present players move to that
// device, and the name is remembered only after each of them has opened it.
AudioReply AudioWorker::set_device(const std::optional<std::string>& name) {
  if (!name) {
    preferred_device_.reset();
    for (int d = 0; d < 2; ++d) {
      DeckInfo& info = info_[d];
      if (!players_[d] && !info.loaded) continue;
      if (auto old = std::move(players_[d])) old->pause();
      players_[d] = new_player();
      if (info.loaded) {
        Status r = reload_deck(d, info.position);
        if (r && !info.paused && !info.ended) {
          info.paused = false;
          r = play_deck(*players_[d]);
          if (r) info.was_active = playback_position(*players_[d]).playing;
        }
        if (!r) {
          players_[d].reset();
          return std::move(r.error());
        }
      }
    }
    return {};
  }
  if (players_[0] || players_[1]) {
    for (int d = 0; d < 2; ++d) {
      if (!players_[d]) continue;
      if (auto r = open_output_stream(*players_[d], *name); !r) return boxed(r.error());
    }
  } else {
    // With no player yet, one is made to find out whether the device opens; deck 0 keeps it for
    // its next load.
    auto p = new_player();
    if (auto r = open_output_stream(*p, *name); !r) return boxed(r.error());
    players_[0] = std::move(p);
  }
  preferred_device_ = *name;
  return {};
}

void AudioWorker::tick() {
  if (!any_active()) return;
  for (int d = 0; d < 2; ++d)
    if (info_[d].loaded && players_[d]) tick_deck(d);
}

// Refreshes the deck's state and finds the end of its track: a player that was seen playing and
// stopped without a pause has ended, unless a recent seek explains it. Setting `ended` takes the
// deck out of any_active, so the loop can go back to sleep.
void AudioWorker::tick_deck(int d) {
  DeckInfo& info = info_[d];
  DeckPlayer& p = *players_[d];
  resume_after_device_loss(p);
  auto pos = playback_position(p);
  bool playing = pos.playing;
  if (playing) {
    info.was_active = true;
    info.stalled = false;
    info.position = clamp_position(pos.seconds, info.duration);
  } else {
    if (!info.paused) info.stalled = true;
    if (info.was_active && !info.paused && !info.ended) {
      // Taken out here, so that one seek gives at most one retry.
      auto recent = std::exchange(info.recent_seek, std::nullopt);
      bool restarted = false;
      if (recent && recent->at && recent->position > 1.5) {
        auto now = Clock::now();
        // A seek to 100 that stops within 650 ms is retried from 97; after that time the stop
        // counts as the end.
        if (*recent->at > now || now - *recent->at < std::chrono::milliseconds(650)) {
          // A seek that ended playback at once: play on from a little earlier.
          if (reload_deck(d, std::max(recent->position - 3.0, 0.0)) && play_deck(p)) {
            info.paused = info.stalled = info.ended = false;
            info.was_active = playback_position(p).playing;
            playing = playback_position(p).playing;
            restarted = true;
          }
        }
      }
      if (!restarted) {
        info.ended = true;
        info.was_active = false;
        // The last tick may have seen a position a little short of the end, so the full duration
        // is shown. An unknown duration keeps the last position.
        if (info.duration > 0) info.position = info.duration;
      }
    }
  }
  if (engine_.generations().current(d) != info.generation) return;
  publish(d, info.generation, [&](PlayerStatus& s) {
    s.buffering = false;
    s.ended = info.ended;
    s.playing = !info.ended && playing;
    s.position_sec = info.position;
    s.duration_sec = info.duration;
  });
}

void AudioEngine::worker_main() {
  // Linux limits a thread name to 15 characters and refuses a longer one; this has 14.
  pthread_setname_np(pthread_self(), "zevo-win-audio");
  AudioWorker(*this).run();
}

}  // namespace zevo::core::audio
