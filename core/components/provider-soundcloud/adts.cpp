/*
 * Turns one media segment into a plain run of ADTS or MP3 bytes. segment_to_stream chooses the
 * route: transport streams go to demux_ts, fragmented MP4 is refused, and the rest is treated as
 * packed audio behind optional ID3 tags. Both accepted routes use whole_adts_frames to trim ADTS
 * data to complete frames, while MP3 data is not trimmed at its end. No state is kept between
 * segments.
 */
#include "core/components/provider-soundcloud/adts.h"

#include <map>
#include <optional>

namespace zevo::core::soundcloud {

namespace {

constexpr size_t kTsPacket = 188;

// The cast keeps bytes from 0x80 up from turning negative in shifts and comparisons. There is no
// bounds check, so callers test the size first.
uint8_t at(std::string_view b, size_t i) {
  return static_cast<uint8_t>(b[i]);
}

// An ADTS header at i: sync, layer 0, a sane length and sampling index.
std::optional<size_t> adts_frame_length(std::string_view b, size_t i) {
  if (i + 7 > b.size()) return std::nullopt;
  if (at(b, i) != 0xFF || (at(b, i + 1) & 0xF6) != 0xF0) return std::nullopt;
  if (((at(b, i + 2) >> 2) & 0x0F) > 12) return std::nullopt;
  // The length is 13 bits spread over three bytes and includes the header. Bytes 0x80, 0x2E, 0x7F
  // give 0, 46 * 8 = 368 and 3, so 371.
  size_t len = ((at(b, i + 3) & 0x03u) << 11) | (static_cast<size_t>(at(b, i + 4)) << 3) |
               (at(b, i + 5) >> 5);
  // A clear protection bit means a two-byte checksum follows the 7-byte header. Refusing shorter
  // lengths also keeps whole_adts_frames moving forward, as a length of 0 would loop forever.
  size_t header = (at(b, i + 1) & 0x01) ? 7 : 9;
  if (len < header) return std::nullopt;
  return len;
}

// Layer 0 is refused, and ADTS headers have exactly that, so no position can pass both this test
// and adts_frame_length.
bool looks_like_mp3(std::string_view b, size_t i) {
  if (i + 4 > b.size()) return false;
  if (at(b, i) != 0xFF || (at(b, i + 1) & 0xE0) != 0xE0) return false;
  int version = (at(b, i + 1) >> 3) & 3, layer = (at(b, i + 1) >> 1) & 3;
  int bitrate = at(b, i + 2) >> 4, rate = (at(b, i + 2) >> 2) & 3;
  return version != 1 && layer != 0 && bitrate != 0 && bitrate != 15 && rate != 3;
}

// Checks the sync byte of up to four packets, because a single 0x47 is just the letter G and could
// start other data.
bool is_ts(std::string_view b) {
  if (b.size() < kTsPacket || at(b, 0) != 0x47) return false;
  size_t checks = std::min<size_t>(b.size() / kTsPacket, 4);
  for (size_t k = 0; k < checks; ++k) {
    if (at(b, k * kTsPacket) != 0x47) return false;
  }
  return true;
}

// An MP4 box starts with a four-byte size, so its type is at offset 4.
bool is_fmp4(std::string_view b) {
  if (b.size() < 8) return false;
  auto type = b.substr(4, 4);
  return type == "ftyp" || type == "styp" || type == "moof" || type == "sidx" || type == "moov";
}

struct TsStreams {
  std::optional<uint16_t> pmt_pid;
  std::optional<uint16_t> audio_pid;
  SegmentAudio audio = SegmentAudio::Adts;
};

// The payload of one TS packet (after the adaptation field), or empty.
std::string_view ts_payload(std::string_view pkt) {
  uint8_t afc = (at(pkt, 3) >> 4) & 3;
  size_t off = 4;
  if (afc == 0 || afc == 2) return {};
  // The adaptation length does not count its own byte. A length of 7 puts the payload at 4 + 1 + 7
  // = 12; a length of 183 gives 188, which leaves no payload.
  if (afc == 3) off += 1 + at(pkt, 4);
  if (off >= kTsPacket) return {};
  return pkt.substr(off);
}

// Reads a table only when its section starts and ends within this one packet; otherwise it leaves
// s unchanged. The program table is recognised only after the PID 0 table has named its PID.
void read_psi(std::string_view payload, bool unit_start, uint16_t pid, TsStreams& s) {
  if (!unit_start || payload.empty()) return;
  size_t p = 1 + at(payload, 0);  // pointer field
  if (p + 8 > payload.size()) return;
  auto sec = payload.substr(p);
  size_t len = ((at(sec, 1) & 0x0Fu) << 8) | at(sec, 2);
  if (3 + len > sec.size() || len < 9) return;
  // For a table with one program, len is 13 and end is 12, so the loop below reads the single
  // entry at 8 to 11.
  size_t end = 3 + len - 4;  // CRC left out
  if (pid == 0 && at(sec, 0) == 0x00) {
    for (size_t i = 8; i + 4 <= end; i += 4) {
      uint16_t program = static_cast<uint16_t>((at(sec, i) << 8) | at(sec, i + 1));
      // Program 0 points to network information, not to a program map, so it is passed over.
      if (program != 0) {
        s.pmt_pid = static_cast<uint16_t>(((at(sec, i + 2) & 0x1F) << 8) | at(sec, i + 3));
        return;
      }
    }
  } else if (s.pmt_pid && pid == *s.pmt_pid && at(sec, 0) == 0x02 && end >= 12) {
    size_t info = ((at(sec, 10) & 0x0Fu) << 8) | at(sec, 11);
    for (size_t i = 12 + info; i + 5 <= end;) {
      uint8_t type = at(sec, i);
      uint16_t es = static_cast<uint16_t>(((at(sec, i + 1) & 0x1F) << 8) | at(sec, i + 2));
      size_t es_info = ((at(sec, i + 3) & 0x0Fu) << 8) | at(sec, i + 4);
      // The first audio stream listed wins; later ones, such as other languages, are ignored.
      if (!s.audio_pid && (type == 0x0F || type == 0x03 || type == 0x04)) {
        s.audio_pid = es;
        s.audio = type == 0x0F ? SegmentAudio::Adts : SegmentAudio::Mp3;
      }
      i += 5 + es_info;
    }
  }
}

std::expected<SegmentOutput, std::string> demux_ts(std::string_view b) {
  TsStreams s;
  std::string es;
  // The first pass finds the audio PID and the second collects its payloads, so audio packets
  // placed ahead of the tables are not lost.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t off = 0; off + kTsPacket <= b.size(); off += kTsPacket) {
      auto pkt = b.substr(off, kTsPacket);
      if (at(pkt, 0) != 0x47) continue;
      uint16_t pid = static_cast<uint16_t>(((at(pkt, 1) & 0x1F) << 8) | at(pkt, 2));
      bool unit_start = at(pkt, 1) & 0x40;
      auto payload = ts_payload(pkt);
      if (pass == 0) {
        if (pid == 0 || (s.pmt_pid && pid == *s.pmt_pid)) read_psi(payload, unit_start, pid, s);
        continue;
      }
      if (!s.audio_pid || pid != *s.audio_pid || payload.empty()) continue;
      if (unit_start) {
        // PES header: start code, stream id, length, flags, header length.
        if (payload.size() < 9 || at(payload, 0) != 0 || at(payload, 1) != 0 || at(payload, 2) != 1)
          continue;
        // Byte 8 counts the optional header bytes after the fixed nine: a value of 5 means 14
        // bytes to skip.
        size_t skip = 9 + at(payload, 8);
        if (skip > payload.size()) continue;
        payload.remove_prefix(skip);
      }
      es.append(payload);
    }
    if (pass == 0 && !s.audio_pid)
      return std::unexpected(std::string("no audio stream in the transport stream"));
  }
  SegmentOutput out;
  out.audio = s.audio;
  out.bytes = s.audio == SegmentAudio::Adts ? whole_adts_frames(es) : std::move(es);
  if (out.bytes.empty()) return std::unexpected(std::string("no ADTS or MP3 frames"));
  return out;
}

}  // namespace

