// CPU per second of audio through the whole engine (decode, equaliser,
// limiter, mixing, ALSA's null PCM), against the ffmpeg tool decoding the
// same file to nothing in the same run; and the time from a load call to the
// first sample handed to the device.
//
//   bench_audio_engine [seconds]     (default 300: five-minute tracks)

#include <fmt/format.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/components/audio/output_device.h"
#include "core/src/win_audio_imp/audio_engine.h"

namespace {

using namespace zevo::core;
using namespace zevo::core::audio;
using Clock = std::chrono::steady_clock;

double cpu_seconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec +
         u.ru_stime.tv_usec / 1e6;
}

bool sh(const std::string& cmd) {
  return std::system((cmd + " >/dev/null 2>&1 </dev/null").c_str()) == 0;
}

// Forwards to a real device and notes when the first sound reaches it.
class TimedDevice final : public PcmDevice {
 public:
  TimedDevice(std::unique_ptr<PcmDevice> d, std::atomic<int64_t>* first)
      : d_(std::move(d)), first_(first) {}
  const std::string& name() const override { return d_->name(); }
  DeviceConfig config() const override { return d_->config(); }
  PcmWrite write(const int16_t* s, size_t frames) override {
    if (first_->load() == 0)
      for (size_t i = 0; i < frames * 2; ++i)
        if (s[i] != 0) {
          first_->store(Clock::now().time_since_epoch().count());
          break;
        }
    return d_->write(s, frames);
  }
  void idle() override { d_->idle(); }

 private:
  std::unique_ptr<PcmDevice> d_;
  std::atomic<int64_t>* first_;
};

class TimedBackend final : public OutputBackend {
 public:
  std::shared_ptr<OutputBackend> alsa = make_alsa_backend();
  std::atomic<int64_t> first{0};
  Result<std::vector<std::string>> list_devices() override { return alsa->list_devices(); }
  Result<std::unique_ptr<PcmDevice>> open_default() override { return wrap(alsa->open_default()); }
  Result<std::unique_ptr<PcmDevice>> open_device(const std::string& n) override {
    return wrap(alsa->open_device(n));
  }

 private:
  Result<std::unique_ptr<PcmDevice>> wrap(Result<std::unique_ptr<PcmDevice>> d) {
    if (!d) return d;
    return std::unique_ptr<PcmDevice>(new TimedDevice(std::move(*d), &first));
  }
};

struct Figures {
  double ffmpeg_cpu = 0, engine_cpu = 0, seconds = 0;
};

Figures measure(const std::filesystem::path& file, double seconds, bool eq) {
  Figures f;
  f.seconds = seconds;
  double before = cpu_seconds(RUSAGE_CHILDREN);
  if (!sh(fmt::format("ffmpeg -nostdin -threads 1 -i '{}' -f null -", file.string())))
    std::fprintf(stderr, "ffmpeg failed on %s\n", file.c_str());
  f.ffmpeg_cpu = cpu_seconds(RUSAGE_CHILDREN) - before;

  EngineOptions o;
  o.pacing = Pacing::Free;
  AudioEngine engine(o);
  if (eq)
    engine.params().update(0, [](DeckParamValues& v) {
      v.low_db = 3;
      v.mid_db = -2;
      v.high_db = 4;
      v.volume = 0.8f;
    });
  double cpu0 = cpu_seconds(RUSAGE_SELF);
  auto d = engine.load_track(0, file.string(), 0);
  if (!d) {
    std::fprintf(stderr, "load failed: %s\n", d.error().display().c_str());
    return f;
  }
  AudioCommand play;
  play.kind = AudioCommand::Kind::Play;
  (void)engine.send_status(std::move(play));
  while (!engine.board().read(0).ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  f.engine_cpu = cpu_seconds(RUSAGE_SELF) - cpu0;
  return f;
}

double load_to_first_sample_ms(const std::filesystem::path& file) {
  auto backend = std::make_shared<TimedBackend>();
  EngineOptions o;
  o.backend = backend;
  AudioEngine engine(o);
  // Warm: the device is open and the worker runs, as in a player that has
  // played before.
  (void)engine.load_track(0, file.string(), 0);
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    AudioCommand stop;
    stop.kind = AudioCommand::Kind::Stop;
    stop.generation = engine.generations().next(0);
    (void)engine.send_status(std::move(stop));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    backend->first.store(0);
    auto t0 = Clock::now();
    if (!engine.load_track(0, file.string(), 0)) return -1;
    AudioCommand play;
    play.kind = AudioCommand::Kind::Play;
    (void)engine.send_status(std::move(play));
    while (backend->first.load() == 0 && Clock::now() - t0 < std::chrono::seconds(2))
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    auto first = Clock::time_point(Clock::duration(backend->first.load()));
    best = std::min(best, std::chrono::duration<double, std::milli>(first - t0).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 300;
  char tmpl[] = "/tmp/zevo-audio-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::filesystem::path dir(tmpl);
  {
    std::ofstream conf(dir / "asound.conf");
    conf << "pcm.!default { type null }\n";
  }
  setenv("ALSA_CONFIG_PATH", (dir / "asound.conf").c_str(), 1);
  setenv("TMPDIR", dir.c_str(), 1);
  // Music-like content: two moving tones and a little noise.
  const std::string src = fmt::format(
      "-f lavfi -i \"aevalsrc=0.3*sin(2*PI*(220*t+3*t*t))+0.05*(random(0)-0.5)|"
      "0.3*sin(2*PI*(330*t+2*t*t))+0.05*(random(1)-0.5):s=44100:d={}\"",
      seconds);
  struct Format {
    const char* name;
    const char* encode;
    bool eq;
  } formats[] = {{"mp3_320k.mp3", "-c:a libmp3lame -b:a 320k", false},
                 {"aac_256k.m4a", "-c:a aac -b:a 256k", false},
                 {"flac.flac", "-c:a flac", false},
                 {"mp3_320k.mp3", nullptr, true}};
  std::printf("%-14s %8s %12s %12s %8s %8s\n", "file", "audio s", "ffmpeg cpu", "engine cpu",
              "ratio", "goal");
  bool ok = true;
  for (auto& f : formats) {
    auto file = dir / f.name;
    if (f.encode &&
        !sh(fmt::format("ffmpeg -nostdin -y {} {} '{}'", src, f.encode, file.string()))) {
      std::fprintf(stderr, "could not make %s\n", f.name);
      return 1;
    }
    auto m = measure(file, seconds, f.eq);
    double ratio = m.engine_cpu / std::max(m.ffmpeg_cpu, 1e-9);
    ok = ok && ratio <= 1.3;
    std::printf(
        "%-14s %8.0f %10.3f s %10.3f s %7.2fx %8s   (engine %.2f ms CPU per s of audio%s)\n",
        f.name, m.seconds, m.ffmpeg_cpu, m.engine_cpu, ratio, "<=1.30x",
        m.engine_cpu / m.seconds * 1000, f.eq ? ", equaliser on" : "");
  }
  double ms = load_to_first_sample_ms(dir / "mp3_320k.mp3");
  std::printf("load-to-first-sample (local 320k MP3, %0.0f s): %.2f ms (goal < 30 ms)\n", seconds,
              ms);
  std::filesystem::remove_all(dir);
  return ok && ms < 30 ? 0 : 2;
}
