/*
 * Turns AAC held in fragmented MP4 into a plain ADTS byte stream, in two stages linked only by an
 * AacConfig. read_fmp4_init must run first: it walks the init section's box tree down to the esds
 * descriptors and extracts the codec fields. fmp4_segment_to_adts then takes that config with each
 * media segment, finds the samples through the moof boxes and puts a header before each one. Both
 * use the same bounded box walker, which returns views into the caller's buffer instead of copies.
 */
#include "core/components/provider-soundcloud/fmp4_audio.h"

#include <optional>
#include <vector>

namespace zevo::core::soundcloud {

namespace {

// Bounds the sample loop even when a trun stores no bytes per sample, and keeps per * count small:
// at most 16 bytes times 2^20 entries, or 16 MiB.
constexpr size_t kMaxSamples = 1u << 20;

// Does no bounds check, so callers must have proved that four bytes exist at i. The cast through
// uint8_t keeps bytes of 0x80 and above from sign-extending over the higher ones.
uint32_t be32(std::string_view b, size_t i) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(b[i])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[i + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[i + 2])) << 8) |
         static_cast<uint8_t>(b[i + 3]);
}

// type and body are views, so a Box is usable only while the buffer it was parsed from lives.
struct Box {
  std::string_view type;
  size_t start = 0;  // of the header, within the parent's bytes
  std::string_view body;
};

// The boxes directly inside `b`; stops at the first malformed one.
std::vector<Box> boxes(std::string_view b) {
  std::vector<Box> out;
  size_t i = 0;
  while (i + 8 <= b.size() && out.size() < 10000) {
    uint64_t size = be32(b, i);
    size_t header = 8;
    // A size of 1 means a 64-bit size follows the type; 0 means the box runs to the end of its
    // parent.
    if (size == 1) {
      if (i + 16 > b.size()) break;
      size = (static_cast<uint64_t>(be32(b, i + 8)) << 32) | be32(b, i + 12);
      header = 16;
    } else if (size == 0) {
      size = b.size() - i;
    }
    // Comparing with the bytes left avoids computing i + size, which a huge 64-bit size could
    // overflow. Requiring size >= header also makes i advance on each round.
    if (size < header || size > b.size() - i) break;
    out.push_back(
        {b.substr(i + 4, 4), i, b.substr(i + header, static_cast<size_t>(size) - header)});
    i += static_cast<size_t>(size);
  }
  return out;
}

std::optional<Box> child(std::string_view b, std::string_view type) {
  for (const auto& box : boxes(b)) {
    if (box.type == type) return box;
  }
  return std::nullopt;
}

// An MPEG-4 descriptor at i: tag, body; i moves past it.
std::optional<std::pair<uint8_t, std::string_view>> descriptor(std::string_view b, size_t& i) {
  if (i >= b.size()) return std::nullopt;
  uint8_t tag = static_cast<uint8_t>(b[i++]);
  size_t len = 0;
  // The length holds 7 bits per byte, the high bit announcing another byte: 0x81 0x05 gives (1 <<
  // 7) | 5 = 133.
  for (int k = 0; k < 4; ++k) {
    if (i >= b.size()) return std::nullopt;
    uint8_t c = static_cast<uint8_t>(b[i++]);
    len = (len << 7) | (c & 0x7F);
    if (!(c & 0x80)) break;
  }
  if (len > b.size() - i) return std::nullopt;
  auto body = b.substr(i, len);
  i += len;
  return std::make_pair(tag, body);
}

