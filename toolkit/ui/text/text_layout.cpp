#include "toolkit/ui/text/text_layout.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "toolkit/async/gobject_ref.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/text/text_editing.h"

namespace zevo::kit {
namespace {

PangoContext* gContext = nullptr;

// Unhinted metrics, grey antialiasing, unrounded positions: sizes do not
// depend on the surface a paragraph is drawn on.
PangoContext* makeContext(PangoFontMap* map) {
  PangoContext* c = pango_font_map_create_context(map);
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(c, fo);
  cairo_font_options_destroy(fo);
  pango_context_set_round_glyph_positions(c, FALSE);
  return c;
}

// Font folders added to a fontconfig configuration, so that none is added
// twice (fontconfig would list its faces twice); any thread.
struct AddedFontDirs {
  std::mutex mutex;
  std::vector<std::pair<FcConfig*, std::string>> dirs;

  bool has(FcConfig* config, const std::string& dir) {
    return std::find(dirs.begin(), dirs.end(), std::pair{config, dir}) != dirs.end();
  }
  // Adds `dir` to `config` unless it is there already.
  bool add(FcConfig* config, const std::string& dir) {
    std::lock_guard lock(mutex);
    if (has(config, dir)) return true;
    if (!FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(dir.c_str()))) return false;
    dirs.emplace_back(config, dir);
    return true;
  }
  std::vector<std::string> in(FcConfig* config) {
    std::lock_guard lock(mutex);
    std::vector<std::string> out;
    for (auto& [c, d] : dirs)
      if (c == config) out.push_back(d);
    return out;
  }
};
AddedFontDirs& addedFontDirs() {
  static auto* dirs = new AddedFontDirs();
  return *dirs;
}

// Fonts loaded on a thread of their own into a font map of their own, which
// the main thread takes over at its first text: it stops the thread after
// the style in hand (the rest load on first use, as without preparation).
struct PreparedFonts {
  PangoFontMap* map = nullptr;
  PangoContext* context = nullptr;
  std::vector<std::string> knownDirs;  // in fontconfig's configuration before the map was made
  std::atomic<bool> stop{false};
  std::thread worker;
};
// Made on the main thread, or on another before the main thread's first
// text (the UI library's preload); taken over on the main thread.
std::atomic<PreparedFonts*> gPrepared{nullptr};
// Set by the first preparation and by the main thread's first text: a
// preparation after either does nothing.
std::atomic<bool> gPreparationClosed{false};
// The preparing thread lays its samples out in the prepared context.
thread_local PangoContext* tContext = nullptr;

void adoptPreparedFonts() {
  PreparedFonts* p = gPrepared.exchange(nullptr, std::memory_order_acq_rel);
  if (!p) return;
  p->stop = true;
  p->worker.join();
  pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(p->map));
  g_object_unref(p->map);
  clearShapedTextCache();
  if (gContext) g_object_unref(gContext);
  gContext = p->context;
  delete p;
}

PangoContext* sharedContext() {
  if (tContext) return tContext;
  if (gPrepared.load(std::memory_order_acquire)) adoptPreparedFonts();
  if (!gContext) {
    gPreparationClosed = true;
    gContext = makeContext(pango_cairo_font_map_get_default());
  }
  return gContext;
}

guint16 channel(double v) {
  return guint16(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
}

void insertAttr(PangoAttrList* list, PangoAttribute* a, guint start, guint end) {
  a->start_index = start;
  a->end_index = end;
  pango_attr_list_insert(list, a);
}

PangoWeight weightOf(int w) {
  return PangoWeight(std::clamp(w, 100, 1000));
}

std::string upper(const std::string& s) {
  return takeGString(g_utf8_strup(s.data(), gssize(s.size())));
}

}  // namespace

struct TextLayout::Impl {
  PangoContext* context = nullptr;  // the shared context it was shaped in
  std::size_t hash = 0;             // of spans, style and options
  std::vector<TextSpan> spans;
  TextStyle style;
  ParagraphOptions options;
  std::string text;
  GRef<PangoLayout> layout;
  double width = -2;  // the width last shaped for
  double fit = 1;     // shrink-to-fit factor the layout was built with
  PangoRectangle logical{};

  std::string shown(const TextSpan& s) const {
    std::string t = validUtf8(s.text);
    return options.upperCase ? upper(t) : t;
  }

