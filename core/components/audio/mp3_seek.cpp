/*
 * Parses MPEG audio frame headers and uses them to probe a file and to index it frame by frame. A
 * header is a weak pattern that random bytes can match, so both is_mp3_file and scan_mp3_frames
 * want support from what follows a frame or from where it ends. The scan walks one FileWindow from
 * the end of the leading tags, adding up samples and recording where each counted frame starts.
 * Frames that carry encoder data instead of sound are stepped over, though the first may supply
 * the count of samples to skip.
 */
#include "core/components/audio/mp3_seek.h"

#include <algorithm>
#include <cstring>

#include "core/components/audio/file_window.h"

namespace zevo::core::audio {

namespace {

// kbit/s by [table][index]; tables: MPEG-1 L1, L2, L3, MPEG-2/2.5 L1, L2+L3.
constexpr uint16_t kBitrates[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};

bool is_magic(std::span<const uint8_t> b, size_t at, const char* s) {
  return b.size() >= at + 4 && std::memcmp(b.data() + at, s, 4) == 0;
}

bool all_zero(std::span<const uint8_t> b, size_t at, size_t n) {
  for (size_t i = at; i < at + n; ++i)
    if (b[i] != 0) return false;
  return true;
}

bool is_tag_trailer(std::span<const uint8_t> b) {
  return b.size() >= 3 && b[0] == 'T' && b[1] == 'A' && b[2] == 'G';
}

}  // namespace

std::optional<MpegAudioHeader> parse_mpeg_audio_header(std::span<const uint8_t> b) {
  if (b.size() < 4) return std::nullopt;
  // The sync pattern is 11 set bits: all of the first byte and the top three of the second.
  if (b[0] != 0xFF || b[1] < 0xE0) return std::nullopt;
  unsigned version = (b[1] >> 3) & 3;
  // Version 1 is reserved. Rejecting it also keeps the zero row of kRates from becoming a divisor.
  if (version == 1) return std::nullopt;
  unsigned layer_bits = (b[1] >> 1) & 3;
  if (layer_bits == 0) return std::nullopt;
  // The bits count down: 3 is Layer I, 2 is Layer II and 1 is Layer III.
  int layer = 4 - static_cast<int>(layer_bits);
  unsigned br_index = b[2] >> 4;
  unsigned sr_index = (b[2] >> 2) & 3;
  // Index 0 means a free bitrate, from which no frame length can be computed; 15 is invalid, as is
  // sample rate index 3.
  if (br_index < 1 || br_index > 14 || sr_index == 3) return std::nullopt;
  uint32_t padding = (b[2] >> 1) & 1;
  static constexpr uint32_t kRates[3][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}};
  static constexpr uint32_t kRates1[3] = {44100, 48000, 32000};
  bool mpeg1 = version == 3;
  uint32_t rate = mpeg1 ? kRates1[sr_index] : kRates[version][sr_index];
  int table = mpeg1 ? layer - 1 : (layer == 1 ? 3 : 4);
  uint32_t bitrate = uint32_t{kBitrates[table][br_index]} * 1000;
  MpegAudioHeader h;
  h.layer = layer;
  h.mpeg1 = mpeg1;
  h.sample_rate = rate;
  if (layer == 1) {
    h.frame_length = (12 * bitrate / rate + padding) * 4;
    h.samples = 384;
  } else if (layer == 2 || mpeg1) {
    // The division rounds down. Bytes FF FB 90 00 mean MPEG-1 Layer III at 128 kbit/s and 44100
    // Hz, so 144 * 128000 / 44100 gives 417 bytes, or 418 with the padding bit.
    h.frame_length = 144 * bitrate / rate + padding;
    h.samples = 1152;
  } else {
    h.frame_length = 72 * bitrate / rate + padding;
    h.samples = 576;
  }
  if (h.frame_length < 24) return std::nullopt;
  h.mono = b[3] >= 0xC0;
  h.crc = (b[1] & 1) == 0;
  return h;
}

