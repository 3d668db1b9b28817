/*
 * Gives FFmpeg's C objects C++ ownership and opens a container whose bytes come from a ByteReader.
 * MediaContainer::open stacks a format context on an AVIO context on the reader, and FFmpeg pulls
 * bytes through read_cb and seek_cb. Reader failures and exceptions reach FFmpeg as error codes,
 * while open reports its own failures as a Result. The upper parts hold raw pointers to the lower
 * ones, so reset takes the stack down from the top.
 */
#include "core/components/audio/ffmpeg_media.h"

#include "core/components/audio/ffmpeg_library.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include <cstdio>
#include <limits>

namespace zevo::core::audio {

// FFmpeg's free functions take the address of a pointer and null it. Here that is the local
// parameter, since unique_ptr hands its pointer over by value.
void FormatCloser::operator()(AVFormatContext* f) const noexcept {
  avformat_close_input(&f);
}
void CodecCloser::operator()(AVCodecContext* c) const noexcept {
  avcodec_free_context(&c);
}
void PacketCloser::operator()(AVPacket* p) const noexcept {
  av_packet_free(&p);
}
void FrameCloser::operator()(AVFrame* f) const noexcept {
  av_frame_free(&f);
}
void SwrCloser::operator()(SwrContext* s) const noexcept {
  swr_free(&s);
}

PacketPtr make_packet() {
  PacketPtr p(av_packet_alloc());
  // Throwing here spares callers a null check on the returned holder.
  if (!p) throw std::bad_alloc();
  return p;
}

FramePtr make_frame() {
  FramePtr f(av_frame_alloc());
  if (!f) throw std::bad_alloc();
  return f;
}

std::string av_error_text(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

namespace {

constexpr int kAvioBuffer = 64 * 1024;

// AVIO callbacks: the opaque pointer is the container's ByteReader. They run
// inside FFmpeg's C code, so nothing may escape them.
int read_cb(void* opaque, uint8_t* buf, int size) noexcept {
  try {
    auto* r = static_cast<ByteReader*>(opaque);
    auto got = r->read(buf, static_cast<size_t>(size));
    if (!got) return AVERROR(EIO);
    // FFmpeg wants an explicit end code, so the reader's count of 0 is translated.
    if (*got == 0) return AVERROR_EOF;
    return static_cast<int>(*got);
  } catch (...) {
    return AVERROR(EIO);
  }
}

int64_t seek_cb(void* opaque, int64_t offset, int whence) noexcept {
  try {
    auto* r = static_cast<ByteReader*>(opaque);
    // AVSEEK_SIZE asks for the total size and must not move the reader; -1 says the size is
    // unknown.
    if (whence & AVSEEK_SIZE) {
      auto s = r->size();
      return s ? static_cast<int64_t>(*s) : -1;
    }
    SeekFrom from = SeekFrom::Start;
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET:
        from = SeekFrom::Start;
        break;
      case SEEK_CUR:
        from = SeekFrom::Current;
        break;
      case SEEK_END:
        from = SeekFrom::End;
        break;
      default:
        return -1;
    }
    auto pos = r->seek(from, offset);
    if (!pos) return -1;
    return static_cast<int64_t>(*pos);
  } catch (...) {
    return -1;
  }
}

}  // namespace

// Moving the unique_ptr leaves the ByteReader at the same address, so the raw pointer stored in
// the AVIO context stays valid. Nulling the source keeps its destructor from freeing the same
// contexts.
MediaContainer::MediaContainer(MediaContainer&& o) noexcept
    : reader_(std::move(o.reader_)), avio_(o.avio_), fmt_(o.fmt_) {
  o.avio_ = nullptr;
  o.fmt_ = nullptr;
}

MediaContainer& MediaContainer::operator=(MediaContainer&& o) noexcept {
  if (this != &o) {
    reset();
    reader_ = std::move(o.reader_);
    avio_ = o.avio_;
    fmt_ = o.fmt_;
    o.avio_ = nullptr;
    o.fmt_ = nullptr;
  }
  return *this;
}

MediaContainer::~MediaContainer() {
  reset();
}

void MediaContainer::reset() noexcept {
  if (fmt_) avformat_close_input(&fmt_);
  if (avio_) {
    // The buffer is freed through the context because FFmpeg may have replaced the one that open
    // allocated, for instance while probing.
    av_freep(&avio_->buffer);
    avio_context_free(&avio_);
  }
  reader_.reset();
}

Result<MediaContainer> MediaContainer::open(std::unique_ptr<ByteReader> reader,
                                            std::optional<std::string> hint) {
  if (auto missing = ffmpeg_load_error()) return fail(*missing);
  MediaContainer c;
  c.reader_ = std::move(reader);
  auto* buf = static_cast<unsigned char*>(av_malloc(kAvioBuffer));
  if (!buf) return fail("out of memory");
  c.avio_ = avio_alloc_context(buf, kAvioBuffer, 0, c.reader_.get(), read_cb, nullptr, seek_cb);
  if (!c.avio_) {
    // No context owns the buffer yet, so reset would not find it.
    av_free(buf);
    return fail("out of memory");
  }
  // The name only carries the extension hint for the probe's tie-break.
  std::string name = hint ? "stream." + *hint : "stream";
  const AVInputFormat* fmt = nullptr;
  int r = av_probe_input_buffer2(c.avio_, &fmt, name.c_str(), nullptr, 0, 0);
  if (r < 0) return fail(av_error_text(r));
  c.fmt_ = avformat_alloc_context();
  if (!c.fmt_) return fail("out of memory");
  c.fmt_->pb = c.avio_;
  // Marks pb as ours, so closing the format context leaves the AVIO context for reset to free.
  c.fmt_->flags |= AVFMT_FLAG_CUSTOM_IO;
  r = avformat_open_input(&c.fmt_, name.c_str(), fmt, nullptr);
  if (r < 0) {
    c.fmt_ = nullptr;  // freed by avformat_open_input on failure
    return fail(av_error_text(r));
  }
  r = avformat_find_stream_info(c.fmt_, nullptr);
  if (r < 0) return fail(av_error_text(r));
  return c;
}

}  // namespace zevo::core::audio
