#pragma once
// The engine's decoding source over the FFmpeg container and codec layer:
// MP4/M4A files, MP3 files started at a frame's byte offset, and every other
// format the general path opens. Yields interleaved S16 one packet at a time
// and implements the exact seek (coarse container seek, then decode forward).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/components/audio/ffmpeg_media.h"
#include "core/components/audio/source.h"

namespace zevo::core::audio {

inline constexpr const char* kNoAudioTrack = "в файле нет поддерживаемой аудиодорожки";
// A file whose content the container or codec layer cannot parse, or in
// which no audio frame decodes.
inline constexpr const char* kDecoderFault =
    "декодер не смог открыть файл (повреждён или неподдерживаемый формат)";

class Mp4Source final : public Source {
 public:
  // Hint: the path's extension (none without one). The duration is wanted.
  static Result<std::unique_ptr<Mp4Source>> open(const std::string& path);
  static Result<std::unique_ptr<Mp4Source>> from_reader(std::unique_ptr<ByteReader> reader,
                                                        std::optional<std::string> hint,
                                                        bool want_duration);
  ~Mp4Source() override;

  uint32_t sample_rate() const override { return rate_; }
  uint32_t channels() const override { return channels_; }
  size_t read(int16_t* out, size_t max) override;
  // try_seek: end clamp and one retry 2.5 s earlier.
  Status seek(double seconds) override { return try_seek(seconds); }
  std::optional<double> total_duration() const override { return duration_; }

  // Decodes the next packet of the track into the buffer; false at the end
  // or on an error that is not bad data.
  bool refill();
  // Decodes the first frame into the buffer, reading at most `max_packets`
  // packets for it; false when none decodes (no audio this decoder plays).
  bool prime(size_t max_packets);
  Status seek_to(double seconds);
  Status try_seek(double seconds);
  // Drops the next `frames` frames (priming output before a seek target).
  void skip_frames(uint64_t frames) { skip_frames_ = frames; }
  // Samples left in the current packet.
  size_t frame_len() const { return buf_len_ - buf_pos_; }

 private:
  Mp4Source() = default;
  // Converts the decoded frame into the buffer; false when it yields nothing.
  bool take_frame();
  // refill with a bound on the packets read; the end or the bound is false.
  bool decode_next(size_t max_packets);
  // Receives one frame: 1 got one, 0 needs input, -1 end or hard error.
  int receive();
  // Sends the next packet of the track to the decoder (at the end of the
  // input, the flush that drains it); false on a send error that is not bad
  // data, which ends decoding.
  bool feed_decoder();

  std::optional<MediaContainer> container_;
  CodecPtr codec_;
  SwrPtr swr_;
  PacketPtr packet_;
  FramePtr frame_;
  int stream_ = -1;
  int swr_key_[4] = {-1, -1, -1, -1};  // format, rate, channels, layout mask
  std::vector<int16_t> buf_;
  size_t buf_pos_ = 0, buf_len_ = 0;
  uint32_t rate_ = 0, channels_ = 0;
  std::optional<double> duration_;
  uint64_t skip_frames_ = 0;
  bool input_done_ = false;
  bool finished_ = false;
};

// An MP3 file from a frame's byte offset: hint "mp3", no duration.
// `end` (when not 0) is where the audio stops: nothing from there is read.
Result<std::unique_ptr<Mp4Source>> open_mp3_at_offset(const std::string& path, uint64_t offset,
                                                      uint64_t end = 0);

// The extension of a file name: the text after its last "."; none without a
// ".", when the only "." is the first character, or for "..".
std::optional<std::string> extension_hint(const std::string& path);

}  // namespace zevo::core::audio
