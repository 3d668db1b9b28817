/*
 * Decodes artwork into ARGB pixel lists within fixed limits on bytes, sides and area, and keeps
 * one accent colour per address. A file is read into memory and joins the path for encoded bytes;
 * both byte decoders run decodeWith, whose size callback sets the output size or records a refusal
 * in the shared LoaderState, and pixelsOf then copies the result out. The cache half answers a
 * request from order_, adds it to the callers waiting in pending_, or starts a load. generation_
 * ties each load to the period between two clears, so a late result is dropped.
 */
#include "ui/common/theme_colors/artwork_accent.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "toolkit/theme/scheme.h"

namespace zevo::ui {

Color artworkAccentFromPixels(const std::vector<uint32_t>& pixels) {
  kit::ColorScheme s = kit::darkSchemeFromImage(pixels, kit::SchemeVariant::vibrant);
  return kit::mix(s.primaryContainer, s.primary, 0.34);
}

namespace {

struct LoaderState {
  int target = 48;
  bool refused = false;
  bool byWidth = false;  // target is the width, not the longer side
};

// Called once the loader knows the picture's size, before any pixel is
// decoded: refuses absurd sizes and asks for the decode size (never larger
// than the picture).
void onSizePrepared(GdkPixbufLoader* loader, int w, int h, gpointer data) {
  auto* state = static_cast<LoaderState*>(data);
  if (!artworkGeometryAcceptable(w, h)) {
    state->refused = true;
    // A zero size tells the image module to allocate nothing more; any other
    // size still has it decode the whole picture before scaling.
    gdk_pixbuf_loader_set_size(loader, 0, 0);
    return;
  }
  // With a target of 48, a 1000 × 500 picture gets k = 0.048 and becomes 48 × 24, while a 20 × 10
  // one keeps k = 1. By width, a 1000 × 16000 picture with target 2048 starts at k = 2.048; the
  // area limit lowers it to 0.512 and the height limit to 0.128, giving 128 × 2048.
  double k = state->byWidth ? double(state->target) / w
                            : std::min(1.0, double(state->target) / std::max(w, h));
  // A very tall picture brought to a width would allocate without bound.
  if (state->byWidth)
    k = std::min({k, std::sqrt(double(kMaxWidthDecodePixels) / (double(w) * double(h))),
                  double(kMaxArtworkDecodeSize) / h});
  // Rounding can reach zero on the short side: 16384 × 1 at target 48 gives 48 × 0, so each side
  // is raised to at least 1. A zero here would read as the refusal above.
  gdk_pixbuf_loader_set_size(loader, std::max(1, int(std::lround(w * k))),
                             std::max(1, int(std::lround(h * k))));
}

// Packs each pixel as 0xAARRGGBB and takes alpha as 255 when the picture has none. Other sample
// depths or layouts give none, because the loop reads one byte per channel.
std::optional<std::vector<uint32_t>> pixelsOf(GdkPixbuf* pix) {
  const int dw = gdk_pixbuf_get_width(pix), dh = gdk_pixbuf_get_height(pix);
  const int channels = gdk_pixbuf_get_n_channels(pix), stride = gdk_pixbuf_get_rowstride(pix);
  const bool alpha = gdk_pixbuf_get_has_alpha(pix);
  if (dw <= 0 || dh <= 0 || gdk_pixbuf_get_bits_per_sample(pix) != 8 ||
      channels < (alpha ? 4 : 3) || gdk_pixbuf_get_colorspace(pix) != GDK_COLORSPACE_RGB)
    return std::nullopt;
  const guchar* data = gdk_pixbuf_read_pixels(pix);
  std::vector<uint32_t> pixels;
  pixels.reserve(size_t(dw) * size_t(dh));
  for (int y = 0; y < dh; ++y) {
    // Rows are found by the stride, since it may hold padding beyond width × channels.
    const guchar* row = data + size_t(y) * size_t(stride);
    for (int x = 0; x < dw; ++x) {
      const guchar* px = row + size_t(x) * size_t(channels);
      const uint32_t a = alpha ? px[3] : 255;
      pixels.push_back(a << 24 | uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | uint32_t(px[2]));
    }
  }
  return pixels;
}

}  // namespace

namespace {

// Feeds the loader in pieces so that a refused size stops the decode at the
// header; the picture, or none.
GdkPixbuf* decodeWith(std::string_view bytes, LoaderState& state, GdkPixbufLoader* loader) {
  // The callback runs inside the write or close calls below and writes through this pointer, so
  // the state has to live until the loader is closed.
  g_signal_connect(loader, "size-prepared", G_CALLBACK(onSizePrepared), &state);
  bool ok = true;
  constexpr size_t kChunk = 64 * 1024;
  for (size_t at = 0; ok && !state.refused && at < bytes.size(); at += kChunk) {
    const size_t n = std::min(kChunk, bytes.size() - at);
    GError* error = nullptr;
    ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data() + at), n,
                                 &error);
    if (error) g_error_free(error);
  }
  GError* error = nullptr;
  // Closed on every path, also after a refusal or a failed write. Closing reports data that ended
  // too early, so a picture counts only when the writes, the close and the size check all passed.
  const bool closed = gdk_pixbuf_loader_close(loader, &error);
  if (error) g_error_free(error);
  if (!ok || !closed || state.refused) return nullptr;
  // The loader keeps ownership of the returned picture; callers copy what they need before
  // releasing the loader.
  return gdk_pixbuf_loader_get_pixbuf(loader);
}

}  // namespace

