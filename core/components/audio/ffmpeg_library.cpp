/*
 * Opens the FFmpeg shared libraries at run time and defines the FFmpeg functions the decoder layer
 * calls as thin forwarders. The first forwarder call, or ffmpeg_load_error(), runs the loader
 * once, which keeps either a full table of function pointers or an error text. From then on a
 * forwarder reads its pointer from that table and passes its arguments on, or answers a failure
 * value when the pointer is null. One macro list produces both the table's fields and the symbol
 * lookups, so a further function needs an entry there and a forwarder below.
 */
#include "core/components/audio/ffmpeg_library.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <type_traits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

// Builds the file name with the major version of the headers compiled against, as struct layouts
// may differ between majors. A major of 60 for avcodec gives "libavcodec.so.60".
#define ZEVO_SONAME(lib, major) "lib" lib ".so." AV_STRINGIFY(major)

namespace zevo::core::audio {

namespace {

// One entry per function the decoder layer calls, in the library that
// defines it; the pointer is set once, under the loader's once flag.
#define ZEVO_FFMPEG_FUNCTIONS(X)            \
  X(avutil, av_channel_layout_copy)         \
  X(avutil, av_channel_layout_default)      \
  X(avutil, av_channel_layout_uninit)       \
  X(avutil, av_frame_alloc)                 \
  X(avutil, av_frame_free)                  \
  X(avutil, av_frame_unref)                 \
  X(avutil, av_free)                        \
  X(avutil, av_freep)                       \
  X(avutil, av_log_set_level)               \
  X(avutil, av_malloc)                      \
  X(avutil, av_rescale_q)                   \
  X(avutil, av_strerror)                    \
  X(avcodec, av_packet_alloc)               \
  X(avcodec, av_packet_free)                \
  X(avcodec, av_packet_unref)               \
  X(avcodec, avcodec_alloc_context3)        \
  X(avcodec, avcodec_find_decoder)          \
  X(avcodec, avcodec_flush_buffers)         \
  X(avcodec, avcodec_free_context)          \
  X(avcodec, avcodec_get_name)              \
  X(avcodec, avcodec_open2)                 \
  X(avcodec, avcodec_parameters_to_context) \
  X(avcodec, avcodec_receive_frame)         \
  X(avcodec, avcodec_send_packet)           \
  X(avformat, av_probe_input_buffer2)       \
  X(avformat, av_read_frame)                \
  X(avformat, av_seek_frame)                \
  X(avformat, avformat_alloc_context)       \
  X(avformat, avformat_close_input)         \
  X(avformat, avformat_find_stream_info)    \
  X(avformat, avformat_open_input)          \
  X(avformat, avformat_seek_file)           \
  X(avformat, avio_alloc_context)           \
  X(avformat, avio_context_free)            \
  X(swresample, swr_alloc_set_opts2)        \
  X(swresample, swr_convert)                \
  X(swresample, swr_free)                   \
  X(swresample, swr_get_out_samples)        \
  X(swresample, swr_init)

// The table of real entry points, one field per list entry. Each field takes its type from
// FFmpeg's own declaration, so a changed signature shows up at compile time. Null means not
// loaded.
struct Functions {
#define ZEVO_POINTER(lib, name) decltype(&::name) name = nullptr;
  ZEVO_FFMPEG_FUNCTIONS(ZEVO_POINTER)
#undef ZEVO_POINTER
};

// Holds a full `fn` with no error, or an all-null `fn` with the error set; the loader never leaves
// a mix.
struct Loaded {
  Functions fn;
  std::optional<std::string> error;
};

// Never unloaded: decoders may be running on any thread until exit.
const Loaded& loaded() {
  static Loaded state;
  static std::once_flag once;
  // Threads that arrive during the first load wait here until it ends, so afterwards `state` can
  // be read without a lock. A failed load also counts as done and is not tried again.
  std::call_once(once, [] {
    struct Library {
      const char* key;
      const char* soname;
      void* handle;
    } libs[] = {
        {"avutil", ZEVO_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR), nullptr},
        {"swresample", ZEVO_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR), nullptr},
        {"avcodec", ZEVO_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR), nullptr},
        {"avformat", ZEVO_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR), nullptr},
    };
    // avutil comes first because the others depend on it, and avcodec comes before avformat for
    // the same reason.
    for (auto& lib : libs) {
      // RTLD_NOW makes unresolved symbols fail here instead of in the middle of decoding.
      // RTLD_LOCAL keeps FFmpeg's names out of the global symbol scope.
      lib.handle = dlopen(lib.soname, RTLD_NOW | RTLD_LOCAL);
      if (!lib.handle) {
        // dlerror() clears its message when read, so it is called once and the result kept.
        const char* why = dlerror();
        state.error = std::string("FFmpeg is not available: ") + (why ? why : lib.soname);
        return;
      }
    }
    // Maps the library key of a list entry to its handle; the keys in the list must match those in
    // `libs`.
    auto handle = [&](const char* key) {
      for (auto& lib : libs)
        if (std::string_view(lib.key) == key) return lib.handle;
      return static_cast<void*>(nullptr);
    };
    // Filled locally and copied to `state` only when complete. Otherwise one forwarder could reach
    // FFmpeg while its counterpart, such as the matching free, did nothing.
    Functions fn;
    bool complete = true;
// The lookup goes through the library's handle, since the plain name would mean the forwarder
// defined below. Only the first missing name is reported; the later lookups still run but leave
// the error alone.
#define ZEVO_RESOLVE(lib, name)                                                     \
  fn.name = reinterpret_cast<decltype(fn.name)>(dlsym(handle(#lib), #name));        \
  if (!fn.name && complete) {                                                       \
    state.error = std::string("FFmpeg is not available: no " #name " in lib" #lib); \
    complete = false;                                                               \
  }
    ZEVO_FFMPEG_FUNCTIONS(ZEVO_RESOLVE)
#undef ZEVO_RESOLVE
    if (!complete) return;
    // The log level is then set through the local pointer. The forwarder of that name would enter
    // loaded() again inside the running call_once and deadlock.
    state.fn = fn;
    // FFmpeg's own log would only repeat on stderr what our errors say.
    fn.av_log_set_level(AV_LOG_QUIET);
  });
  return state;
}

// What a function answers when FFmpeg is missing: FFmpeg's own failure
// values (null, a negative error code, nothing).
template <class R>
R unavailable() {
  if constexpr (std::is_void_v<R>) {
    return;
  } else if constexpr (std::is_pointer_v<R>) {
    return nullptr;
  } else {
    // AVERROR makes the code negative, so callers that test for `< 0` take their usual error path.
    return R(AVERROR(ENOSYS));
  }
}

// Forwards to the table field named by the template argument. The return type is worked out from
// that field, so unavailable() can choose the fitting failure value, and the first use triggers
// the load.
template <auto Functions::*Member, class... Args>
auto call(Args... args) {
  using R = decltype((loaded().fn.*Member)(args...));
  const auto fn = loaded().fn.*Member;
  if (!fn) return unavailable<R>();
  return fn(args...);
}

}  // namespace

// Loads FFmpeg if that has not happened yet; nothing in the answer means that all the functions
// were found.
std::optional<std::string> ffmpeg_load_error() {
  return loaded().error;
}

}  // namespace zevo::core::audio