// Descends through nested descriptors 0x03, 0x04 and 0x05 to the AudioSpecificConfig. Each tag
// must sit exactly where the fixed and optional fields before it end, so a wrong skip shows up as
// a missing descriptor.
std::expected<AacConfig, std::string> config_from_esds(std::string_view esds) {
  if (esds.size() < 4) return std::unexpected(std::string("short esds"));
  size_t i = 4;  // version and flags
  auto es = descriptor(esds, i);
  if (!es || es->first != 0x03 || es->second.size() < 3)
    return std::unexpected(std::string("no ES descriptor"));
  std::string_view e = es->second;
  uint8_t flags = static_cast<uint8_t>(e[2]);
  size_t j = 3;
  // Optional fields move the nested descriptor: two bytes, a length-prefixed string, then two
  // bytes. j may end up past the body; descriptor() rejects that.
  if (flags & 0x80) j += 2;
  if (flags & 0x40) {
    if (j >= e.size()) return std::unexpected(std::string("bad ES descriptor"));
    j += 1 + static_cast<uint8_t>(e[j]);
  }
  if (flags & 0x20) j += 2;
  auto dc = descriptor(e, j);
  if (!dc || dc->first != 0x04 || dc->second.size() < 13)
    return std::unexpected(std::string("no decoder config"));
  size_t k = 13;
  auto dsi = descriptor(dc->second, k);
  if (!dsi || dsi->first != 0x05 || dsi->second.size() < 2)
    return std::unexpected(std::string("no AudioSpecificConfig"));
  auto asc = dsi->second;
  uint8_t b0 = static_cast<uint8_t>(asc[0]), b1 = static_cast<uint8_t>(asc[1]);
  AacConfig c;
  // Fields are packed as 5, 4 and 4 bits across two bytes: 0x12 0x10 gives object type 2,
  // frequency index 4 and 2 channels.
  c.object_type = b0 >> 3;
  c.frequency_index = static_cast<uint8_t>(((b0 & 7) << 1) | (b1 >> 7));
  c.channels = (b1 >> 3) & 0x0F;
  if (c.object_type < 1 || c.object_type > 4)
    return std::unexpected(std::string("AAC object type ADTS cannot carry"));
  if (c.frequency_index > 12) return std::unexpected(std::string("explicit sampling rate"));
  if (c.channels < 1 || c.channels > 7)
    return std::unexpected(std::string("channel layout ADTS cannot carry"));
  return c;
}

}  // namespace

// The frame length field has 13 bits and includes the 7 header bytes, so payload may be at most
// 8184; the masks would silently cut a larger one. A payload of 500 gives len 507, split into 0,
// 63 and 3 over h[3], h[4] and h[5].
std::string adts_header(const AacConfig& c, size_t payload) {
  size_t len = payload + 7;
  std::string h(7, '\0');
  h[0] = static_cast<char>(0xFF);
  h[1] = static_cast<char>(0xF1);
  h[2] = static_cast<char>(((c.object_type - 1) << 6) | (c.frequency_index << 2) |
                           ((c.channels >> 2) & 1));
  h[3] = static_cast<char>(((c.channels & 3) << 6) | ((len >> 11) & 3));
  h[4] = static_cast<char>((len >> 3) & 0xFF);
  h[5] = static_cast<char>(((len & 7) << 5) | 0x1F);
  h[6] = static_cast<char>(0xFC);
  return h;
}

std::expected<AacConfig, std::string> read_fmp4_init(std::string_view init) {
  auto moov = child(init, "moov");
  if (!moov) return std::unexpected(std::string("init section has no moov"));
  // Tracks without a complete path to stsd, or without an mp4a entry, are passed over, so a video
  // track may come first.
  for (const auto& trak : boxes(moov->body)) {
    if (trak.type != "trak") continue;
    auto mdia = child(trak.body, "mdia");
    auto minf = mdia ? child(mdia->body, "minf") : std::nullopt;
    auto stbl = minf ? child(minf->body, "stbl") : std::nullopt;
    auto stsd = stbl ? child(stbl->body, "stsd") : std::nullopt;
    if (!stsd || stsd->body.size() < 8) continue;
    // The first 8 bytes are version, flags and entry count; the count is not used, as the walker
    // stops at the end of the body.
    for (const auto& entry : boxes(stsd->body.substr(8))) {
      if (entry.type != "mp4a" || entry.body.size() < 28) continue;
      auto esds = child(entry.body.substr(28), "esds");
      if (!esds) return std::unexpected(std::string("mp4a without esds"));
      return config_from_esds(esds->body);
    }
  }
  return std::unexpected(std::string("init section has no AAC track"));
}