std::optional<std::vector<uint32_t>> decodeArtworkBytes(std::string_view bytes, int size) {
  if (size <= 0 || size > kMaxArtworkDecodeSize || bytes.empty() || bytes.size() > kMaxArtworkBytes)
    return std::nullopt;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  LoaderState state{size, false};
  std::optional<std::vector<uint32_t>> out;
  if (GdkPixbuf* pix = decodeWith(bytes, state, loader)) out = pixelsOf(pix);
  g_object_unref(loader);
  return out;
}

std::optional<DecodedPicture> decodePictureAtWidth(std::string_view bytes, int width) {
  if (width <= 0 || width > kMaxArtworkDecodeSize || bytes.empty() ||
      bytes.size() > kMaxArtworkBytes)
    return std::nullopt;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  LoaderState state{width, false, true};
  std::optional<DecodedPicture> out;
  if (GdkPixbuf* pix = decodeWith(bytes, state, loader)) {
    if (auto pixels = pixelsOf(pix)) {
      out =
          DecodedPicture{gdk_pixbuf_get_width(pix), gdk_pixbuf_get_height(pix), std::move(*pixels)};
    }
  }
  g_object_unref(loader);
  return out;
}

std::optional<std::vector<uint32_t>> decodeArtworkPixels(const std::string& path, int size) {
  if (size <= 0 || size > kMaxArtworkDecodeSize) return std::nullopt;
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(path, ec);
  // The size is checked before anything is read, so an oversized file is never loaded.
  // decodeArtworkBytes checks the length again, as the file may change in between.
  if (ec || bytes == 0 || bytes > kMaxArtworkBytes) return std::nullopt;
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) return std::nullopt;
  // The view only borrows `contents`, so the buffer is freed after the decode.
  auto out = decodeArtworkBytes(std::string_view(contents, length), size);
  g_free(contents);
  return out;
}

bool artworkGeometryAcceptable(int width, int height) {
  // Both sides may pass and the area still fail: 16384 × 4096 is exactly the limit of 67108864,
  // and one more row is refused.
  return width > 0 && height > 0 && width <= kMaxArtworkSide && height <= kMaxArtworkSide &&
         int64_t(width) * height <= kMaxArtworkPixels;
}

// A hit does not move the entry, so eviction follows the order of storing, not of use.
std::optional<Color> ArtworkAccents::cached(const std::string& address) const {
  for (auto& [a, c] : order_)
    if (a == address) return c;
  return std::nullopt;
}

void ArtworkAccents::store(const std::string& address, Color c) {
  // Removing the old entry first makes a stored address the newest again and keeps a full cache
  // from evicting another address for it.
  std::erase_if(order_, [&](auto& e) { return e.first == address; });
  if (order_.size() >= kCapacity) order_.erase(order_.begin());
  order_.emplace_back(address, c);
}

void ArtworkAccents::clear() {
  order_.clear();
  // Loads already running captured the earlier number and see the mismatch when they end.
  ++generation_;
  // The waiting callers hear none now rather than an old colour later.
  auto waiting = std::move(pending_);
  // The waiting list is detached before any callback runs, so a callback may call request again
  // and start a new load without touching the map being walked.
  pending_.clear();
  for (auto& [address, callbacks] : waiting)
    for (auto& cb : callbacks)
      if (cb) cb(std::nullopt);
}

void ArtworkAccents::request(const std::string& address,
                             std::function<void(std::optional<Color>)> done) {
  if (auto c = cached(address)) {
    if (done) done(c);
    return;
  }
  auto [it, fresh] = pending_.try_emplace(address);
  // The caller is queued before the loader starts, because the loader may call back at once and
  // the result is handed only to callers found in pending_.
  it->second.push_back(std::move(done));
  if (!fresh) return;
  // The lambda holds `this`, so the cache has to outlive its running loads. The address is copied
  // because the caller's reference may be gone by then.
  loader_(address, [this, address, generation = generation_](Pixels pixels) {
    if (generation != generation_) {
      return;  // started before a reset, whose callers have had their answer
    }
    std::optional<Color> accent;
    if (pixels && !pixels->empty()) {
      accent =
          colorOf_ ? colorOf_(*pixels) : std::optional<Color>(artworkAccentFromPixels(*pixels));
      // Stored before the callbacks run, so cached() already answers inside them. Without an
      // accent nothing is stored, and the next request loads again.
      if (accent) store(address, *accent);
    }
    // Taking the entry out first lets a callback request the same address again without changing
    // the list being walked.
    auto node = pending_.extract(address);
    if (node.empty()) return;
    for (auto& cb : node.mapped())
      if (cb) cb(accent);
  });
}

}  // namespace zevo::ui
