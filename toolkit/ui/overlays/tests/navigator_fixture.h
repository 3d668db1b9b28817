/*
 * Mounts a navigator in a 400 by 300 root and lets a test drive it frame by frame. SetUp draws the
 * first frame, which runs the home builder and so fills home; nav() depends on that. Frame time
 * and the virtual clock are separate: frame() and settle() move only the first, so a test that
 * waits for a timer advances the clock itself, then draws a frame to see the effect.
 */
#pragma once
// A navigator on a virtual clock for the overlay tests: a home page that
// records its lifecycle, frames 16 ms apart and the texts on screen.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/async/clock.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::kit {

// Records the lifecycle of a page.
class Page : public StatefulView {
 public:
  Page(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
  std::string name;
  std::vector<std::string>* log;
  class S : public State<Page> {
   public:
    void initState() override { view().log->push_back("init " + view().name); }
    void dispose() override { view().log->push_back("dispose " + view().name); }
    ViewPtr build(BuildContext&) override { return colored(Color{0, 0, 0, 1}, text(view().name)); }
  };
  std::unique_ptr<StateBase> createState() const override { return std::make_unique<S>(); }
};

// Goes depth first and includes offstage subtrees, so a covered page's text is still in the list;
// shown() leaves it out.
inline std::vector<std::string> texts(RenderNode* n) {
  std::vector<std::string> out;
  std::function<void(RenderNode*)> walk = [&](RenderNode* x) {
    if (auto* p = dynamic_cast<RenderParagraph*>(x)) out.push_back(p->textLayout().text());
    for (auto& c : x->children()) walk(c.get());
  };
  walk(n);
  return out;
}

class NavTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root.setView(navigator([this](BuildContext& ctx) {
      home = &ctx;
      return std::make_shared<Page>("home", &log);
    }));
    frame();
  }
  void frame() {
    // now holds milliseconds and is scaled by 1000, so the second frame passes 16000.
    root.beginFrame(FrameTime(std::int64_t(now * 1000)));
    testing::pump(root, {400, 300});
    now += 16;
  }
  void settle() {
    // Draws nothing when no frame is needed, and stops without failing after 200 frames, 3200 ms
    // of frame time.
    for (int i = 0; i < 200 && root.needsFrame(); ++i) frame();
  }
  NavigatorState& nav() { return *navigatorOf(*home); }
  std::vector<std::string> shown() {
    // Paragraphs that would paint (offstage subtrees are skipped by size).
    std::vector<std::string> out;
    std::function<void(RenderNode*)> walk = [&](RenderNode* x) {
      if (auto* o = dynamic_cast<RenderOffstage*>(x); o && o->offstage()) return;
      if (auto* p = dynamic_cast<RenderParagraph*>(x)) out.push_back(p->textLayout().text());
      for (auto& c : x->children()) walk(c.get());
    };
    walk(root.renderRoot());
    return out;
  }

  VirtualClock clock;
  ClockOverride useClock{clock};
  std::vector<std::string> log;
  BuildContext* home = nullptr;
  double now = 0;
  // Declared last and so destroyed first, while the log and the clock still exist.
  UiRoot root;
};

}  // namespace zevo::kit