std::expected<std::string, std::string> fmp4_segment_to_adts(std::string_view seg,
                                                             const AacConfig& config) {
  std::string out;
  auto top = boxes(seg);
  for (size_t n = 0; n < top.size(); ++n) {
    if (top[n].type != "moof") continue;
    const Box& moof = top[n];
    // The mdat that follows this moof: where samples go without a data offset.
    std::optional<size_t> mdat_payload;
    for (size_t m = n + 1; m < top.size() && top[m].type != "moof"; ++m) {
      if (top[m].type == "mdat") {
        // Box views point into seg itself, so this pointer difference is the payload's offset in
        // the segment.
        mdat_payload = static_cast<size_t>(top[m].body.data() - seg.data());
        break;
      }
    }
    for (const auto& traf : boxes(moof.body)) {
      if (traf.type != "traf") continue;
      auto tfhd = child(traf.body, "tfhd");
      if (!tfhd || tfhd->body.size() < 8) return std::unexpected(std::string("traf without tfhd"));
      uint32_t tf_flags = be32(tfhd->body, 0) & 0xFFFFFF;
      size_t p = 8;
      // Without an explicit base in tfhd, data offsets count from the first byte of the moof.
      uint64_t base = moof.start;
      if (tf_flags & 0x1) {
        if (p + 8 > tfhd->body.size()) return std::unexpected(std::string("short tfhd"));
        base = (static_cast<uint64_t>(be32(tfhd->body, p)) << 32) | be32(tfhd->body, p + 4);
        p += 8;
      }
      if (tf_flags & 0x2) p += 4;
      if (tf_flags & 0x8) p += 4;
      std::optional<uint32_t> default_size;
      if (tf_flags & 0x10) {
        if (p + 4 > tfhd->body.size()) return std::unexpected(std::string("short tfhd"));
        default_size = be32(tfhd->body, p);
      }
      for (const auto& trun : boxes(traf.body)) {
        if (trun.type != "trun") continue;
        auto t = trun.body;
        if (t.size() < 8) return std::unexpected(std::string("short trun"));
        uint32_t flags = be32(t, 0) & 0xFFFFFF;
        uint32_t count = be32(t, 4);
        if (count > kMaxSamples) return std::unexpected(std::string("too many samples"));
        size_t q = 8;
        std::optional<uint64_t> pos;
        if (flags & 0x1) {
          if (q + 4 > t.size()) return std::unexpected(std::string("short trun"));
          // The offset is signed. A negative one wraps in unsigned arithmetic and so subtracts:
          // base 1000 with -200 gives 800. A result before the segment becomes huge and fails the
          // range check below.
          pos = base + static_cast<int32_t>(be32(t, q));
          q += 4;
        }
        if (flags & 0x4) q += 4;
        if (!pos) {
          if (!mdat_payload) return std::unexpected(std::string("no sample data"));
          pos = *mdat_payload;
        }
        size_t per = ((flags & 0x100) ? 4 : 0) + ((flags & 0x200) ? 4 : 0) +
                     ((flags & 0x400) ? 4 : 0) + ((flags & 0x800) ? 4 : 0);
        if (q + per * count > t.size()) return std::unexpected(std::string("short trun"));
        for (uint32_t s = 0; s < count; ++s) {
          // Duration precedes size within an entry. With flags 0x301, q is 12 and per is 8, so
          // sample 2 has its size at 12 + 16 + 4 = 32.
          size_t r = q + per * s + ((flags & 0x100) ? 4 : 0);
          uint32_t size = (flags & 0x200) ? be32(t, r) : default_size.value_or(0);
          if (size == 0 || size > (1u << 13) - 8)
            return std::unexpected(std::string("bad sample size"));
          // The position is tested first so that the subtraction cannot underflow.
          if (*pos > seg.size() || size > seg.size() - *pos)
            return std::unexpected(std::string("sample past the segment"));
          out += adts_header(config, size);
          out.append(seg.substr(static_cast<size_t>(*pos), size));
          *pos += size;
        }
      }
    }
  }
  if (out.empty()) return std::unexpected(std::string("no AAC samples in the segment"));
  return out;
}

}  // namespace zevo::core::soundcloud