using zevo::core::audio::call;
using zevo::core::audio::Functions;

// The definitions match FFmpeg's declarations above (the compiler checks);
// hidden like all of the core, so they serve the core alone.
extern "C" {

int av_channel_layout_copy(AVChannelLayout* dst, const AVChannelLayout* src) {
  return call<&Functions::av_channel_layout_copy>(dst, src);
}
void av_channel_layout_default(AVChannelLayout* layout, int channels) {
  call<&Functions::av_channel_layout_default>(layout, channels);
}
void av_channel_layout_uninit(AVChannelLayout* layout) {
  call<&Functions::av_channel_layout_uninit>(layout);
}
// Null here looks like a failed allocation, which callers of FFmpeg must handle anyway.
AVFrame* av_frame_alloc(void) {
  return call<&Functions::av_frame_alloc>();
}
void av_frame_free(AVFrame** frame) {
  call<&Functions::av_frame_free>(frame);
}
void av_frame_unref(AVFrame* frame) {
  call<&Functions::av_frame_unref>(frame);
}
// Doing nothing without FFmpeg loses no memory, because av_malloc() then handed out none.
void av_free(void* ptr) {
  call<&Functions::av_free>(ptr);
}
void av_freep(void* ptr) {
  call<&Functions::av_freep>(ptr);
}
// The loader runs before the level is passed on, so a level set here replaces the quiet one.
void av_log_set_level(int level) {
  call<&Functions::av_log_set_level>(level);
}
void* av_malloc(size_t size) {
  return call<&Functions::av_malloc>(size);
}
// Does not use call(): its negative error code would pass for a real timestamp, so the answer
// without FFmpeg is 0.
int64_t av_rescale_q(int64_t a, AVRational bq, AVRational cq) {
  const auto fn = zevo::core::audio::loaded().fn.av_rescale_q;
  return fn ? fn(a, bq, cq) : 0;
}
// Fills the buffer even without FFmpeg, so a caller that ignores the result still has a terminated
// text to print.
int av_strerror(int errnum, char* buf, size_t size) {
  if (const auto fn = zevo::core::audio::loaded().fn.av_strerror) return fn(errnum, buf, size);
  if (buf && size > 0) std::snprintf(buf, size, "FFmpeg is not available");
  return AVERROR(ENOSYS);
}

AVPacket* av_packet_alloc(void) {
  return call<&Functions::av_packet_alloc>();
}
void av_packet_free(AVPacket** pkt) {
  call<&Functions::av_packet_free>(pkt);
}
void av_packet_unref(AVPacket* pkt) {
  call<&Functions::av_packet_unref>(pkt);
}
AVCodecContext* avcodec_alloc_context3(const AVCodec* codec) {
  return call<&Functions::avcodec_alloc_context3>(codec);
}
// Null is also FFmpeg's answer for a codec it has no decoder for.
const AVCodec* avcodec_find_decoder(enum AVCodecID id) {
  return call<&Functions::avcodec_find_decoder>(id);
}
void avcodec_flush_buffers(AVCodecContext* ctx) {
  call<&Functions::avcodec_flush_buffers>(ctx);
}
void avcodec_free_context(AVCodecContext** ctx) {
  call<&Functions::avcodec_free_context>(ctx);
}
// FFmpeg's function always gives a text, so null is replaced here for callers that build a string
// from it.
const char* avcodec_get_name(enum AVCodecID id) {
  const char* name = call<&Functions::avcodec_get_name>(id);
  return name ? name : "unknown";
}
int avcodec_open2(AVCodecContext* ctx, const AVCodec* codec, AVDictionary** options) {
  return call<&Functions::avcodec_open2>(ctx, codec, options);
}
int avcodec_parameters_to_context(AVCodecContext* ctx, const AVCodecParameters* par) {
  return call<&Functions::avcodec_parameters_to_context>(ctx, par);
}
// The code for a missing library differs from AVERROR(EAGAIN) and AVERROR_EOF, so a decode loop
// sees a real error, not a request for more input or a normal end.
int avcodec_receive_frame(AVCodecContext* ctx, AVFrame* frame) {
  return call<&Functions::avcodec_receive_frame>(ctx, frame);
}
int avcodec_send_packet(AVCodecContext* ctx, const AVPacket* pkt) {
  return call<&Functions::avcodec_send_packet>(ctx, pkt);
}

int av_probe_input_buffer2(AVIOContext* pb, const AVInputFormat** fmt, const char* url,
                           void* logctx, unsigned int offset, unsigned int max_probe_size) {
  return call<&Functions::av_probe_input_buffer2>(pb, fmt, url, logctx, offset, max_probe_size);
}
int av_read_frame(AVFormatContext* s, AVPacket* pkt) {
  return call<&Functions::av_read_frame>(s, pkt);
}
int av_seek_frame(AVFormatContext* s, int stream, int64_t timestamp, int flags) {
  return call<&Functions::av_seek_frame>(s, stream, timestamp, flags);
}
AVFormatContext* avformat_alloc_context(void) {
  return call<&Functions::avformat_alloc_context>();
}
void avformat_close_input(AVFormatContext** s) {
  call<&Functions::avformat_close_input>(s);
}
int avformat_find_stream_info(AVFormatContext* ic, AVDictionary** options) {
  return call<&Functions::avformat_find_stream_info>(ic, options);
}
// Without FFmpeg `*ps` is left as it was.
int avformat_open_input(AVFormatContext** ps, const char* url, const AVInputFormat* fmt,
                        AVDictionary** options) {
  return call<&Functions::avformat_open_input>(ps, url, fmt, options);
}
int avformat_seek_file(AVFormatContext* s, int stream, int64_t min_ts, int64_t ts, int64_t max_ts,
                       int flags) {
  return call<&Functions::avformat_seek_file>(s, stream, min_ts, ts, max_ts, flags);
}
// On null the buffer still belongs to the caller, who has to free it.
AVIOContext* avio_alloc_context(unsigned char* buffer, int buffer_size, int write_flag,
                                void* opaque, int (*read_packet)(void*, uint8_t*, int),
                                int (*write_packet)(void*, uint8_t*, int),
                                int64_t (*seek)(void*, int64_t, int)) {
  return call<&Functions::avio_alloc_context>(buffer, buffer_size, write_flag, opaque, read_packet,
                                              write_packet, seek);
}
void avio_context_free(AVIOContext** s) {
  call<&Functions::avio_context_free>(s);
}

int swr_alloc_set_opts2(SwrContext** ps, AVChannelLayout* out_layout, enum AVSampleFormat out_fmt,
                        int out_rate, AVChannelLayout* in_layout, enum AVSampleFormat in_fmt,
                        int in_rate, int log_offset, void* log_ctx) {
  return call<&Functions::swr_alloc_set_opts2>(ps, out_layout, out_fmt, out_rate, in_layout, in_fmt,
                                               in_rate, log_offset, log_ctx);
}
int swr_convert(SwrContext* s, uint8_t** out, int out_count, const uint8_t** in, int in_count) {
  return call<&Functions::swr_convert>(s, out, out_count, in, in_count);
}
void swr_free(SwrContext** s) {
  call<&Functions::swr_free>(s);
}
// A negative answer is an error code and must not be used as a buffer size.
int swr_get_out_samples(SwrContext* s, int in_samples) {
  return call<&Functions::swr_get_out_samples>(s, in_samples);
}
int swr_init(SwrContext* s) {
  return call<&Functions::swr_init>(s);
}

}  // extern "C"