// Returns 0 when no tag leads the data. The size holds 7 bits per byte, so a set high bit rules it
// out. Size bytes 0, 0, 2, 1 give 257, and the total is 267, or 277 with a footer. A tag longer
// than the data is cut to its end, so callers can remove the result directly.
size_t id3_tag_length(std::string_view b) {
  if (b.size() < 10 || b.substr(0, 3) != "ID3") return 0;
  for (int i = 6; i < 10; ++i) {
    if (at(b, i) & 0x80) return 0;
  }
  size_t size = (static_cast<size_t>(at(b, 6)) << 21) | (static_cast<size_t>(at(b, 7)) << 14) |
                (static_cast<size_t>(at(b, 8)) << 7) | at(b, 9);
  size_t total = 10 + size + ((at(b, 5) & 0x10) ? 10 : 0);
  return total <= b.size() ? total : b.size();
}

namespace {

// The first ADTS header within the first kMaxSkip bytes that is followed by
// another header (or ends the data exactly).
constexpr size_t kMaxSkip = 4096;

// Asking for a second header where the first frame ends keeps a chance sync pattern from being
// taken as the start.
std::optional<size_t> first_adts(std::string_view b) {
  for (size_t i = 0; i + 7 <= b.size() && i < kMaxSkip; ++i) {
    auto len = adts_frame_length(b, i);
    if (!len) continue;
    if (i + *len == b.size() || adts_frame_length(b, i + *len)) return i;
  }
  return std::nullopt;
}

std::optional<size_t> first_mp3(std::string_view b) {
  for (size_t i = 0; i + 4 <= b.size() && i < kMaxSkip; ++i) {
    if (looks_like_mp3(b, i)) return i;
  }
  return std::nullopt;
}

}  // namespace

