// CPU per second of audio through the whole engine (decode, equaliser,
// limiter, mixing, ALSA's null PCM), against the ffmpeg tool decoding the
// same file to nothing; and the time from a load call to the first sample
// handed to the device. The two decoders run interleaved on each file
// (ffmpeg, engine, ffmpeg, engine ...) for seven rounds after a warm-up
// round (FFmpeg's libraries loaded, the file in the page cache), and each
// goal is judged on the median of the round-by-round ratio.
//
//   bench_audio_engine [seconds]     (default 300: five-minute tracks)

#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/rounds.h"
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

// CPU seconds of one run of a tool (the child alone, no shell), or a
// negative figure when it cannot be started or fails.
double tool_cpu_seconds(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_addopen(&io, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int r = posix_spawnp(&pid, argv[0], &io, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&io);
  if (r != 0) return -1;
  int status = 0;
  rusage u{};
  if (wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec +
         u.ru_stime.tv_usec / 1e6;
}

double ffmpeg_cpu_seconds(const std::filesystem::path& file) {
  double cpu = tool_cpu_seconds(
      {"ffmpeg", "-nostdin", "-threads", "1", "-i", file.string(), "-f", "null", "-"});
  if (cpu < 0) {
    std::fprintf(stderr, "ffmpeg failed on %s\n", file.c_str());
    std::exit(1);
  }
  return cpu;
}

// The process's CPU seconds while one engine plays the file to its end.
double engine_cpu_seconds(const std::filesystem::path& file, bool eq) {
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
    std::exit(1);
  }
  AudioCommand play;
  play.kind = AudioCommand::Kind::Play;
  (void)engine.send_status(std::move(play));
  while (!engine.board().read(0).ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return cpu_seconds(RUSAGE_SELF) - cpu0;
}

// Stops the deck, loads the file again and plays it: milliseconds from the
// load call to the first sound at the device. The engine is warm (the device
// open, the worker running), as in a player that has played before.
double load_to_first_sample_ms(AudioEngine& engine, TimedBackend& backend,
                               const std::filesystem::path& file) {
  AudioCommand stop;
  stop.kind = AudioCommand::Kind::Stop;
  stop.generation = engine.generations().next(0);
  (void)engine.send_status(std::move(stop));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  backend.first.store(0);
  auto t0 = Clock::now();
  if (!engine.load_track(0, file.string(), 0)) return 1e9;
  AudioCommand play;
  play.kind = AudioCommand::Kind::Play;
  (void)engine.send_status(std::move(play));
  while (backend.first.load() == 0 && Clock::now() - t0 < std::chrono::seconds(2))
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  if (backend.first.load() == 0) return 1e9;
  auto first = Clock::time_point(Clock::duration(backend.first.load()));
  return std::chrono::duration<double, std::milli>(first - t0).count();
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
  // The goals: MP3 as cheap as FFmpeg's own decode within 5 % (15 % with the
  // equaliser, whose three bands run on every sample), AAC and FLAC no
  // dearer than FFmpeg.
  struct Format {
    const char* name;
    const char* encode;
    bool eq;
    double goal;
  } formats[] = {{"mp3_320k.mp3", "-c:a libmp3lame -b:a 320k", false, 1.05},
                 {"aac_256k.m4a", "-c:a aac -b:a 256k", false, 1.00},
                 {"flac.flac", "-c:a flac", false, 1.00},
                 {"mp3_320k.mp3", nullptr, true, 1.15}};
  bool ok = true;
  for (auto& f : formats) {
    auto file = dir / f.name;
    if (f.encode &&
        !sh(fmt::format("ffmpeg -nostdin -y {} {} '{}'", src, f.encode, file.string()))) {
      std::fprintf(stderr, "could not make %s\n", f.name);
      return 1;
    }
    std::printf("\n%s, %.0f s of audio%s: CPU s per run\n", f.name, seconds,
                f.eq ? ", equaliser on (+3/-2/+4 dB, volume 0.8)" : "");
    zevo::bench::Rounds r({{"ffmpeg",
                            [&] {
                              return zevo::bench::Sample{{"cpu s", ffmpeg_cpu_seconds(file)}};
                            }},
                           {"engine", [&] {
                              return zevo::bench::Sample{{"cpu s", engine_cpu_seconds(file, f.eq)}};
                            }}});
    r.print();
    r.printRatio("engine", "ffmpeg", "cpu s");
    const double engine_ms = r.spread("engine", "cpu s").median / seconds * 1000;
    std::printf("engine: %.2f ms CPU per s of audio (median)\n", engine_ms);
    ok = zevo::bench::judge(fmt::format("{}{} engine <= {:.2f}x ffmpeg (median ratio)", f.name,
                                        f.eq ? " with the equaliser" : "", f.goal),
                            r.ratio("engine", "ffmpeg", "cpu s").median <= f.goal) &&
         ok;
  }

  std::printf("\nload to first sample, local 320k MP3 of %.0f s, warm engine\n", seconds);
  auto backend = std::make_shared<TimedBackend>();
  EngineOptions o;
  o.backend = backend;
  AudioEngine engine(o);
  (void)engine.load_track(0, (dir / "mp3_320k.mp3").string(), 0);
  zevo::bench::Rounds first(
      {{"load to first sample", [&] {
          return zevo::bench::Sample{
              {"ms", load_to_first_sample_ms(engine, *backend, dir / "mp3_320k.mp3")}};
        }}});
  first.print();
  ok = zevo::bench::judge("load to first sample < 30 ms (median)",
                          first.spread("load to first sample", "ms").median < 30) &&
       ok;
  std::filesystem::remove_all(dir);
  return ok ? 0 : 2;
}
