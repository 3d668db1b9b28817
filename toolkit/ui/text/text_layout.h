#pragma once
// A shaped paragraph on Pango, measured once and painted many times. The
// shaping context is shared and uses unhinted metrics, so sizes do not depend
// on the surface a paragraph is later drawn on. Main thread only.

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/text/text_style.h"

typedef struct _cairo cairo_t;

namespace zevo::kit {

class TextLayout {
 public:
  TextLayout(std::vector<TextSpan> spans, TextStyle style, ParagraphOptions options);
  ~TextLayout();
  TextLayout(TextLayout&&) noexcept;
  TextLayout& operator=(TextLayout&&) noexcept;

  // Shapes for `maxWidth` (infinity: one line per paragraph). Cheap when the
  // width has not changed.
  void layout(double maxWidth);
  Size size() const;
  int lineCount() const;
  bool didExceedMaxLines() const;
  bool isEllipsized() const;
  // Distance from the top to the first line's baseline.
  double baseline() const;
  // The byte offset of the character at a point, and a character's box.
  int indexAt(Offset p) const;
  Rect caretRect(int byteIndex) const;
  // The boxes covering the bytes [start, end) of the shown text, one or more
  // per line they touch, each as high as its line.
  std::vector<Rect> rangeRects(int start, int end) const;
  // The word around a byte offset as [start, end); the one character there
  // when it is not in a word.
  std::pair<int, int> wordAt(int byteIndex) const;

  void paint(cairo_t* cr, Offset at) const;

  // The text as shown (after upper-casing).
  const std::string& text() const;
  // The size factor shrink-to-fit applied at the last layout (1: none).
  double fitScale() const;

 private:
  friend class ShapedTextCache;
  void fitTo(double maxWidth);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A text style to load ahead of use, with a sample in the scripts it shows
// (an icon font's sample is icon names, which it draws through ligatures).
struct PreparedTextStyle {
  TextStyle style;
  std::string sample;
};

// Loads the fonts of `styles` (matching, faces, shaping data and the glyphs
// of each sample) on a thread of its own, into a font map of its own; the
// main thread's first text takes that map over, waiting only for the style
// in hand (styles not reached load on first use). Call once, after the app's
// fonts are registered or added for the process and before any text is laid
// out (later calls do nothing): on the main thread, or on another whose call
// happens before the main thread's first text (the UI library's preload
// hook, which the engine waits for before the UI starts).
void prepareTextStylesInBackground(std::vector<PreparedTextStyle> styles);

// Adds the TrueType/OpenType fonts in `dir` to fontconfig's configuration
// for the whole process, from any thread: a preparation started afterwards
// finds them, and registerFontDirectory(dir) on the main thread then only
// has its font map take them up. False when the folder cannot be added.
bool addProcessFontDirectory(const std::string& dir);

// Makes the TrueType/OpenType fonts in `dir` available to text laid out
// afterwards, for this process only. WOFF/WOFF2 files are indexed by
// fontconfig but HarfBuzz cannot draw them: the install step unpacks the
// bundled "Onest" files to TTF (woff2_decompress) and the app registers that
// folder before its first frame. Returns false when the folder cannot be
// added.
bool registerFontDirectory(const std::string& dir);

// Drops the shaped paragraphs kept for reuse (they hold the texts shown);
// how many are kept.
void clearShapedTextCache();
std::size_t shapedTextCacheSize();

// One-line width of `text` in `style` (e.g. to decide on a marquee).
double measureTextWidth(const std::string& text, const TextStyle& style);

// The first grapheme cluster of `text` (initials of names with combining marks
// or emoji), or "" for empty or invalid UTF-8.
std::string firstGrapheme(const std::string& text);

}  // namespace zevo::kit
