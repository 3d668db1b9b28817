/*
 * Decodes one audio stream of a container into interleaved 16-bit samples, on demand. read drains
 * buf_ and, when it is empty, decode_next alternates between receive, which asks the decoder for a
 * frame, and feed_decoder, which gives it the next packet; take_frame converts the frame into
 * buf_. input_done_ records that the decoder is being drained and finished_ that nothing more will
 * come, until seek_to clears both. buf_pos_, buf_len_ and the result of read count single values,
 * not sample frames, so stereo counts two per frame.
 */
#include "core/components/audio/mp4_source.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "core/components/audio/ffmpeg_library.h"
#include "core/components/audio/offset_file.h"

namespace zevo::core::audio {

namespace {

void quiet_ffmpeg() {
  static std::once_flag once;
  // FFmpeg's log level is process-wide, so setting it once is enough; call_once also covers
  // sources opened on several threads.
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

AVFormatContext* fmt_of(const std::optional<MediaContainer>& c) {
  return c->get();
}

}  // namespace

std::optional<std::string> extension_hint(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  if (name == "..") return std::nullopt;
  auto dot = name.rfind('.');
  // A leading dot marks a hidden file, not an extension, so ".mp3" gives no hint while "song.mp3"
  // gives "mp3".
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

Mp4Source::~Mp4Source() {
  // The codec and converter go before the container that feeds them.
  swr_.reset();
  codec_.reset();
  container_.reset();
}

Result<std::unique_ptr<Mp4Source>> Mp4Source::open(const std::string& path) {
  auto file = OffsetFile::open(path, 0);
  if (!file) return fail(std::move(file.error()));
  return from_reader(std::make_unique<OffsetFile>(std::move(*file)), extension_hint(path), true);
}

Result<std::unique_ptr<Mp4Source>> open_mp3_at_offset(const std::string& path, uint64_t offset,
                                                      uint64_t end) {
  auto file = OffsetFile::open(path, offset);
  if (!file) return fail(std::move(file.error()));
  // An end of 0 means that no limit is set.
  if (end > 0) file->limit_to(end);
  return Mp4Source::from_reader(std::make_unique<OffsetFile>(std::move(*file)), "mp3", false);
}

Result<std::unique_ptr<Mp4Source>> Mp4Source::from_reader(std::unique_ptr<ByteReader> reader,
                                                          std::optional<std::string> hint,
                                                          bool want_duration) {
  quiet_ffmpeg();
  auto c = MediaContainer::open(std::move(reader), std::move(hint));
  // Short of a missing FFmpeg, the container fails on content it cannot parse.
  if (!c) return ffmpeg_load_error() ? fail(std::move(c.error())) : fail(kDecoderFault);
  std::unique_ptr<Mp4Source> s(new Mp4Source());
  s->container_.emplace(std::move(*c));
  AVFormatContext* fmt = fmt_of(s->container_);
  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    const AVCodecParameters* par = fmt->streams[i]->codecpar;
    // Takes the first audio stream whose codec FFmpeg could identify.
    if (par->codec_type == AVMEDIA_TYPE_AUDIO && par->codec_id != AV_CODEC_ID_NONE) {
      s->stream_ = static_cast<int>(i);
      break;
    }
  }
  if (s->stream_ < 0) return fail(kNoAudioTrack);
  AVStream* st = fmt->streams[s->stream_];
  // Lets the demuxer drop packets of other streams, such as cover art or video, instead of
  // returning them.
  for (unsigned i = 0; i < fmt->nb_streams; ++i)
    if (static_cast<int>(i) != s->stream_) fmt->streams[i]->discard = AVDISCARD_ALL;
  if (want_duration) {
    double d = 0;
    // The stream's own length is preferred to the container's. A duration of 441000 in units of
    // 1/44100 s gives 10 s; a result of half a second or less leaves duration_ unset.
    if (st->duration > 0 && st->time_base.den > 0)
      d = static_cast<double>(st->duration) * av_q2d(st->time_base);
    else if (fmt->duration > 0)
      d = static_cast<double>(fmt->duration) / AV_TIME_BASE;
    if (d > 0.5 && std::isfinite(d)) s->duration_ = d;
  }
  const AVCodec* dec = avcodec_find_decoder(st->codecpar->codec_id);
  if (!dec)
    return fail(std::string("no decoder for codec ") + avcodec_get_name(st->codecpar->codec_id));
  s->codec_.reset(avcodec_alloc_context3(dec));
  if (!s->codec_) return fail("out of memory");
  // Parameters the codec refuses come from a stream header it cannot parse.
  if (avcodec_parameters_to_context(s->codec_.get(), st->codecpar) < 0) return fail(kDecoderFault);
  // Tells the decoder the unit of the packet timestamps it will receive.
  s->codec_->pkt_timebase = st->time_base;
  if (avcodec_open2(s->codec_.get(), dec, nullptr) < 0) return fail(kDecoderFault);
  s->packet_ = make_packet();
  s->frame_ = make_frame();
  // First values from the stream parameters; take_frame replaces them with those of each converted
  // frame.
  s->rate_ = static_cast<uint32_t>(std::max(st->codecpar->sample_rate, 0));
  s->channels_ = static_cast<uint32_t>(std::max(st->codecpar->ch_layout.nb_channels, 0));
  return s;
}

bool Mp4Source::take_frame() {
  AVFrame* f = frame_.get();
  if (f->nb_samples <= 0 || f->sample_rate <= 0 || f->ch_layout.nb_channels <= 0) return false;
  AVChannelLayout layout{};
  if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
    av_channel_layout_default(&layout, f->ch_layout.nb_channels);
  else if (av_channel_layout_copy(&layout, &f->ch_layout) < 0)
    return false;
  // Identifies the input format of the converter. It is rebuilt when one of the four values
  // changes, since a stream can change format midway.
  int key[4] = {f->format, f->sample_rate, layout.nb_channels,
                static_cast<int>(layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0)};
  if (!swr_ || std::memcmp(key, swr_key_, sizeof key) != 0) {
    SwrContext* s = nullptr;
    // Rate and layout are the same on both sides, so just the sample format changes, to
    // interleaved 16-bit.
    int r = swr_alloc_set_opts2(&s, &layout, AV_SAMPLE_FMT_S16, f->sample_rate, &layout,
                                static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
    swr_.reset(s);
    if (r < 0 || swr_init(swr_.get()) < 0) {
      swr_.reset();
      av_channel_layout_uninit(&layout);
      // Clears the key so that it cannot match a converter that no longer exists.
      std::fill(std::begin(swr_key_), std::end(swr_key_), -1);
      return false;
    }
    std::memcpy(swr_key_, key, sizeof key);
  }
  const int ch = layout.nb_channels;
  av_channel_layout_uninit(&layout);
  // An upper bound per channel: a bound of 1024 in stereo needs room for 2048 values. The buffer
  // grows but does not shrink, so buf_len_ tells how much of it is valid.
  const int cap = swr_get_out_samples(swr_.get(), f->nb_samples);
  if (cap <= 0) return false;
  size_t need = static_cast<size_t>(cap) * static_cast<size_t>(ch);
  if (buf_.size() < need) buf_.resize(need);
  uint8_t* out = reinterpret_cast<uint8_t*>(buf_.data());
  int got = swr_convert(swr_.get(), &out, cap, const_cast<const uint8_t**>(f->extended_data),
                        f->nb_samples);
  if (got <= 0) return false;
  buf_pos_ = 0;
  buf_len_ = static_cast<size_t>(got) * static_cast<size_t>(ch);
  rate_ = static_cast<uint32_t>(f->sample_rate);
  channels_ = static_cast<uint32_t>(ch);
  return true;
}

// Returns 1 with a frame in frame_, 0 when the decoder needs a packet, and -1 when it has ended or
// failed. Invalid data is passed over, so one damaged packet does not end playback.
int Mp4Source::receive() {
  for (;;) {
    int r = avcodec_receive_frame(codec_.get(), frame_.get());
    if (r == 0) return 1;
    if (r == AVERROR_EOF) return -1;
    if (r == AVERROR_INVALIDDATA) continue;
    if (r != AVERROR(EAGAIN)) return -1;
    return input_done_ ? -1 : 0;
  }
}

bool Mp4Source::refill() {
  return decode_next(SIZE_MAX);
}

// Decodes ahead within a packet budget. False may mean that the budget ran out; finished_ is then
// still unset and a later call goes on from there.
bool Mp4Source::prime(size_t max_packets) {
  return buf_pos_ < buf_len_ || decode_next(max_packets);
}

bool Mp4Source::decode_next(size_t max_packets) {
  if (finished_) return false;
  for (size_t fed = 0;;) {
    int got = receive();
    if (got == 1) {
      bool ok = take_frame();
      av_frame_unref(frame_.get());
      if (ok) return true;
      continue;
    }
    if (got < 0) {
      finished_ = true;
      return false;
    }
    // The budget counts every packet read, including those of other streams. With a budget of 2,
    // the third request for input returns false.
    if (fed++ >= max_packets) return false;
    if (!feed_decoder()) {
      finished_ = true;
      return false;
    }
  }
}

bool Mp4Source::feed_decoder() {
  int r = av_read_frame(fmt_of(container_), packet_.get());
  if (r < 0) {
    // The end (or a read failure): drain what the decoder still holds.
    input_done_ = true;
    // A null packet starts draining. With input_done_ set, receive no longer asks for input, so
    // this is not sent again before a seek.
    avcodec_send_packet(codec_.get(), nullptr);
    return true;
  }
  if (packet_->stream_index != stream_) {
    av_packet_unref(packet_.get());
    return true;
  }
  r = avcodec_send_packet(codec_.get(), packet_.get());
  av_packet_unref(packet_.get());
  return r >= 0 || r == AVERROR_INVALIDDATA || r == AVERROR(EAGAIN);
}

size_t Mp4Source::read(int16_t* out, size_t max) {
  if (buf_pos_ >= buf_len_ && !refill()) return 0;
  size_t ch = std::max<uint32_t>(channels_, 1);
  while (skip_frames_ > 0) {
    size_t drop = static_cast<size_t>(std::min<uint64_t>((buf_len_ - buf_pos_) / ch, skip_frames_));
    // With less than one whole frame left, drop is 0 and the rest is discarded, or the loop would
    // not end. Skipping 1105 frames of a stereo buffer of 1152 leaves 47 frames, or 94 values.
    buf_pos_ = drop ? buf_pos_ + drop * ch : buf_len_;
    skip_frames_ -= drop;
    if (buf_pos_ >= buf_len_ && !refill()) return 0;
    // The refill may have brought a frame with another channel count.
    ch = std::max<uint32_t>(channels_, 1);
  }
  // Hands out whole sample frames: with max 5 in stereo, 4 values. If max is smaller than one
  // frame, the next line splits it, since a result of 0 would read as the end.
  size_t n = std::min(buf_len_ - buf_pos_, max / ch * ch);
  if (n == 0) n = std::min(buf_len_ - buf_pos_, max);
  std::memcpy(out, buf_.data() + buf_pos_, n * sizeof(int16_t));
  buf_pos_ += n;
  return n;
}

Status Mp4Source::seek_to(double seconds) {
  AVFormatContext* fmt = fmt_of(container_);
  AVStream* st = fmt->streams[stream_];
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  int64_t ts = static_cast<int64_t>(seconds / av_q2d(st->time_base));
  // Stream timestamps may not begin at 0, so the target is moved by the stream's start time.
  if (st->start_time != AV_NOPTS_VALUE) ts += st->start_time;
  int r = av_seek_frame(fmt, stream_, ts, AVSEEK_FLAG_BACKWARD);
  if (r < 0) r = avformat_seek_file(fmt, stream_, INT64_MIN, ts, ts, 0);
  if (r < 0) return fail("seek failed: " + av_error_text(r));
  // Discards frames from the old position and lets a drained decoder accept packets again. A
  // failed seek has already returned, with the buffered samples and flags untouched.
  avcodec_flush_buffers(codec_.get());
  buf_pos_ = buf_len_ = 0;
  skip_frames_ = 0;
  input_done_ = false;
  finished_ = false;
  int decoded = 0, read = 0;
  // Both limits bound the work when no frame near the target can be decoded. The function then
  // still succeeds with an empty buffer, which try_seek checks.
  while (decoded < 256 && read < 4096) {
    int got = receive();
    if (got == 1) {
      ++decoded;
      AVFrame* f = frame_.get();
      int64_t pts = f->best_effort_timestamp;
      bool keep = pts == AV_NOPTS_VALUE || f->sample_rate <= 0;
      if (!keep) {
        int64_t dur = av_rescale_q(f->nb_samples, AVRational{1, f->sample_rate}, st->time_base);
        // Keeps the first frame that ends after the target. The minimum of 1 covers durations that
        // round to 0 in a coarse time base.
        keep = pts + std::max<int64_t>(dur, 1) > ts;
      }
      // take_frame must run first, because the trimming below uses the channels_ and buf_len_ it
      // sets.
      bool ok = keep && take_frame();
      if (ok && pts != AV_NOPTS_VALUE && f->sample_rate > 0) {
        // Samples of this packet before the target are not played, so the
        // seek lands on the target rather than on the packet's start.
        int64_t first = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        double frame_start = static_cast<double>(pts - first) * av_q2d(st->time_base);
        double lead = seconds - frame_start;
        size_t ch = std::max<uint32_t>(channels_, 1);
        if (lead > 0) {
          // For a target of 10 s and a stereo frame starting at 9.99 s at 48000 Hz, 480 frames or
          // 960 values are dropped.
          size_t drop = static_cast<size_t>(std::llround(lead * f->sample_rate)) * ch;
          if (drop < buf_len_) buf_pos_ = drop;
        }
      }
      av_frame_unref(f);
      if (ok) return {};
      continue;
    }
    if (got < 0) break;
    ++read;
    if (!feed_decoder()) break;
  }
  return {};
}

Status Mp4Source::try_seek(double pos) {
  // Keeps the target clear of the very end, where there may be nothing left to decode: in a 10 s
  // file, a seek to 10 becomes 9.55.
  if (pos != 0 && duration_ && *duration_ > 0.8) pos = std::min(pos, *duration_ - 0.45);
  auto retry = [&]() -> Status {
    // The second attempt starts 2.5 s earlier, but not before 0: 9.55 becomes 7.05 and 2.2 becomes
    // 0.
    auto r = seek_to(std::max(pos - 2.5, 0.0));
    if (r && buf_pos_ >= buf_len_) refill();
    return r;
  };
  auto r = seek_to(pos);
  if (r) {
    if (buf_pos_ >= buf_len_) refill();
    if (buf_pos_ < buf_len_) return {};
    // The seek worked but gave no samples. Near the start there is no earlier point worth trying,
    // so it still counts as success and the next read returns 0.
    if (pos > 2.0) return retry();
    return {};
  }
  if (pos > 2.0) return retry();
  return r;
}

}  // namespace zevo::core::audio
