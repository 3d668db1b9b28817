// win_audio_load's body: resolve or download the track into a deck file,
// estimate its duration, hand it to the worker.
//
// Everything that may wait on I/O (the download, the file's kind, the
// duration scan) runs on a thread of its own; the caller waits for it,
// waking when the deck's generation changes, so a stop or a newer load
// answers at once instead of after the next piece or the end of a scan.

#include "core/src/win_audio_imp/load_track.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <pthread.h>
#include <sys/stat.h>
#include <taglib/aifffile.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <thread>

#include "core/components/audio/adts.h"
#include "core/components/audio/mp3_seek.h"
#include "core/components/audio/mp4_source.h"
#include "core/components/shared/http_client.h"
#include "core/src/win_audio_imp/audio_engine.h"
#include "core/src/win_audio_imp/deck_files.h"
#include "core/src/win_audio_imp/track_location.h"

namespace zevo::core::audio {

namespace {

bool usable(std::optional<double> d) {
  return d && std::isfinite(*d) && *d > 0;
}

bool is_mpeg_audio_name(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".mp3" || ext == ".mp2" || ext == ".mpga" || ext == ".aac";
}

// Named as MPEG or ADTS audio, and its first bytes announce no other
// container (an .mp3 that is really MP4, FLAC or Ogg goes by its content).
bool named_mpeg_audio_only(const std::string& path) {
  if (!is_mpeg_audio_name(path)) return false;
  uint8_t head[12] = {};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;  // the decoder's open answers why
  const ssize_t n = ::read(fd, head, sizeof head);
  ::close(fd);
  return !is_other_container(std::span<const uint8_t>(head, n > 0 ? size_t(n) : 0));
}

// What the bounded frame scans find, ADTS first when it looks so.
std::optional<ScanSummary> mpeg_scan(const std::string& path, const std::atomic<bool>* cancel) {
  auto counted = [](const std::optional<ScanSummary>& s) {
    return s && s->total_samples > 0 && s->sample_rate > 0;
  };
  if (is_adts_file(path))
    if (auto s = scan_adts_frames(path, nullptr, cancel); counted(s)) return s;
  if (auto s = scan_mp3_frames(path, nullptr, cancel); counted(s)) return s;
  return std::nullopt;
}

// The audio properties' length of a file whose type is told by its content
// (TagLib 1.13 itself only looks at the extension), else by its extension.
std::optional<double> tag_reader_duration(const std::string& path) {
  try {
    uint8_t head[40] = {};
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    if (n < 0) n = 0;
    std::string_view ext =
        extension_for_content(std::span<const uint8_t>(head, static_cast<size_t>(n)), "");
    std::unique_ptr<TagLib::File> f;
    const char* p = path.c_str();
    auto props = TagLib::AudioProperties::Average;
    if (n >= 8 && std::memcmp(head + 4, "ftyp", 4) == 0)
      f = std::make_unique<TagLib::MP4::File>(p, true, props);
    else if (ext == "flac")
      f = std::make_unique<TagLib::FLAC::File>(p, true, props);
    else if (ext == "wav")
      f = std::make_unique<TagLib::RIFF::WAV::File>(p, true, props);
    else if (ext == "ogg" && n >= 36 && std::memcmp(head + 28, "OpusHead", 8) == 0)
      f = std::make_unique<TagLib::Ogg::Opus::File>(p, true, props);
    else if (ext == "ogg")
      f = std::make_unique<TagLib::Ogg::Vorbis::File>(p, true, props);
    auto length = [](TagLib::File* file) -> std::optional<double> {
      if (!file || !file->isValid() || !file->audioProperties()) return std::nullopt;
      return file->audioProperties()->lengthInMilliseconds() / 1000.0;
    };
    if (auto d = length(f.get()); usable(d)) return d;
    // By extension TagLib takes any file for MPEG audio and searches all of
    // it for a frame (a gigabyte of padding held a load for minutes); MPEG
    // and ADTS files are measured by the bounded frame scans alone.
    if (is_mpeg_audio_name(path)) return std::nullopt;
    TagLib::FileRef ref(p, true, props);
    if (!ref.isNull()) return length(ref.file());
  } catch (...) {
  }
  return std::nullopt;
}

// What a load's own thread hands back: the file to play and its duration.
struct Prepared {
  std::string path;
  bool owned = false;  // a deck file of this load, removed when nobody plays it
  double duration = 0;
  uint64_t audio_end = 0;  // where the frames end, for an MPEG or ADTS file
};

// A load's own view of its preparation: its generation and a cancel flag
// the waiting caller sets when it gives up.
struct PrepareJob {
  AudioEngine* engine;
  int deck;
  uint64_t generation;
  std::string location;
  std::filesystem::path dir;  // the deck folder, for a remote location
  std::atomic<bool> cancel{false};
  std::mutex mu;
  bool done = false;                       // guarded by mu
  std::optional<Result<Prepared>> result;  // guarded by mu