  void build() {
    text.clear();
    for (const auto& s : spans) text += shown(s);
    const double scale = options.textScale * fit;
    context = sharedContext();
    layout = GRef<PangoLayout>::adopt(pango_layout_new(context));
    PangoLayout* l = layout.get();
    pango_layout_set_text(l, text.c_str(), int(text.size()));
    PangoFontDescription* fd = pango_font_description_new();
    pango_font_description_set_family(fd, style.family.c_str());
    pango_font_description_set_absolute_size(fd, style.size * scale * PANGO_SCALE);
    pango_font_description_set_weight(fd, weightOf(style.weight));
    pango_font_description_set_style(fd, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    if (!style.variations.empty())
      pango_font_description_set_variations(fd, style.variations.c_str());
    pango_layout_set_font_description(l, fd);
    pango_font_description_free(fd);

    PangoAttrList* attrs = pango_attr_list_new();
    const guint all = guint(text.size());
    if (style.letterSpacing != 0)
      insertAttr(
          attrs,
          pango_attr_letter_spacing_new(int(std::lround(style.letterSpacing * fit * PANGO_SCALE))),
          0, all);
    if (style.tabularFigures) insertAttr(attrs, pango_attr_font_features_new("tnum=1"), 0, all);
    if (style.height) insertAttr(attrs, pango_attr_line_height_new(*style.height), 0, all);
    if (style.underline)
      insertAttr(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), 0, all);
    if (style.strikethrough) insertAttr(attrs, pango_attr_strikethrough_new(TRUE), 0, all);
    guint at = 0;
    for (const auto& s : spans) {
      const guint end = at + guint(shown(s).size());
      if (s.color) {
        insertAttr(attrs,
                   pango_attr_foreground_new(channel(s.color->r), channel(s.color->g),
                                             channel(s.color->b)),
                   at, end);
        insertAttr(attrs, pango_attr_foreground_alpha_new(channel(s.color->a)), at, end);
      }
      if (s.weight) insertAttr(attrs, pango_attr_weight_new(weightOf(*s.weight)), at, end);
      if (s.size)
        insertAttr(attrs,
                   pango_attr_size_new_absolute(int(std::lround(*s.size * scale * PANGO_SCALE))),
                   at, end);
      if (s.italic)
        insertAttr(attrs, pango_attr_style_new(*s.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL),
                   at, end);
      at = end;
    }
    pango_layout_set_attributes(l, attrs);
    pango_attr_list_unref(attrs);
    pango_layout_set_alignment(l, options.align == TextAlign::center ? PANGO_ALIGN_CENTER
                                  : options.align == TextAlign::end  ? PANGO_ALIGN_RIGHT
                                                                     : PANGO_ALIGN_LEFT);
    pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
    width = -2;
  }
};

namespace {

std::size_t mix(std::size_t h, std::size_t v) {
  return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

std::size_t hashOf(const std::vector<TextSpan>& spans, const TextStyle& style,
                   const ParagraphOptions& o) {
  std::size_t h = std::hash<std::string>()(style.family);
  for (const auto& s : spans) h = mix(h, std::hash<std::string>()(s.text));
  h = mix(h, std::hash<double>()(style.size));
  h = mix(h, std::size_t(style.weight));
  h = mix(h, std::hash<double>()(o.textScale));
  return mix(h, std::size_t(o.maxLines));
}

}  // namespace

// Shaped paragraphs let go of, kept for one with the same text, style and
// options: a page built again (a page switch back, a list rebuilt) takes
// them instead of shaping its labels anew. Each is held by one layout at a
// time, so a laid-out paragraph is never shared. Main thread only; the
// preparing thread keeps none.
class ShapedTextCache {
 public:
  static constexpr std::size_t kCapacity = 1024;
  void put(std::unique_ptr<TextLayout::Impl> impl);
  std::unique_ptr<TextLayout::Impl> take(std::size_t hash, const std::vector<TextSpan>& spans,
                                         const TextStyle& style, const ParagraphOptions& o);
  void clear() {
    byHash_.clear();
    recent_.clear();
  }
  std::size_t size() const { return recent_.size(); }

