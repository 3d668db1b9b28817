#pragma once
// Move-only holders of the FFmpeg objects the decoder layer uses, and the
// container opened over one of our ByteReaders (through a 64 KiB AVIO buffer).

#include <memory>
#include <optional>
#include <string>

#include "core/components/audio/byte_reader.h"
#include "core/components/shared/error.h"

extern "C" {
struct AVFormatContext;
struct AVCodecContext;
struct AVIOContext;
struct AVPacket;
struct AVFrame;
struct SwrContext;
}

namespace zevo::core::audio {

struct FormatCloser {
  void operator()(AVFormatContext* f) const noexcept;
};
struct CodecCloser {
  void operator()(AVCodecContext* c) const noexcept;
};
struct PacketCloser {
  void operator()(AVPacket* p) const noexcept;
};
struct FrameCloser {
  void operator()(AVFrame* f) const noexcept;
};
struct SwrCloser {
  void operator()(SwrContext* s) const noexcept;
};

using PacketPtr = std::unique_ptr<AVPacket, PacketCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using SwrPtr = std::unique_ptr<SwrContext, SwrCloser>;

PacketPtr make_packet();
FramePtr make_frame();

// FFmpeg's text for an error code.
std::string av_error_text(int code);

// An opened container: the format context reads through an AVIO context over
// the reader, which this object owns. Destroyed in that order.
class MediaContainer {
 public:
  // Probes by content; `hint` (a file-name extension) breaks ties. Errors are
  // FFmpeg's texts ("Invalid data found when processing input").
  static Result<MediaContainer> open(std::unique_ptr<ByteReader> reader,
                                     std::optional<std::string> hint);

  MediaContainer(MediaContainer&&) noexcept;
  MediaContainer& operator=(MediaContainer&&) noexcept;
  ~MediaContainer();

  AVFormatContext* get() const { return fmt_; }

 private:
  MediaContainer() = default;
  void reset() noexcept;
  std::unique_ptr<ByteReader> reader_;
  AVIOContext* avio_ = nullptr;
  AVFormatContext* fmt_ = nullptr;
};

}  // namespace zevo::core::audio
