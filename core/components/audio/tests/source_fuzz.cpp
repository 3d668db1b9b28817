// Fuzz target over the source builders: the content probes, both frame
// scans, the duration estimate (tag reader included), the FFmpeg source
// opened from the start and at an offset, seeking, and the processing
// stage. Any input must give an error or samples, never a fault.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/components/audio/adts.h"
#include "core/components/audio/mp3_seek.h"
#include "core/components/audio/mp4_source.h"
#include "core/components/audio/processing_source.h"
#include "core/src/win_audio_imp/load_track.h"

namespace {

using namespace zevo::core::audio;

// Never destroyed: the exit handler that removes the folder runs after
// ordinary statics are gone.
const std::string& scratch_dir() {
  static const std::string* dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    auto* t = new std::string(std::string(tmp && *tmp ? tmp : "/tmp") + "/zevo-source-fuzz-XXXXXX");
    if (!::mkdtemp(t->data())) std::abort();
    std::atexit([] {
      std::string cmd = "rm -rf '" + scratch_dir() + "'";
      if (std::system(cmd.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", scratch_dir().c_str());
    });
    return t;
  }();
  return *dir;
}

void drain(Source& s, size_t limit) {
  int16_t buf[4096];
  size_t total = 0;
  while (total < limit) {
    size_t n = s.read(buf, sizeof buf / sizeof buf[0]);
    if (n == 0) break;
    total += n;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The extension is a probe hint only; take it from the first byte.
  static const char* kExt[] = {"mp3", "aac", "m4a", "flac", "ogg", "wav", "webm", "bin"};
  const std::string path = scratch_dir() + "/input." + kExt[size ? data[0] % 8 : 0];
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);

  (void)is_mp4_file(path);
  // The duration estimate: the scans, the tag reader, the container.
  (void)duration_estimate(path);
  bool adts = is_adts_file(path);
  bool mp3 = is_mp3_file(path);
  std::vector<FrameIndexEntry> index;
  auto scan = adts ? scan_adts_frames(path, &index) : scan_mp3_frames(path, &index);
  if (scan && !index.empty()) {
    if (auto s = open_mp3_at_offset(path, index[index.size() / 2].offset)) drain(**s, 20000);
  }
  (void)mp3;
  if (auto s = Mp4Source::open(path)) {
    auto src = std::move(*s);
    auto* raw = src.get();
    ProcessingSource ps(std::move(src), std::make_shared<EqGains>(),
                        std::make_shared<std::atomic<float>>(2.0f));
    float out[2048];
    for (int i = 0; i < 40 && ps.read(out, 2048) > 0; ++i) {
    }
    (void)raw->try_seek(0.05);
    drain(*raw, 20000);
    (void)raw->try_seek(30.0);
    drain(*raw, 20000);
  }
  return 0;
}