 private:
  std::list<std::unique_ptr<TextLayout::Impl>> recent_;  // most recent first
  std::unordered_multimap<std::size_t, std::list<std::unique_ptr<TextLayout::Impl>>::iterator>
      byHash_;
};

namespace {

ShapedTextCache& shapedCache() {
  static auto* cache = new ShapedTextCache();
  return *cache;
}

}  // namespace

void ShapedTextCache::put(std::unique_ptr<TextLayout::Impl> impl) {
  if (!impl || !impl->layout || tContext || impl->context != gContext) return;
  const std::size_t h = impl->hash;
  recent_.push_front(std::move(impl));
  byHash_.emplace(h, recent_.begin());
  if (recent_.size() <= kCapacity) return;
  auto oldest = std::prev(recent_.end());
  auto [from, to] = byHash_.equal_range((*oldest)->hash);
  for (auto it = from; it != to; ++it) {
    if (it->second == oldest) {
      byHash_.erase(it);
      break;
    }
  }
  recent_.pop_back();
}

std::unique_ptr<TextLayout::Impl> ShapedTextCache::take(std::size_t hash,
                                                        const std::vector<TextSpan>& spans,
                                                        const TextStyle& style,
                                                        const ParagraphOptions& o) {
  if (tContext) return nullptr;
  auto [from, to] = byHash_.equal_range(hash);
  for (auto it = from; it != to; ++it) {
    TextLayout::Impl& im = **it->second;
    if (im.spans == spans && im.style == style && im.options == o) {
      std::unique_ptr<TextLayout::Impl> taken = std::move(*it->second);
      recent_.erase(it->second);
      byHash_.erase(it);
      // Unmeasured until laid out, as a new one; laid out at the width it
      // had, Pango keeps its lines.
      taken->width = -2;
      taken->logical = {};
      return taken;
    }
  }
  return nullptr;
}

void clearShapedTextCache() {
  shapedCache().clear();
}
std::size_t shapedTextCacheSize() {
  return shapedCache().size();
}

TextLayout::TextLayout(std::vector<TextSpan> spans, TextStyle style, ParagraphOptions options) {
  const std::size_t hash = hashOf(spans, style, options);
  impl_ = shapedCache().take(hash, spans, style, options);
  // Shaped in another context (the fonts changed since): shaped anew.
  if (impl_ && impl_->context == sharedContext()) return;
  impl_ = std::make_unique<Impl>();
  impl_->hash = hash;
  impl_->spans = std::move(spans);
  impl_->style = std::move(style);
  impl_->options = options;
  impl_->build();
}

TextLayout::~TextLayout() {
  shapedCache().put(std::move(impl_));
}
TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&&) noexcept = default;

