#pragma once
// Shared helpers of the audio tests: fixtures made with the ffmpeg tool at
// test time, reference decodes, an ALSA configuration whose default PCM
// writes what was played to a file, and signal measurements.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zevo::test::audio {

// Runs a shell command line quietly; true when it exits with 0.
bool run_quiet(const std::string& cmd);

// A 44.1 kHz stereo test signal: a rising tone on each channel (left and
// right differ), 0.5 of full scale, so any stretch of it tells where it is.
// `encode` are the ffmpeg output options ("-c:a flac"); the file name's
// extension picks the container.
std::filesystem::path make_chirp(const std::filesystem::path& dir, const std::string& name,
                                 double seconds, const std::string& encode);
// A sine of `hz` at `dbfs`, 44.1 kHz, as interleaved S16 (no file).
std::vector<int16_t> sine_s16(double hz, double dbfs, double seconds, int channels);

// The file decoded by the ffmpeg tool to interleaved S16 at 44.1 kHz stereo.
std::vector<int16_t> decode_reference(const std::filesystem::path& file);
// ffprobe's count of audio packets of the first audio stream.
long probe_packet_count(const std::filesystem::path& file);

// Reads a raw S16 capture.
std::vector<int16_t> read_s16(const std::filesystem::path& file);

// The frame offset in `ref` at which `len` frames of `got` starting at frame
// `at` fit best (least squares), searched within [lo, hi).
long best_offset(const std::vector<int16_t>& got, size_t at, size_t len,
                 const std::vector<int16_t>& ref, long lo, long hi);
// Root mean square of frames [from, from+len) of channel `ch` (stereo data).
double rms(const std::vector<int16_t>& s, size_t from, size_t len, int ch = 0, int channels = 2);
// The first frame whose absolute value exceeds `level`, or -1.
long first_sound(const std::vector<int16_t>& s, int level = 64);

// An ALSA configuration for this process: its default PCM and "zevo_capture"
// write raw S16 to capture(), "zevo_second" to second(); "zevo_sink" is a
// null PCM. Points ALSA_CONFIG_PATH at it.
class AlsaCapture {
 public:
  explicit AlsaCapture(const std::filesystem::path& dir);
  std::filesystem::path capture() const { return dir_ / "capture.raw"; }
  std::filesystem::path second() const { return dir_ / "second.raw"; }

 private:
  std::filesystem::path dir_;
};

// Polls `pred` every 10 ms until it holds or `limit` passes.
bool wait_until(const std::function<bool()>& pred, std::chrono::milliseconds limit);

}  // namespace zevo::test::audio