bool is_vbr_info_frame(std::span<const uint8_t> f, const MpegAudioHeader& h) {
  if (h.layer != 3) return false;
  // Size of the Layer III side information, which lies between the 4-byte header and the tag. In
  // an MPEG-1 stereo frame the tag is therefore at byte 36.
  size_t n = h.mpeg1 ? (h.mono ? 17 : 32) : (h.mono ? 9 : 17);
  // The side information must be all zero, so that an audio frame that happens to contain these
  // letters still counts as audio.
  if (f.size() >= n + 12 && (is_magic(f, 4 + n, "Xing") || is_magic(f, 4 + n, "Info")) &&
      all_zero(f, 4, n))
    return true;
  // With a checksum, its two bytes follow the header and push the tag back by two; they must be
  // zero as well.
  if (h.crc && f.size() >= n + 14 && (is_magic(f, 6 + n, "Xing") || is_magic(f, 6 + n, "Info")) &&
      all_zero(f, 4, n + 2))
    return true;
  return f.size() >= 62 && is_magic(f, 36, "VBRI") && all_zero(f, 4, 32);
}

uint32_t lame_leading_skip(std::span<const uint8_t> f, const MpegAudioHeader& h) {
  size_t n = h.mpeg1 ? (h.mono ? 17 : 32) : (h.mono ? 9 : 17);
  size_t x = 4 + n;
  if (!(is_magic(f, x, "Xing") || is_magic(f, x, "Info")) || f.size() < x + 8) return 0;
  uint32_t flags =
      uint32_t{f[x + 4]} << 24 | uint32_t{f[x + 5]} << 16 | uint32_t{f[x + 6]} << 8 | f[x + 7];
  // Each flag bit announces an optional field before the extension. In an MPEG-1 stereo frame with
  // all four set, it starts at 36 + 8 + 4 + 4 + 100 + 4 = 156.
  size_t lame = x + 8 + ((flags & 1) ? 4 : 0) + ((flags & 2) ? 4 : 0) + ((flags & 4) ? 100 : 0) +
                ((flags & 8) ? 4 : 0);
  // The LAME extension: 9 bytes of encoder name, then 12 bytes, then delay and padding.
  if (f.size() < lame + 24 ||
      !(is_magic(f, lame, "LAME") || is_magic(f, lame, "Lavc") || is_magic(f, lame, "Lavf")))
    return 0;
  // The delay is 12 bits: one byte and the upper half of the next. Bytes 0x24 and 0x00 give 576,
  // so the function returns 1105.
  uint32_t delay = (uint32_t{f[lame + 21]} << 4) | (f[lame + 22] >> 4);
  return delay + 529;
}

bool is_mp3_file(const std::string& path) {
  auto chunk = read_probe_chunk(path);
  if (!chunk) return false;
  std::span<const uint8_t> c(*chunk);
  if (is_other_container(c)) return false;
  size_t p = 0;
  if (c.size() >= 10) {
    // read_probe_chunk stops after 8 tags, so more may still open the chunk. The size check above
    // keeps this subtraction from wrapping.
    while (c.size() - p > 9) {
      auto len = id3v2_tag_length(c.subspan(p));
      if (!len) break;
      uint64_t next = std::min<uint64_t>(p + *len, c.size());
      if (next <= p) break;
      p = static_cast<size_t>(next);
    }
  }
  // Steps over up to 2048 zero bytes of padding before the first frame.
  for (int zeros = 0; zeros < 2048 && p < c.size() && c[p] == 0; ++zeros) ++p;
  auto h = parse_mpeg_audio_header(c.subspan(p));
  if (!h) return false;
  uint64_t b2 = p + uint64_t{h->frame_length};
  if (b2 > c.size()) return false;
  // A frame that ends exactly with the chunk has nothing after it to check and is accepted.
  if (b2 == c.size()) return true;
  auto rest = c.subspan(static_cast<size_t>(b2));
  if (rest.size() < 4) return false;
  if (parse_mpeg_audio_header(rest)) return true;
  if (rest.size() >= 10 && id3v2_tag_length(rest)) return true;
  return is_tag_trailer(rest) && rest.size() >= 128;
}