void TextLayout::layout(double maxWidth) {
  const double w = std::isfinite(maxWidth) ? std::max(0.0, maxWidth) : -1;
  if (w == impl_->width) return;
  const ParagraphOptions& o = impl_->options;
  if (o.shrinkToFit && (!o.softWrap || o.maxLines == 1)) fitTo(w);
  impl_->width = w;
  PangoLayout* l = impl_->layout.get();
  const bool oneLine = !o.softWrap;
  const int lines = oneLine ? 1 : o.maxLines;
  // Each property set once: setting one to another value, even for a
  // moment, drops the lines Pango has shaped.
  pango_layout_set_width(
      l, w < 0 || (oneLine && !(o.ellipsis && w >= 0)) ? -1 : int(std::floor(w * PANGO_SCALE)));
  pango_layout_set_ellipsize(
      l, o.ellipsis && w >= 0 && lines > 0 ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
  pango_layout_set_height(l, lines > 0 ? -lines : -1);
  pango_layout_get_extents(l, nullptr, &impl_->logical);
}

void TextLayout::fitTo(double w) {
  Impl& im = *impl_;
  const double minShrink = std::clamp(im.options.minShrink, 0.05, 1.0);
  auto naturalWidth = [&] {
    PangoLayout* l = im.layout.get();
    pango_layout_set_width(l, -1);
    pango_layout_set_ellipsize(l, PANGO_ELLIPSIZE_NONE);
    pango_layout_set_height(l, -1);
    PangoRectangle r;
    pango_layout_get_extents(l, nullptr, &r);
    return double(r.width) / PANGO_SCALE;
  };
  auto rebuild = [&](double f) {
    if (f == im.fit) return;
    im.fit = f;
    im.build();
  };
  rebuild(1);
  if (w < 0) return;
  // Glyph widths do not scale exactly with the size (rounding, spacing):
  // a few steps close in on the largest size that fits.
  for (int i = 0; i < 4; ++i) {
    const double natural = naturalWidth();
    if (natural <= w + 0.01 || im.fit <= minShrink) break;
    rebuild(std::max(minShrink, im.fit * (w / natural) * 0.999));
  }
}

double TextLayout::fitScale() const {
  return impl_->fit;
}

Size TextLayout::size() const {
  const PangoRectangle& r = impl_->logical;
  return {std::ceil(double(r.width) / PANGO_SCALE), std::ceil(double(r.height) / PANGO_SCALE)};
}

int TextLayout::lineCount() const {
  return pango_layout_get_line_count(impl_->layout.get());
}

bool TextLayout::isEllipsized() const {
  return pango_layout_is_ellipsized(impl_->layout.get());
}

bool TextLayout::didExceedMaxLines() const {
  const int max = impl_->options.softWrap ? impl_->options.maxLines : 1;
  return isEllipsized() || (max > 0 && lineCount() > max);
}

double TextLayout::baseline() const {
  return double(pango_layout_get_baseline(impl_->layout.get())) / PANGO_SCALE;
}

int TextLayout::indexAt(Offset p) const {
  int index = 0, trailing = 0;
  const double x = p.x + double(impl_->logical.x) / PANGO_SCALE;
  pango_layout_xy_to_index(impl_->layout.get(), int(x * PANGO_SCALE), int(p.y * PANGO_SCALE),
                           &index, &trailing);
  // Move past the character when the point is on its trailing half.
  const char* s = impl_->text.c_str();
  for (int i = 0; i < trailing && s[index]; ++i) index = int(g_utf8_next_char(s + index) - s);
  return index;
}

Rect TextLayout::caretRect(int byteIndex) const {
  PangoRectangle r;
  pango_layout_index_to_pos(impl_->layout.get(), std::clamp(byteIndex, 0, int(impl_->text.size())),
                            &r);
  const double dx = double(impl_->logical.x) / PANGO_SCALE;
  return Rect::fromLTWH(double(r.x) / PANGO_SCALE - dx, double(r.y) / PANGO_SCALE,
                        double(r.width) / PANGO_SCALE, double(r.height) / PANGO_SCALE);
}

std::vector<Rect> TextLayout::rangeRects(int start, int end) const {
  std::vector<Rect> out;
  const int size = int(impl_->text.size());
  start = std::clamp(start, 0, size);
  end = std::clamp(end, 0, size);
  if (end <= start) return out;
  const double dx = double(impl_->logical.x) / PANGO_SCALE,
               dy = double(impl_->logical.y) / PANGO_SCALE;
  PangoLayoutIter* it = pango_layout_get_iter(impl_->layout.get());
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
    const int from = std::max(start, line->start_index);
    const int to = std::min(end, line->start_index + line->length);
    if (from >= to) continue;
    PangoRectangle box;
    pango_layout_iter_get_line_extents(it, nullptr, &box);
    int* ranges = nullptr;
    int n = 0;
    pango_layout_line_get_x_ranges(line, from, to, &ranges, &n);
    for (int i = 0; i < n; ++i)
      out.push_back(Rect::fromLTWH(double(ranges[2 * i]) / PANGO_SCALE - dx,
                                   double(box.y) / PANGO_SCALE - dy,
                                   double(ranges[2 * i + 1] - ranges[2 * i]) / PANGO_SCALE,
                                   double(box.height) / PANGO_SCALE));
    g_free(ranges);
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  return out;
}

std::pair<int, int> TextLayout::wordAt(int byteIndex) const {
  const std::string& t = impl_->text;
  if (t.empty()) return {0, 0};
  byteIndex = std::clamp(byteIndex, 0, int(t.size()));
  int n = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(impl_->layout.get(), &n);
  const char* s = t.c_str();
  const glong chars = g_utf8_strlen(s, gssize(t.size()));
  glong at = g_utf8_pointer_to_offset(s, s + byteIndex);
  if (at >= chars) at = chars - 1;
  auto byteOf = [s](glong c) { return int(g_utf8_offset_to_pointer(s, c) - s); };
  if (!attrs || n < chars + 1) return {byteOf(at), byteOf(at + 1)};
  glong from = at, to = at + 1;
  // A letter or digit: the word it is in; anything else: its whole grapheme
  // cluster, so an emoji with a skin tone or a flag is never cut in half.
  if (!g_unichar_isalnum(g_utf8_get_char(s + byteOf(at)))) {
    while (from > 0 && !attrs[from].is_cursor_position) --from;
    while (to < chars && !attrs[to].is_cursor_position) ++to;
    return {byteOf(from), byteOf(to)};
  }
  while (from > 0 && !attrs[from].is_word_start) --from;
  while (to < chars && !attrs[to].is_word_end) ++to;
  return {byteOf(from), byteOf(to)};
}

void TextLayout::paint(cairo_t* cr, Offset at) const {
  CairoSave save(cr);
  const Color& c = impl_->style.color;
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
  cairo_move_to(cr, at.x - double(impl_->logical.x) / PANGO_SCALE,
                at.y - double(impl_->logical.y) / PANGO_SCALE);
  pango_cairo_show_layout(cr, impl_->layout.get());
}

const std::string& TextLayout::text() const {
  return impl_->text;
}

bool addProcessFontDirectory(const std::string& dir) {
  if (!g_file_test(dir.c_str(), G_FILE_TEST_IS_DIR)) return false;
  return addedFontDirs().add(FcConfigGetCurrent(), dir);
}

bool registerFontDirectory(const std::string& dir) {
  if (!g_file_test(dir.c_str(), G_FILE_TEST_IS_DIR)) return false;
  // A prepared font map made after the folder was added knows its fonts;
  // it becomes the default one at the first text.
  if (PreparedFonts* p = gPrepared.load(std::memory_order_acquire);
      p && std::find(p->knownDirs.begin(), p->knownDirs.end(), dir) != p->knownDirs.end())
    return true;
  adoptPreparedFonts();
  PangoFontMap* map = pango_cairo_font_map_get_default();
  if (!PANGO_IS_FC_FONT_MAP(map)) return false;
  // Pango's font map may run its own fontconfig configuration; add the
  // folder to that one (or the current one) and tell the map.
  FcConfig* config = pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(map));
  if (!config) config = FcConfigGetCurrent();
  if (!addedFontDirs().add(config, dir)) return false;
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
  pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
  // Layouts made before keep their fonts until they are rebuilt.
  clearShapedTextCache();
  if (gContext) {
    g_object_unref(gContext);
    gContext = nullptr;
  }
  return true;
}

