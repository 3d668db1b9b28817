// Which decoding source a file gets, the chain built at a load, and the
// three ways of moving to a position: an indexed frame, an in-place seek of
// the sink, or a rebuilt chain.

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "core/components/audio/adts.h"
#include "core/components/audio/mp3_seek.h"
#include "core/components/audio/mp4_source.h"
#include "core/components/audio/offset_file.h"
#include "core/src/win_audio_imp/deck_player.h"

namespace zevo::core::audio {

namespace {

// A container that opens but yields no frame within this many packets holds
// nothing playable: random bytes pass the MP3 probe, yet every packet fails.
constexpr size_t kPrimePackets = 4096;

// The general path: content detection over the file from `offset`. A fault
// thrown inside the decoder layer is this file's error, never the worker's.
AudioResult<std::unique_ptr<Mp4Source>> open_general(const std::string& path, uint64_t offset,
                                                     uint64_t end) {
  auto file = OffsetFile::open(path, offset);
  if (!file) return std::unexpected(AudioError::load(file.error().display()));
  if (end > 0) file->limit_to(end);
  try {
    auto s = Mp4Source::from_reader(std::make_unique<OffsetFile>(std::move(*file)),
                                    extension_hint(path), offset == 0);
    if (!s) return std::unexpected(AudioError::load(s.error().display()));
    return std::move(*s);
  } catch (...) {
    return std::unexpected(AudioError::load(kDecoderFault));
  }
}

struct FileKey {
  uint64_t size = 0;
  std::optional<std::pair<int64_t, int64_t>> mtime;
};

std::optional<FileKey> file_key(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileKey{static_cast<uint64_t>(std::max<off_t>(st.st_size, 0)),
                 std::pair<int64_t, int64_t>{st.st_mtim.tv_sec, st.st_mtim.tv_nsec}};
}

ProbeCache build_probe(const std::string& path, const FileKey& key) {
  ProbeCache c;
  c.path = path;
  c.size = key.size;
  c.mtime = key.mtime;
  if (is_adts_file(path)) {
    if (auto s = scan_adts_frames(path, &c.index)) {
      c.kind = ProbeCache::Kind::Adts;
      c.sample_rate = s->sample_rate;
    }
  } else if (is_mp3_file(path)) {
    if (auto s = scan_mp3_frames(path, &c.index)) {
      c.kind = ProbeCache::Kind::Mp3;
      c.sample_rate = s->sample_rate;
      c.leading_skip = s->leading_skip;
    }
  }
  if (c.kind == ProbeCache::Kind::None) c.index.clear();
  return c;
}

void replace_sink(DeckPlayer& p, std::unique_ptr<Sink> s) {
  auto old = std::move(p.sink);
  p.sink = std::move(s);
  old.reset();
}

// Restart decoding at an indexed frame; false when it does not apply.
bool frame_index_seek(DeckPlayer& p, double t, bool keep_paused) {
  const std::string& path = *p.current_file;
  auto key = file_key(path);
  if (!key) return false;
  if (!p.probe || p.probe->path != path || p.probe->size != key->size ||
      p.probe->mtime != key->mtime)
    p.probe = build_probe(path, *key);
  const ProbeCache& c = *p.probe;
  if (c.kind == ProbeCache::Kind::None || c.index.empty() || c.sample_rate == 0) return false;
  const bool mp3 = c.kind == ProbeCache::Kind::Mp3;
  const size_t q = c.index.size();
  // Index times on the timeline that a decode from the start plays: an
  // MP3's first frames are trimmed by the encoder delay there.
  auto time_of = [&](size_t i) {
    return (static_cast<double>(c.index[i].start_sample) - c.leading_skip) / c.sample_rate;
  };
  const double target = t > 0.02 ? t : 0.0;
  size_t start = 0;
  if (t > 0.02) {
    size_t u =
        mp3 ? (q > 45 ? q - 38 : (q >= 2 ? q - 2 : 0)) : (q > 55 ? q - 55 : (q >= 2 ? q - 2 : 0));
    // k = candidates 0..u with time ≤ t.
    size_t lo = 0, hi = u + 1;
    while (lo < hi) {
      size_t mid = (lo + hi) / 2;
      if (time_of(mid) <= t)
        lo = mid + 1;
      else
        hi = mid;
    }
    size_t k = lo;
    // Decoding starts two frames before the frame that holds t: those
    // frames only prime the decoder (MP3's bit reservoir, AAC's overlap)
    // and are dropped below.
    start = k >= 3 ? k - 3 : 0;
  }
  const double start_time = time_of(start);
  const uint64_t offset = c.index[start].offset;
  // Frames between the first decoded one and the target are not played, so
  // playback resumes at the target itself (and the clock is exact from it).
  const double skip_sec = std::max(0.0, target - start_time);
  const auto skip = static_cast<uint64_t>(std::llround(skip_sec * c.sample_rate));
  AudioResult<std::unique_ptr<Sink>> sink = std::unexpected(AudioError::load(""));
  if (mp3) {
    std::unique_ptr<Mp4Source> src;
    try {
      if (auto s = open_mp3_at_offset(path, offset, p.audio_end)) src = std::move(*s);
    } catch (...) {
    }
    if (src) {
      src->skip_frames(skip);
      sink = build_processing_source(p, std::move(src), p.volume_cell);
    }
  }
  if (!sink) {
    if (mp3 && sink.error().kind == AudioError::Kind::Device) return false;
    auto src = open_general(path, offset, p.audio_end);
    if (!src) return false;
    (*src)->skip_frames(skip);
    sink = build_processing_source(p, std::move(*src), p.volume_cell);
    if (!sink) return false;
  }
  (*sink)->set_speed(p.speed);
  (*sink)->set_paused(keep_paused);
  p.reset_clock();
  p.base = std::max({target, start_time, 0.0});
  replace_sink(p, std::move(*sink));
  return true;
}

}  // namespace

AudioResult<std::unique_ptr<Sink>> open_track_source(DeckPlayer& p, const std::string& path,
                                                     VolumeCell cell, uint64_t audio_end) {
  std::unique_ptr<Mp4Source> src;
  if (is_mp4_file(path)) {
    try {
      auto s = Mp4Source::open(path);
      if (!s) return std::unexpected(AudioError::load(s.error().display()));
      src = std::move(*s);
      if (!src->prime(kPrimePackets)) return std::unexpected(AudioError::load(kDecoderFault));
    } catch (...) {
      return std::unexpected(AudioError::load(kDecoderFault));
    }
  } else {
    if (is_mp3_file(path)) {
      try {
        if (auto s = open_mp3_at_offset(path, 0, audio_end); s && (*s)->prime(kPrimePackets))
          src = std::move(*s);
      } catch (...) {
      }
    }
    if (!src) {
      auto s = open_general(path, 0, audio_end);
      if (!s) return std::unexpected(s.error());
      src = std::move(*s);
      try {
        if (!src->prime(kPrimePackets)) return std::unexpected(AudioError::load(kDecoderFault));
      } catch (...) {
        return std::unexpected(AudioError::load(kDecoderFault));
      }
    }
  }
  return build_processing_source(p, std::move(src), std::move(cell));
}

AudioResult<void> load_deck_source(DeckPlayer& p, const std::string& path, const std::string& label,
                                   uint64_t audio_end) {
  p.reset_clock();
  auto cell = std::make_shared<std::atomic<float>>(p.volume);
  auto sink = open_track_source(p, path, cell, audio_end);
  if (!sink) return std::unexpected(sink.error());
  (*sink)->set_speed(p.speed);
  (*sink)->set_paused(true);
  p.volume_cell = cell;
  replace_sink(p, std::move(*sink));
  if (!p.current_file || *p.current_file != path) p.probe.reset();
  p.current_file = path;
  p.audio_end = audio_end;
  p.label = label;
  return {};
}

void build_track_source(DeckPlayer& p, double target) {
  const double t = std::isfinite(target) && target > 0 ? target : 0.0;
  const bool keep_paused = !p.sink || p.sink->is_paused();
  if (p.current_file && frame_index_seek(p, t, keep_paused)) return;
  const double spd = std::max(static_cast<double>(p.speed), 0.25);
  if (p.sink) {
    double d = t / spd;
    if (p.sink->try_seek(d, p.seek_wait) && p.sink->queued() > 0) {
      p.reset_clock();
      p.anchor = SeekAnchor{std::chrono::steady_clock::now(), d, t};
      p.last_position = d;
      return;
    }
  }
  if (!p.current_file) return;
  auto sink = open_track_source(p, *p.current_file, p.volume_cell, p.audio_end);
  if (!sink) return;
  (*sink)->set_speed(p.speed);
  double t2 = std::max(t - 2.5, 0.0), d2 = t2 / spd;
  if (t2 > 0.05) (void)(*sink)->try_seek(d2, p.seek_wait);
  (*sink)->set_paused(keep_paused);
  p.reset_clock();
  if (t2 > 0.05) p.anchor = SeekAnchor{std::chrono::steady_clock::now(), d2, t2};
  p.last_position = d2;
  replace_sink(p, std::move(*sink));
}

}  // namespace zevo::core::audio
