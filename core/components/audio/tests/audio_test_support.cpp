/*
 * Builds the signals the audio tests compare: synthesised samples, files encoded by the ffmpeg
 * tool and the raw PCM that ALSA's file plugin writes. External tools run through the shell; a
 * failed encode or decode throws, so a test stops at its fixture instead of measuring a missing
 * file. Everything read back is interleaved S16, and frame positions become sample indices by
 * multiplying by the channel count. The measuring functions work on those vectors alone, while
 * AlsaCapture changes the environment of the whole process.
 */
#include "core/components/audio/tests/audio_test_support.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <thread>

namespace zevo::test::audio {

namespace {
std::string quote(const std::filesystem::path& p) {
  return "'" + p.string() + "'";
}
}  // namespace

bool run_quiet(const std::string& cmd) {
  // Zero from std::system means the shell ran and the command exited with 0. Standard input is
  // /dev/null so that a tool cannot wait on the terminal.
  return std::system((cmd + " >/dev/null 2>&1 </dev/null").c_str()) == 0;
}

std::filesystem::path make_chirp(const std::filesystem::path& dir, const std::string& name,
                                 double seconds, const std::string& encode) {
  auto out = dir / name;
  // The sine's phase is 220t + 25t² cycles, so the left pitch is its derivative, 220 + 50t Hz: 220
  // Hz at the start, 320 Hz after 2 s. The right channel rises from 330 Hz by 40 Hz a second.
  std::string cmd = fmt::format(
      "ffmpeg -nostdin -y -f lavfi -i "
      "\"aevalsrc=0.5*sin(2*PI*(220*t+25*t*t))|0.5*sin(2*PI*(330*t+20*t*t)):s=44100:d={}\" {} {}",
      seconds, encode, quote(out));
  if (!run_quiet(cmd)) throw std::runtime_error("ffmpeg could not make " + name);
  return out;
}

std::vector<int16_t> sine_s16(double hz, double dbfs, double seconds, int channels) {
  size_t frames = static_cast<size_t>(seconds * 44100);
  std::vector<int16_t> out(frames * channels);
  // Decibels to linear amplitude: −20 dBFS gives 0.1 × 32767, about 3277. Levels above 0 dBFS
  // would not fit in int16_t.
  double amp = std::pow(10.0, dbfs / 20.0) * 32767.0;
  for (size_t i = 0; i < frames; ++i) {
    auto v = static_cast<int16_t>(std::lround(amp * std::sin(2 * M_PI * hz * i / 44100.0)));
    for (int c = 0; c < channels; ++c) out[i * channels + c] = v;
  }
  return out;
}

std::vector<int16_t> read_s16(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Integer division drops an odd last byte, such as half a sample at the end of a capture still
  // being written.
  std::vector<int16_t> out(bytes.size() / 2);
  // An empty (or not yet written) file gives no bytes, and memcpy takes no null pointers.
  if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 2);
  return out;
}

std::vector<int16_t> decode_reference(const std::filesystem::path& file) {
  auto raw = file.string() + ".ref.raw";
  std::string cmd =
      fmt::format("ffmpeg -nostdin -y -i {} -f s16le -ac 2 -ar 44100 {}", quote(file), quote(raw));
  if (!run_quiet(cmd)) throw std::runtime_error("ffmpeg could not decode " + file.string());
  return read_s16(raw);
}

long probe_packet_count(const std::filesystem::path& file) {
  std::string cmd = fmt::format(
      "ffprobe -v error -select_streams a:0 -count_packets -show_entries stream=nb_read_packets "
      "-of csv=p=0 {}",
      quote(file));
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  long n = -1;
  if (std::fscanf(p, "%ld", &n) != 1) n = -1;
  pclose(p);
  return n;
}

// Tries each offset by brute force and returns -1 when the range is empty. The caller must make
// sure that `got` holds at + len frames, as only the `ref` side is bounded here.
long best_offset(const std::vector<int16_t>& got, size_t at, size_t len,
                 const std::vector<int16_t>& ref, long lo, long hi) {
  long best = -1;
  double best_err = std::numeric_limits<double>::max();
  lo = std::max(lo, 0L);
  // The sizes are made signed before subtracting, so a `ref` shorter than `len` gives a negative
  // limit and no iterations instead of a huge unsigned one.
  hi = std::min<long>(hi, static_cast<long>(ref.size() / 2) - static_cast<long>(len));
  for (long o = lo; o < hi; ++o) {
    double err = 0;
    // Summing stops once this offset is already no better than the best, which keeps long searches
    // affordable. On a tie the earlier offset stays.
    for (size_t i = 0; i < len * 2 && err < best_err; i += 2) {
      double d0 = got[(at * 2) + i] - ref[o * 2 + i];
      double d1 = got[(at * 2) + i + 1] - ref[o * 2 + i + 1];
      err += d0 * d0 + d1 * d1;
    }
    if (err < best_err) {
      best_err = err;
      best = o;
    }
  }
  return best;
}

double rms(const std::vector<int16_t>& s, size_t from, size_t len, int ch, int channels) {
  double sum = 0;
  size_t n = 0;
  for (size_t f = from; f < from + len && (f * channels + ch) < s.size(); ++f, ++n) {
    double v = s[f * channels + ch];
    sum += v * v;
  }
  // The divisor is the number of frames really present, so a range that runs past the end is
  // averaged over what exists.
  return n ? std::sqrt(sum / n) : 0;
}

long first_sound(const std::vector<int16_t>& s, int level) {
  for (size_t i = 0; i < s.size(); ++i)
    if (std::abs(s[i]) > level) return static_cast<long>(i / 2);
  return -1;
}

AlsaCapture::AlsaCapture(const std::filesystem::path& dir) : dir_(dir) {
  auto conf = dir / "asound.conf";
  std::ofstream out(conf);
  out << fmt::format(
      "pcm.!default {{ type plug slave.pcm \"zevo_capture\" }}\n"
      "pcm.zevo_sink {{ type null }}\n"
      "pcm.zevo_capture {{ type file slave.pcm \"zevo_sink\" file \"{}\" format \"raw\" "
      "hint {{ show on description \"capture\" }} }}\n"
      "pcm.zevo_second {{ type file slave.pcm \"zevo_sink\" file \"{}\" format \"raw\" "
      "hint {{ show on description \"second\" }} }}\n",
      capture().string(), second().string());
  // Closed here so that the text is on disk before ALSA is pointed at it.
  out.close();
  ::setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);
}

bool wait_until(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One last check after the deadline, so a condition met during the final sleep still counts and
  // a zero limit tests once.
  return pred();
}

}  // namespace zevo::test::audio
