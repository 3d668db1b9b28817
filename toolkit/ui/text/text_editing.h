#pragma once
// The text of an editable field and its editing operations. Positions are
// byte offsets into UTF-8 text and always fall on grapheme-cluster
// boundaries, so a caret never splits a letter with its accents or an emoji.
// Main thread only.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/async/listenable.h"

namespace zevo::kit {

// `s` with every invalid UTF-8 sequence replaced by U+FFFD. Any thread.
std::string validUtf8(std::string_view s);

struct TextSelection {
  std::size_t base = 0;    // where the selection started
  std::size_t extent = 0;  // where the caret is
  std::size_t start() const { return base < extent ? base : extent; }
  std::size_t end() const { return base < extent ? extent : base; }
  bool collapsed() const { return base == extent; }
  bool operator==(const TextSelection&) const = default;
};

class TextEditingController : public ChangeNotifier {
 public:
  explicit TextEditingController(std::string text = {});

  const std::string& text() const { return text_; }
  const TextSelection& selection() const { return selection_; }
  // Text being composed by an input method, shown at the caret but not yet
  // part of the text.
  const std::string& composing() const { return composing_; }

  // Replaces the text (repaired to valid UTF-8) and puts the caret at its end.
  void setText(std::string text);
  // Clamps to the text and snaps to cluster boundaries.
  void setSelection(TextSelection s);

  // Limit in grapheme clusters; 0: none. Inserting past it keeps what fits.
  void setMaxLength(std::size_t max) { maxLength_ = max; }

  // Editing; each returns whether anything changed.
  bool insert(const std::string& s);
  bool deleteBackward();
  bool deleteForward();
  enum class Extend { no, yes };
  bool moveLeft(Extend e = Extend::no);
  bool moveRight(Extend e = Extend::no);
  bool moveHome(Extend e = Extend::no);
  bool moveEnd(Extend e = Extend::no);
  bool selectAll();
  std::string selectedText() const;
  bool setComposing(std::string s);

  // Cluster boundaries around a position.
  std::size_t previousBoundary(std::size_t pos) const;
  std::size_t nextBoundary(std::size_t pos) const;
  std::size_t clusterCount() const;

 private:
  void changed() { notify_listeners(); }
  std::size_t snap(std::size_t pos) const;
  std::string text_;
  TextSelection selection_;
  std::string composing_;
  std::size_t maxLength_ = 0;
};

}  // namespace zevo::kit