std::optional<ScanSummary> scan_mp3_frames(const std::string& path,
                                           std::vector<FrameIndexEntry>* index,
                                           const std::atomic<bool>* cancel) {
  auto win = FileWindow::open(path);
  if (!win) return std::nullopt;
  {
    auto head = win->get(0, 12);
    if (!head) return std::nullopt;
    if (is_other_container(head->first(std::min<size_t>(head->size(), 12)))) return std::nullopt;
  }
  const uint64_t p0 = skip_leading_id3v2_tags(*win);
  uint64_t r = p0, samples = 0, frames = 0;
  uint64_t sync_lost_at = p0;  // the end of the last frame or tag
  uint32_t rate = 0;
  uint32_t skip = 0;
  uint64_t audio_end = 0;
  bool in_sync = false;
  while (r < win->size()) {
    // A long file takes seconds to walk; a stop must not wait for its end.
    if (cancel && cancel->load(std::memory_order_relaxed)) return std::nullopt;
    // Read again on each pass, because a get that meets the end early lowers the size.
    const uint64_t size = win->size();
    auto got = win->get(r, 10);
    if (!got) return std::nullopt;
    std::span<const uint8_t> b = got->first(std::min<size_t>(got->size(), 10));
    if (auto len = id3v2_tag_length(b)) {
      uint64_t end = std::min(r + *len, size);
      if (end <= r) break;
      r = end;
      sync_lost_at = r;
      in_sync = false;
      continue;
    }
    uint64_t left = size - r;
    if (is_tag_trailer(b) && left >= 128) {
      // A trailer that fills the last 128 bytes ends the audio. One followed by a frame header, as
      // in joined files, is stepped over and the scan goes on.
      if (left == 128) break;
      if (left >= 132) {
        auto after = win->get(r + 128, 4);
        if (!after) return std::nullopt;
        if (after->size() >= 4 && parse_mpeg_audio_header(after->first(4))) {
          in_sync = false;
          r += 128;
          continue;
        }
      }
    }
    if (left < 4) break;
    auto h = parse_mpeg_audio_header(b);
    // The frame must lie wholly inside the file and keep the sample rate of the first counted
    // frame, which weeds out chance matches.
    bool candidate = h && r + h->frame_length <= size && (frames == 0 || h->sample_rate == rate);
    bool accepted = false;
    if (candidate) {
      uint64_t e = r + h->frame_length;
      // A header right where the last accepted frame ended needs no further proof, nor does a
      // frame that ends with the file. Elsewhere the bytes after the frame must start a frame or a
      // tag.
      if (in_sync || e == size) {
        accepted = true;
      } else if (size - e >= 4) {
        auto nb = win->get(e, 10);
        if (!nb) return std::nullopt;
        std::span<const uint8_t> n = nb->first(std::min<size_t>(nb->size(), 10));
        accepted = parse_mpeg_audio_header(n) || (n.size() >= 10 && id3v2_tag_length(n)) ||
                   (is_tag_trailer(n) && size - e >= 128);
      }
    }
    if (accepted) {
      bool info = false;
      if (h->layer == 3) {
        auto fb = win->get(r, 64);
        if (!fb) return std::nullopt;
        info = is_vbr_info_frame(fb->first(std::min<size_t>(fb->size(), 64)), *h);
        if (info && frames == 0) {
          auto lb = win->get(r, 256);
          if (!lb) return std::nullopt;
          skip = lame_leading_skip(
              lb->first(std::min<size_t>({lb->size(), size_t{256}, size_t{h->frame_length}})), *h);
        }
      }
      if (!info) {
        // The entry takes the count before this frame is added. Frames of 1152 samples get start
        // samples 0, 1152, 2304 and so on.
        if (index) index->push_back({r, samples});
        if (frames == 0) rate = h->sample_rate;
        samples += h->samples;
        ++frames;
      }
      // An info frame keeps the scan in step too, though it adds no samples and does not move
      // audio_end.
      in_sync = true;
      r += h->frame_length;
      sync_lost_at = r;
      if (!info) audio_end = r;
    } else {
      in_sync = false;
      ++r;
      // Gives up early on a file that is not MPEG audio. Once a frame has counted, the limit is
      // the distance from the last good position, and the result so far is kept.
      if (frames == 0 && r - p0 > 16384) return std::nullopt;
      if (frames > 0 && r - sync_lost_at > kMaxResyncGap) break;
    }
  }
  if (frames == 0 || samples == 0 || rate == 0) return std::nullopt;
  return ScanSummary{samples, rate, skip, audio_end};
}

}  // namespace zevo::core::audio
