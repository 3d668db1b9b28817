/*
 * Recognises ADTS frames by their fixed header bits and steps from one frame to the next by the
 * length each header gives. The probe wants a second header right where the first frame ends, or
 * the end of the chunk there. The scan walks the file through a window, passes over ID3v2 tags and
 * resynchronises byte by byte after damage.
 */
#include "core/components/audio/adts.h"

#include "core/components/audio/file_window.h"

namespace zevo::core::audio {

namespace {
constexpr uint32_t kRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                 22050, 16000, 12000, 11025, 8000,  7350};
}  // namespace

std::optional<AdtsHeader> parse_adts_header(std::span<const uint8_t> b) {
  if (b.size() < 7) return std::nullopt;
  // 0xF6 keeps the last sync bits and the two layer bits, which must be 0: an MP3 header's 0xFB
  // gives 0xF2 and fails.
  if (b[0] != 0xFF || (b[1] & 0xF6) != 0xF0) return std::nullopt;
  unsigned sf = (b[2] >> 2) & 0x0F;
  if (sf > 12) return std::nullopt;
  // The 13-bit length spans three bytes: low bits 0, then 46, then a top three bits of 3 give 46 *
  // 8 + 3 = 371.
  uint32_t len = (uint32_t{b[3] & 3u} << 11) | (uint32_t{b[4]} << 3) | (b[5] >> 5);
  if (len < 7) return std::nullopt;
  return AdtsHeader{len, kRates[sf], ((b[6] & 3u) + 1) * 1024};
}

bool is_adts_file(const std::string& path) {
  auto chunk = read_probe_chunk(path);
  if (!chunk) return false;
  std::span<const uint8_t> c(*chunk);
  size_t b = 0;
  while (c.size() - b >= 10) {
    auto len = id3v2_tag_length(c.subspan(b));
    if (!len || *len >= c.size() - b) {
      // A tag that fills the rest of the chunk leaves no bytes to test, so the answer becomes
      // false.
      if (len) b = c.size();
      break;
    }
    b += static_cast<size_t>(*len);
  }
  if (c.size() - b < 7) return false;
  auto h = parse_adts_header(c.subspan(b));
  if (!h) return false;
  uint64_t b2 = b + uint64_t{h->frame_length};
  if (b2 > c.size() || c.size() - b2 < 7) return b2 == c.size();
  return parse_adts_header(c.subspan(static_cast<size_t>(b2))).has_value();
}

std::optional<ScanSummary> scan_adts_frames(const std::string& path,
                                            std::vector<FrameIndexEntry>* index,
                                            const std::atomic<bool>* cancel) {
  auto win = FileWindow::open(path);
  if (!win) return std::nullopt;
  uint64_t size = win->size();
  const uint64_t start = skip_leading_id3v2_tags(*win);
  uint64_t i = start, samples = 0, frames = 0;
  uint64_t sync_lost_at = start;  // the end of the last frame or tag
  uint32_t rate = 0;
  uint64_t audio_end = 0;
  while (i + 7 <= size) {
    if (cancel && cancel->load(std::memory_order_relaxed)) return std::nullopt;
    auto b = win->get(i, 10);
    if (!b) return std::nullopt;
    if (b->size() < 7) break;
    std::span<const uint8_t> bytes = b->first(std::min<size_t>(b->size(), 10));
    if (auto h = parse_adts_header(bytes)) {
      uint64_t end = i + h->frame_length;
      if (end > size) break;
      if (frames == 0) rate = h->sample_rate;
      // The entry takes the sample count before this frame is added: 0, then 1024, and so on.
      if (index) index->push_back({i, samples});
      samples += h->samples;
      ++frames;
      i = end;
      sync_lost_at = i;
      audio_end = i;
    } else if (auto len = id3v2_tag_length(bytes)) {
      uint64_t end = std::min(i + *len, size);
      if (end <= i) break;
      i = end;
      sync_lost_at = i;
    } else {
      ++i;
      // Until a first frame is found the limit counts from `start`; later it counts from the last
      // frame or tag.
      if (frames == 0 && i - start > 4096) return std::nullopt;
      if (frames > 0 && i - sync_lost_at > kMaxResyncGap) break;
    }
  }
  if (frames == 0 || rate == 0) return std::nullopt;
  return ScanSummary{samples, rate, 0, audio_end};
}

}  // namespace zevo::core::audio