  bool superseded() const {
    return cancel.load() || engine->generations().current(deck) != generation;
  }
};

void start_detached(const EngineOptions& o, std::function<void()> fn) {
  if (o.start_thread)
    o.start_thread(std::move(fn));
  else
    std::thread(std::move(fn)).detach();
}

void drop_owned(const Prepared& p) {
  if (!p.owned) return;
  std::error_code ec;
  std::filesystem::remove(p.path, ec);
}

Result<Prepared> prepare(PrepareJob& job) {
  Prepared out;
  if (is_remote_location(job.location)) {
    auto fetched = fetch_stream_to_deck_file(
        job.location, job.deck, job.generation, job.dir, [&] { return job.superseded(); },
        &job.cancel, job.engine->options().piece_wait);
    if (!fetched) return fail(std::move(fetched.error()));
    out.path = std::move(*fetched);
    out.owned = true;
  } else {
    out.path = location_to_path(job.location);
    // A pipe, a device or a folder would block or never end: only regular
    // files (links to them included) are opened.
    struct stat st {};
    if (::stat(out.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return fail(kNotARegularFile);
  }
  if (job.superseded()) {
    drop_owned(out);
    return fail("load superseded");
  }
  if (named_mpeg_audio_only(out.path)) {
    // The frame scans' bounds are the only search such a file gets: one in
    // which they find no frame is unreadable at once, where the decoder
    // would search all of it (minutes for a gigabyte of padding).
    auto scanned = mpeg_scan(out.path, &job.cancel);
    if (!scanned && !job.superseded()) {
      drop_owned(out);
      return fail(error_from_audio(AudioError::load(kDecoderFault)));
    }
    if (scanned) {
      out.duration = static_cast<double>(scanned->total_samples) / scanned->sample_rate;
      out.audio_end = scanned->audio_end;
    }
  } else {
    out.duration = duration_estimate(out.path, &job.cancel);
  }
  if (job.superseded()) {
    drop_owned(out);
    return fail("load superseded");
  }
  return out;
}

}  // namespace

std::optional<double> estimate_duration(const std::string& path, const std::atomic<bool>* cancel) {
  auto from_scan = [](std::optional<ScanSummary> s) -> std::optional<double> {
    if (!s || s->total_samples == 0 || s->sample_rate == 0) return std::nullopt;
    return static_cast<double>(s->total_samples) / s->sample_rate;
  };
  std::optional<double> d;
  if (is_adts_file(path))
    d = from_scan(scan_adts_frames(path, nullptr, cancel));
  else if (is_mp3_file(path))
    d = from_scan(scan_mp3_frames(path, nullptr, cancel));
  else if (is_mp4_file(path) && !(cancel && cancel->load())) {
    try {
      if (auto s = Mp4Source::open(path)) d = (*s)->total_duration();
    } catch (...) {
    }
  }
  return usable(d) ? d : std::nullopt;
}

std::optional<double> container_duration(const std::string& path) {
  try {
    if (auto s = Mp4Source::open(path)) {
      auto d = (*s)->total_duration();
      if (usable(d)) return d;
    }
  } catch (...) {
  }
  return std::nullopt;
}

double duration_estimate(const std::string& path, const std::atomic<bool>* cancel) {
  auto cancelled = [cancel] { return cancel && cancel->load(); };
  if (is_adts_file(path) || is_mp3_file(path))
    if (auto d = estimate_duration(path, cancel)) return *d;
  if (cancelled()) return 0;
  if (auto d = tag_reader_duration(path); usable(d)) return *d;
  if (cancelled()) return 0;
  if (auto d = estimate_duration(path, cancel)) return *d;
  if (cancelled()) return 0;
  // Matroska/WebM and anything else the tag reader does not know: the
  // container's own duration, so the deck still gets a seek range.
  if (auto d = container_duration(path)) return *d;
  return 0;
}

Result<std::string> fetch_stream_to_deck_file(const std::string& url, int deck, uint64_t generation,
                                              const std::filesystem::path& dir,
                                              const std::function<bool()>& superseded,
                                              const std::atomic<bool>* cancel,
                                              std::chrono::milliseconds piece_wait) {
  if (superseded()) return fail("load superseded");
  if (auto r = ensure_deck_dir(dir); !r) return fail(std::move(r.error()));
  const auto part = dir / fmt::format("deck_{}_{}.part", deck, generation);
  int fd = -1;
  bool part_made = false;
  // Deletes the part file on every way out but success.
  struct Guard {
    const std::filesystem::path& path;
    int& fd;
    bool& made;
    bool armed = true;
    ~Guard() {
      if (fd >= 0) ::close(fd);
      if (armed && made) ::unlink(path.c_str());
    }
  } guard{part, fd, part_made};

  std::string content_type;
  int status = 0;
  std::optional<BoxedError> io_error;
  uint8_t head[16];
  size_t head_len = 0;
  uint64_t total = 0;
  bool was_superseded = false;

  HttpRequest req;
  req.url = url;
  req.head_timeout = piece_wait;
  req.read_timeout = piece_wait;
  req.cancel = cancel;
  HttpBodySink sink;
  sink.on_head = [&](const HttpResponseHead& h) {
    status = h.status;
    if (status < 200 || status > 299) return false;
    if (auto ct = h.headers.get("Content-Type")) {
      bool visible =
          std::all_of(ct->begin(), ct->end(), [](char c) { return c >= 0x20 && c < 0x7F; });
      if (visible) content_type = std::string(*ct);
    }
    auto f = create_private_file(part);
    if (!f) {
      io_error.emplace(std::move(f.error()));
      return false;
    }
    fd = *f;
    part_made = true;
    return true;
  };
  sink.on_chunk = [&](std::string_view piece) {
    if (superseded()) {
      was_superseded = true;
      return false;
    }
    for (size_t i = 0; head_len < sizeof head && i < piece.size(); ++i)
      head[head_len++] = static_cast<uint8_t>(piece[i]);
    const char* p = piece.data();
    size_t left = piece.size();
    while (left > 0) {
      ssize_t w = ::write(fd, p, left);
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        io_error.emplace(error_from_io(std::error_code(errno, std::generic_category())));
        return false;
      }
      p += w;
      left -= static_cast<size_t>(w);
    }
    total += piece.size();
    return true;
  };
  auto res = http_client().send(req, sink);
  if (was_superseded || superseded()) return fail("load superseded");
  if (io_error) return fail(std::move(*io_error));
  if (status != 0 && (status < 200 || status > 299))
    return fail("HTTP " + http_status_text(status));
  if (!res) {
    if (res.error().kind == HttpError::Kind::HeadTimeout) return fail("download timed out");
    if (res.error().kind == HttpError::Kind::ReadTimeout)
      return fail(res.error().head_received ? "stream chunk timed out" : "download timed out");
    return fail(error_from_http(res.error()));
  }
  // Every piece went out with write(2): closing is all the flushing a deck
  // file needs (it is scratch and never outlives a crash in use).
  if (fd >= 0 && ::close(fd) != 0) {
    fd = -1;
    return fail(error_from_io(std::error_code(errno, std::generic_category())));
  }
  fd = -1;
  if (superseded()) return fail("load superseded");
  if (total == 0) return fail("downloaded audio stream was empty");
  auto ext = extension_for_content(std::span<const uint8_t>(head, head_len), content_type);
  auto final_path = dir / fmt::format("deck_{}_{}.{}", deck, generation, ext);
  if (::rename(part.c_str(), final_path.c_str()) != 0)
    return fail(error_from_io(std::error_code(errno, std::generic_category())));
  guard.armed = false;
  return final_path.string();
}

Result<double> AudioEngine::load_track(int32_t handle, const std::string& location,
                                       double start_sec) {
  const int deck = deck_index(handle);
  const double start = std::isfinite(start_sec) && start_sec >= 0 ? start_sec : 0.0;
  // A load dispatched after this one that has already started wins.
  const uint64_t gen = api::call_order();
  if (!generations_.claim(deck, gen)) return fail("load superseded");
  notify_generation_change();
  auto current = [&] { return generations_.current(deck) == gen; };
  board_.update(deck, [&](PlayerStatus& s) {
    s.buffering = true;
    s.playing = s.ended = false;
    s.position_sec = start;
    s.duration_sec = 0;
    s.error.reset();
  });
  {
    AudioCommand begin;
    begin.kind = AudioCommand::Kind::BeginLoad;
    begin.deck = deck;
    begin.generation = gen;
    (void)send(std::move(begin));
  }
  auto job = std::make_shared<PrepareJob>();
  job->engine = this;
  job->deck = deck;
  job->generation = gen;
  job->location = location;
  // A load that fails before its preparation says so on the deck, as a
  // failed download does; a superseded one leaves the deck to the newer.
  auto failed = [&](BoxedError error) -> Result<double> {
    if (current()) {
      std::string text = error.display();
      board_.update(deck, [&](PlayerStatus& s) {
        if (!current()) return;
        s.buffering = s.playing = s.ended = false;
        s.error = text;
      });
    }
    return fail(std::move(error));
  };
  if (is_remote_location(location)) {
    auto in_use = deck_dir_in_use();
    if (!in_use) return failed(std::move(in_use.error()));
    job->dir = *in_use;
    purge_deck_files(job->dir, deck, gen);
  }
  {
    std::lock_guard lock(load_wait_mu);
    ++preparing;
  }
  try {
    start_detached(options_, [job] {
      pthread_setname_np(pthread_self(), "zevo-audio-get");
      Result<Prepared> r = fail("load superseded");
      try {
        r = prepare(*job);
      } catch (const std::exception& e) {
        r = fail(std::string("load failed: ") + e.what());
      }
      // A file finished after its load gave up belongs to nobody.
      if (r && job->superseded()) {
        drop_owned(*r);
        r = fail("load superseded");
      }
      {
        std::lock_guard lock(job->mu);
        job->result.emplace(std::move(r));
        job->done = true;
      }
      {
        std::lock_guard lock(job->engine->load_wait_mu);
        --job->engine->preparing;
        // Under the lock: a destructor that sees 0 may free the engine at once.
        job->engine->load_wait_cv.notify_all();
      }
    });
  } catch (const std::system_error& e) {
    {
      std::lock_guard lock(load_wait_mu);
      --preparing;
      load_wait_cv.notify_all();
    }
    return failed(error_from_string(std::string("load failed: ") + e.what()));
  }
  Result<Prepared> prepared = fail("load superseded");
  {
    std::unique_lock lock(load_wait_mu);
    for (;;) {
      {
        std::lock_guard jl(job->mu);
        if (job->done) {
          prepared = std::move(*job->result);
          break;
        }
      }
      if (!current()) {
        job->cancel.store(true);
        return fail("load superseded");
      }
      // Woken by the preparation's end and by every change of a generation;
      // the timeout only bounds a missed wake-up.
      load_wait_cv.wait_for(lock, std::chrono::milliseconds(250));
    }
  }
  if (!prepared) return failed(std::move(prepared.error()));
  if (!current()) {
    drop_owned(*prepared);
    return fail("load superseded");
  }
  const std::string path = std::move(prepared->path);
  const bool owned = prepared->owned;
  const double duration = prepared->duration;
  const uint64_t audio_end = prepared->audio_end;
  AudioCommand load;
  load.kind = AudioCommand::Kind::Load;
  load.deck = deck;
  load.generation = gen;
  load.path = to_valid_utf8(path);
  load.position = start;
  load.duration = duration;
  load.owned_file = owned;
  load.audio_end = audio_end;
  auto reply = send(std::move(load));
  if (!reply) return fail(std::move(reply.error()));
  if (auto* e = std::get_if<BoxedError>(&*reply)) return fail(std::move(*e));
  if (auto* d = std::get_if<double>(&*reply)) return *d;
  return fail("audio worker dropped reply");
}

}  // namespace zevo::core::audio
