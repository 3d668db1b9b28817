/*
 * Keeps a text, a selection and an input method's pending text in step while a field is edited.
 * Incoming strings are repaired to valid UTF-8 first, because the boundary search walks the text
 * character by character. Caret moves and deletions find their target in a list of cluster
 * boundaries that is computed afresh from the text on each call, so nothing has to be invalidated
 * after an edit. Listeners are told last, once text and selection agree again.
 */
#include "toolkit/ui/text/text_editing.h"

#include <glib.h>
#include <pango/pango.h>

#include <algorithm>
#include <vector>

#include "toolkit/async/gobject_ref.h"

namespace zevo::kit {

std::string validUtf8(std::string_view s) {
  // With an explicit length GLib also rejects NUL bytes, so an embedded one is repaired like any
  // other invalid byte.
  if (g_utf8_validate(s.data(), gssize(s.size()), nullptr)) return std::string(s);
  return takeGString(g_utf8_make_valid(s.data(), gssize(s.size())));
}

namespace {

// Byte offsets of every cursor position (cluster boundary), 0 and size included.
std::vector<std::size_t> boundaries(const std::string& text) {
  std::vector<std::size_t> out;
  const glong chars = g_utf8_strlen(text.data(), gssize(text.size()));
  // Pango fills one entry per position between characters, which is one more than there are
  // characters. For "e" plus a combining acute (3 bytes, 2 characters) there are 3 entries and the
  // result is {0, 3}; empty text gives {0}.
  std::vector<PangoLogAttr> attrs(std::size_t(chars) + 1);
  pango_get_log_attrs(text.data(), int(text.size()), -1, pango_language_get_default(), attrs.data(),
                      int(attrs.size()));
  const char* p = text.data();
  for (glong i = 0; i <= chars; ++i) {
    if (attrs[std::size_t(i)].is_cursor_position || i == 0 || i == chars) out.push_back(std::size_t(p - text.data()));
    if (i < chars) p = g_utf8_next_char(p);
  }
  return out;
}

}  // namespace

TextEditingController::TextEditingController(std::string text) : text_(validUtf8(std::move(text))) {
  selection_ = {text_.size(), text_.size()};
}

void TextEditingController::setText(std::string text) {
  text_ = validUtf8(std::move(text));
  selection_ = {text_.size(), text_.size()};
  composing_.clear();
  changed();
}

// Rounds down: in a 3-byte "e" with a combining accent, 1 and 2 become 0 while 3 stays. Stepping
// back from the upper bound is valid because the list starts with 0.
std::size_t TextEditingController::snap(std::size_t pos) const {
  pos = std::min(pos, text_.size());
  const auto b = boundaries(text_);
  auto it = std::upper_bound(b.begin(), b.end(), pos);
  return *(it - 1);
}

void TextEditingController::setSelection(TextSelection s) {
  // Snapped before comparing, so a request that lands on the present selection notifies nobody.
  s.base = snap(s.base);
  s.extent = snap(s.extent);
  if (s == selection_) return;
  selection_ = s;
  changed();
}

std::size_t TextEditingController::previousBoundary(std::size_t pos) const {
  const auto b = boundaries(text_);
  // The lower bound makes the result strictly smaller than a position already on a boundary.
  auto it = std::lower_bound(b.begin(), b.end(), pos);
  return it == b.begin() ? 0 : *(it - 1);
}

std::size_t TextEditingController::nextBoundary(std::size_t pos) const {
  const auto b = boundaries(text_);
  auto it = std::upper_bound(b.begin(), b.end(), pos);
  return it == b.end() ? text_.size() : *it;
}

std::size_t TextEditingController::clusterCount() const { return boundaries(text_).size() - 1; }

bool TextEditingController::insert(const std::string& in) {
  std::string s = validUtf8(in);
  const std::size_t start = selection_.start(), end = selection_.end();
  // With limit 5, text "abcd" and "d" selected, inserting "xyz" leaves "abc" (3 clusters), so room
  // is 2 and "xy" is kept, giving "abcxy".
  if (maxLength_ > 0) {
    // Keep the clusters of `s` that fit after the selection is replaced.
    std::string rest = text_.substr(0, start) + text_.substr(end);
    TextEditingController probe(rest);
    const std::size_t have = probe.clusterCount();
    if (have >= maxLength_) s.clear();
    else {
      const auto b = boundaries(s);
      const std::size_t room = maxLength_ - have;
      if (b.size() - 1 > room) s.resize(b[room]);
    }
  }
  // An empty insertion goes on when something is selected: that is how both delete methods remove
  // a selection.
  if (s.empty() && start == end) return false;
  text_ = text_.substr(0, start) + s + text_.substr(end);
  selection_ = {start + s.size(), start + s.size()};
  composing_.clear();
  changed();
  return true;
}

bool TextEditingController::deleteBackward() {
  if (!selection_.collapsed()) return insert("");
  const std::size_t at = selection_.extent;
  if (at == 0) return false;
  const std::size_t from = previousBoundary(at);
  text_.erase(from, at - from);
  selection_ = {from, from};
  changed();
  return true;
}

bool TextEditingController::deleteForward() {
  if (!selection_.collapsed()) return insert("");
  const std::size_t at = selection_.extent;
  if (at >= text_.size()) return false;
  const std::size_t to = nextBoundary(at);
  text_.erase(at, to - at);
  // The caret offset stays valid, as only bytes after it went.
  changed();
  return true;
}

bool TextEditingController::moveLeft(Extend e) {
  // Without extending, a selection collapses to its left edge instead of moving a cluster further:
  // base 2, extent 5 gives 2. When extending, only the extent moves.
  std::size_t to = (!selection_.collapsed() && e == Extend::no) ? selection_.start() : previousBoundary(selection_.extent);
  TextSelection s = e == Extend::yes ? TextSelection{selection_.base, to} : TextSelection{to, to};
  if (s == selection_) return false;
  selection_ = s;
  changed();
  return true;
}

bool TextEditingController::moveRight(Extend e) {
  std::size_t to = (!selection_.collapsed() && e == Extend::no) ? selection_.end() : nextBoundary(selection_.extent);
  TextSelection s = e == Extend::yes ? TextSelection{selection_.base, to} : TextSelection{to, to};
  if (s == selection_) return false;
  selection_ = s;
  changed();
  return true;
}

bool TextEditingController::moveHome(Extend e) {
  TextSelection s = e == Extend::yes ? TextSelection{selection_.base, 0} : TextSelection{0, 0};
  if (s == selection_) return false;
  selection_ = s;
  changed();
  return true;
}

bool TextEditingController::moveEnd(Extend e) {
  const std::size_t n = text_.size();
  TextSelection s = e == Extend::yes ? TextSelection{selection_.base, n} : TextSelection{n, n};
  if (s == selection_) return false;
  selection_ = s;
  changed();
  return true;
}

bool TextEditingController::selectAll() {
  // A backward selection of everything differs from this one, so it is turned round and reported
  // as a change.
  TextSelection s{0, text_.size()};
  if (s == selection_) return false;
  selection_ = s;
  changed();
  return true;
}

std::string TextEditingController::selectedText() const {
  return text_.substr(selection_.start(), selection_.end() - selection_.start());
}

// Leaves text and selection alone; an empty string ends the composition.
bool TextEditingController::setComposing(std::string s) {
  s = validUtf8(std::move(s));
  if (s == composing_) return false;
  composing_ = std::move(s);
  changed();
  return true;
}

}  // namespace zevo::kit
