#pragma once
// The settings view tests' way to a text on screen: every paragraph that
// shows exactly a text, in paint order (a dialog's come after the page's).

#include <string>
#include <vector>

#include "toolkit/ui/rendering/render_paragraph.h"

namespace zevo::ui::test {

inline void collectParagraphs(kit::RenderNode* n, const std::string& text,
                              std::vector<kit::RenderNode*>& out) {
  if (!n) return;
  if (auto* p = dynamic_cast<kit::RenderParagraph*>(n); p && p->textLayout().text() == text)
    out.push_back(n);
  for (auto& c : n->children()) collectParagraphs(c.get(), text, out);
}

inline std::vector<kit::RenderNode*> paragraphsShowing(kit::RenderNode* root,
                                                       const std::string& text) {
  std::vector<kit::RenderNode*> out;
  collectParagraphs(root, text, out);
  return out;
}

// The first of them; null when none shows it.
inline kit::RenderNode* paragraphShowing(kit::RenderNode* root, const std::string& text) {
  const auto all = paragraphsShowing(root, text);
  return all.empty() ? nullptr : all.front();
}

}  // namespace zevo::ui::test