// Drops bytes before the first frame and stops at the first broken or incomplete one. Two frames
// of 371 bytes followed by 100 bytes of a third give 742 bytes.
std::string whole_adts_frames(std::string_view b) {
  auto start = first_adts(b);
  if (!start) return {};
  size_t i = *start;
  while (i + 7 <= b.size()) {
    auto len = adts_frame_length(b, i);
    if (!len || i + *len > b.size()) break;
    i += *len;
  }
  return std::string(b.substr(*start, i - *start));
}

std::expected<SegmentOutput, std::string> segment_to_stream(std::string_view segment) {
  if (is_ts(segment)) return demux_ts(segment);
  if (is_fmp4(segment)) return std::unexpected(std::string("fragmented MP4 segment"));
  // Packed audio: several ID3 tags may lead (HLS timestamps). Whichever
  // frame kind starts first decides, so MP3 data that happens to hold an
  // ADTS-like pattern further on is still read as MP3.
  std::string_view rest = segment;
  while (size_t tag = id3_tag_length(rest)) rest.remove_prefix(tag);
  auto adts = first_adts(rest);
  auto mp3 = first_mp3(rest);
  SegmentOutput out;
  if (adts && (!mp3 || *adts <= *mp3)) {
    // Cannot come back empty: first_adts accepted a start only where the whole first frame fits in
    // the data.
    out.bytes = whole_adts_frames(rest);
    return out;
  }
  if (mp3) {
    out.audio = SegmentAudio::Mp3;
    out.bytes.assign(rest.substr(*mp3));
    return out;
  }
  return std::unexpected(std::string("no ADTS or MP3 frames"));
}

}  // namespace zevo::core::soundcloud