namespace {

void prepareOne(const PreparedTextStyle& p) {
  ParagraphOptions o;
  o.softWrap = false;
  o.ellipsis = false;
  TextLayout l({TextSpan{p.sample}}, p.style, o);
  l.layout(kInfinity);
  // Drawn once, so the glyphs are rasterised and cached too.
  const Size s = l.size();
  CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
                                              std::max(1, int(std::ceil(s.width))),
                                              std::max(1, int(std::ceil(s.height)))));
  CairoContext cr(cairo_create(img.get()));
  l.paint(cr.get(), {0, 0});
}

}  // namespace

void prepareTextStylesInBackground(std::vector<PreparedTextStyle> styles) {
  if (styles.empty() || gPreparationClosed.exchange(true)) return;
  auto* p = new PreparedFonts();
  // A new font map reads the current configuration when it first matches.
  p->knownDirs = addedFontDirs().in(FcConfigGetCurrent());
  p->map = pango_cairo_font_map_new();
  p->context = makeContext(p->map);
  p->worker = std::thread([p, styles = std::move(styles)] {
    tContext = p->context;
    for (const auto& s : styles) {
      if (p->stop) break;
      prepareOne(s);
    }
    tContext = nullptr;
  });
  gPrepared.store(p, std::memory_order_release);
}

double measureTextWidth(const std::string& text, const TextStyle& style) {
  ParagraphOptions o;
  o.softWrap = false;
  o.ellipsis = false;
  TextLayout l({TextSpan{text}}, style, o);
  l.layout(kInfinity);
  return l.size().width;
}

std::string firstGrapheme(const std::string& text) {
  if (text.empty() || !g_utf8_validate(text.data(), gssize(text.size()), nullptr)) return {};
  const glong chars = g_utf8_strlen(text.data(), gssize(text.size()));
  std::vector<PangoLogAttr> attrs(size_t(chars) + 1);
  pango_get_log_attrs(text.data(), int(text.size()), -1, pango_language_get_default(), attrs.data(),
                      int(attrs.size()));
  const char* p = text.data();
  for (glong i = 1; i <= chars; ++i) {
    p = g_utf8_next_char(p);
    if (attrs[size_t(i)].is_cursor_position) break;
  }
  return std::string(text.data(), size_t(p - text.data()));
}

}  // namespace zevo::kit
