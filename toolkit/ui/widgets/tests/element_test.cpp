// Element reconciliation: state kept by type and key, disposed on removal,
// moved with global keys; inherited scopes, builders and dirty-only rebuilds.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/rendering/render_flex.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::kit {
namespace {

// Record shared by the views of one test. They hold it by raw pointer, so it must outlive the root
// that owns them; the tests declare it first for that reason.
struct Log {
  std::vector<std::string> events;
  int builds = 0;
  void clear() {
    events.clear();
    builds = 0;
  }
};

// A stateful leaf whose height is its name's length × 10, so render order
// shows in the layout.
class Tag : public StatefulView {
 public:
  Tag(std::string n, Log* l) : name(std::move(n)), log(l) {}
  std::string name;
  Log* log;

  // Each hook logs under the name the state was born with, not the view's current one. A state
  // created for "x" and later given the view "y" logs "update x:x->y", which tells a kept state
  // from a new one.
  class S : public State<Tag> {
   public:
    void initState() override {
      first = view().name;
      view().log->events.push_back("init " + first);
    }
    void didUpdateView(const Tag& old) override {
      view().log->events.push_back("update " + first + ":" + old.name + "->" + view().name);
    }
    void dispose() override { view().log->events.push_back("dispose " + first); }
    void deactivate() override { view().log->events.push_back("deactivate " + first); }
    void activate() override { view().log->events.push_back("activate " + first); }
    ViewPtr build(BuildContext&) override {
      ++view().log->builds;
      return sizedBox(10, 10.0 * double(view().name.size()));
    }
    std::string first;
  };
  std::unique_ptr<StateBase> createState() const override { return std::make_unique<S>(); }
};

// Without a key argument the tag stays unkeyed and is matched by its position among its siblings.
ViewPtr tag(std::string name, Log& log, Key key = {}) {
  auto v = std::make_shared<Tag>(std::move(name), &log);
  v->key = std::move(key);
  return v;
}

// Needs a finished layout and a column as the direct child of the render root.
std::vector<double> columnHeights(UiRoot& root) {
  std::vector<double> out;
  RenderNode* col = root.renderRoot()->child();
  for (auto& c : col->children()) out.push_back(c->size().height);
  return out;
}

// One whole frame, painted into a throwaway image.
void pump(UiRoot& root, Size size) {
  CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
  // Declared after the image so that the context is released first.
  CairoContext cr(cairo_create(img.get()));
  root.render(cr.get(), size);
}

// Children keep their own heights and stack from the top, so the heights read back come from the
// views alone.
const FlexOptions kTop{.crossAxisAlignment = CrossAxisAlignment::start, .mainAxisSize = MainAxisSize::min};

TEST(Elements, KeyedChildrenKeepTheirStateWhenReordered) {
  Log log;
  UiRoot root;
  root.setView(column({tag("a", log, "a"), tag("bb", log, "b"), tag("ccc", log, "c")}, kTop));
  root.layoutFrame({100, 100});
  EXPECT_EQ(log.events, (std::vector<std::string>{"init a", "init bb", "init ccc"}));
  log.clear();

  // Same names and keys in a new order. Each state should follow its key, so every update goes
  // from a name to the same name.
  root.setView(column({tag("ccc", log, "c"), tag("a", log, "a"), tag("bb", log, "b")}, kTop));
  root.layoutFrame({100, 100});
  for (const auto& e : log.events) {
    EXPECT_EQ(e.rfind("update ", 0), 0u) << e;  // no init, no dispose
  }
  // Together with the loop above: exactly one update for each child and nothing else.
  EXPECT_EQ(log.events.size(), 3u);
  EXPECT_NE(std::find(log.events.begin(), log.events.end(), "update ccc:ccc->ccc"), log.events.end());
  // Names of three, one and two letters give 30, 10 and 20, so the render nodes were reordered
  // along with the states.
  EXPECT_EQ(columnHeights(root), (std::vector<double>{30, 10, 20}));
}

TEST(Elements, AViewSetBeforeItsFirstFrameIsBuiltAtTheSizeExpected) {
  struct Case {
    bool expected;
    std::vector<double> widthsBuilt;
  } cases[] = {
      {true, {800}}, {false, {0, 800}},  // mounted at no size, built again at the first frame
  };
  // Each build appends the width it saw, so the list checks both the values and the number of
  // builds.
  for (const Case& c : cases) {
    std::vector<double> widths;
    UiRoot root;
    // Must come before setView, which already builds the view once; otherwise that build sees a
    // width of 0.
    if (c.expected) root.setExpectedSize({800, 600});
    root.setView(builder([&](BuildContext& ctx) {
      widths.push_back(mediaOf(ctx).size.width);
      return sizedBox(10, 10);
    }));
    pump(root, {800, 600});
    // A second frame of the same size must add no build.
    pump(root, {800, 600});
    EXPECT_EQ(widths, c.widthsBuilt) << c.expected;
    // Frames lay out at their own size whatever was expected.
    root.setExpectedSize({100, 100});
    pump(root, {640, 480});
    EXPECT_EQ(widths.back(), 640) << c.expected;
    EXPECT_EQ(root.size().width, 640) << c.expected;
  }
}

// A window's first frame may paint without making layers: it then asks for
// the next frame at once, which makes them, and both show the same.
TEST(Elements, AFirstFrameWithoutNewLayersAsksForTheFrameThatMakesThem) {
  // Runs the same two frames both ways, so the pixels must match while only the redraw request
  // differs.
  for (bool direct : {false, true}) {
    SCOPED_TRACE(direct ? "without new layers" : "with layers");
    UiRoot root;
    root.setView(repaintBoundary(
        decorated(BoxDecoration{.color = Color{1, 0, 0, 1}}, sizedBox(50, 50))));
    if (direct) root.paintNextFrameWithoutNewLayers();
    for (int frame = 0; frame < 2; ++frame) {
      CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100));
      CairoContext cr(cairo_create(img.get()));
      root.render(cr.get(), {100, 100});
      // Cairo may still hold pending drawing; the flush is required before the pixels are read
      // directly.
      cairo_surface_flush(img.get());
      const auto* px = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(img.get()));
      // Pixel (25, 25), inside the 50 by 50 box. A row of 100 four-byte pixels has no padding, so
      // the index is simply y * 100 + x. The value is opaque red in ARGB order.
      EXPECT_EQ(px[25 * 100 + 25], 0xFFFF0000u) << frame;
      // Only the first frame painted without new layers leaves a request behind; the second frame
      // settles it.
      EXPECT_EQ(root.needsRedraw(), direct && frame == 0) << frame;
    }
  }
}

TEST(Elements, RemovedAndRetypedChildrenAreDisposed) {
  Log log;
  UiRoot root;
  root.setView(column({tag("a", log, "a"), tag("b", log, "b"), tag("c", log)}, kTop));
  root.layoutFrame({100, 100});
  log.clear();
  // The keyed "b" has no match in the new list, and the box is of another type than the tags, so
  // it can take over neither "b" nor the unkeyed "c".
  root.setView(column({tag("a", log, "a"), sizedBox(5, 5)}, kTop));
  root.layoutFrame({100, 100});
  // Sorted because the test does not fix the order in which the two states leave, only that each
  // is deactivated and disposed once.
  std::sort(log.events.begin(), log.events.end());
  EXPECT_EQ(log.events, (std::vector<std::string>{"deactivate b", "deactivate c", "dispose b", "dispose c",
                                                  "update a:a->a"}));
  EXPECT_EQ(root.renderRoot()->child()->children().size(), 2u);
}

TEST(Elements, UnkeyedSiblingsMatchByPosition) {
  Log log;
  UiRoot root;
  root.setView(column({tag("x", log), tag("y", log)}, kTop));
  root.layoutFrame({100, 100});
  log.clear();
  // Only the names swap places. With no keys to follow, position decides which state gets which
  // view.
  root.setView(column({tag("y", log), tag("x", log)}, kTop));
  root.layoutFrame({100, 100});
  // Same type, no key: the states stay in place and take the new inputs.
  EXPECT_EQ(log.events, (std::vector<std::string>{"update x:x->y", "update y:y->x"}));
}

TEST(Elements, GlobalKeyMovesStateToAnotherParent) {
  Log log;
  GlobalKey k;
  UiRoot root;
  root.setView(row({column({tag("moved", log, k)}), column({sizedBox(1, 1)})}));
  root.layoutFrame({200, 100});
  // Kept to check identity: after the move the key must lead to this same object.
  auto* before = stateOf<Tag::S>(k);
  ASSERT_NE(before, nullptr);
  log.clear();

  // The keyed tag leaves the first column and becomes the second child of the other one, all in a
  // single update.
  root.setView(row({column({sizedBox(1, 1)}), column({sizedBox(1, 1), tag("moved", log, k)})}));
  root.layoutFrame({200, 100});
  // The old parent rebuilt first: deactivated, then brought back by its key.
  EXPECT_EQ(log.events, (std::vector<std::string>{"deactivate moved", "activate moved", "update moved:moved->moved"}));
  EXPECT_EQ(stateOf<Tag::S>(k), before);
  // The render node moved with it: the second column now has two children.
  RenderNode* second = root.renderRoot()->child()->children()[1].get();
  EXPECT_EQ(second->children().size(), 2u);
  // "moved" has five letters, hence 50; the node was laid out again in its new place.
  EXPECT_EQ(second->children()[1]->size().height, 50);
}

// The wrapper around a keyed child goes away in the same rebuild that puts
// the child elsewhere: the child comes out of the leaving subtree with its
// state.
TEST(Elements, GlobalKeyLeavesAWrapperThatGoes) {
  Log log;
  GlobalKey k;
  UiRoot root;
  // The tag sits below two wrappers that the next view drops, so the subtree it leaves is itself
  // being removed.
  root.setView(padding(1, clipRect(padding(2, tag("kept", log, k)))));
  root.layoutFrame({200, 100});
  auto* before = stateOf<Tag::S>(k);
  ASSERT_NE(before, nullptr);
  root.setView(padding(1, tag("kept", log, k)));
  root.layoutFrame({200, 100});
  EXPECT_EQ(stateOf<Tag::S>(k), before);
  // Being deactivated on the way is allowed here; being disposed is not.
  EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "dispose kept"), 0);
  // And back in again.
  root.setView(padding(1, clipRect(padding(2, tag("kept", log, k)))));
  root.layoutFrame({200, 100});
  EXPECT_EQ(stateOf<Tag::S>(k), before);
}

// The height is 10 plus a count kept in the state, so both a setState and a lost state would show
// in the layout.
class Counter : public StatefulView {
 public:
  explicit Counter(Log* l) : log(l) {}
  Log* log;
  class S : public State<Counter> {
   public:
    ViewPtr build(BuildContext&) override {
      ++view().log->builds;
      return sizedBox(10, 10 + count);
    }
    int count = 0;
  };
  std::unique_ptr<StateBase> createState() const override { return std::make_unique<S>(); }
};

TEST(Elements, SetStateRebuildsOnlyThatElement) {
  Log a, b;
  GlobalKey ka, kb;
  auto va = std::make_shared<Counter>(&a);
  va->key = ka;
  auto vb = std::make_shared<Counter>(&b);
  vb->key = kb;
  UiRoot root;
  root.setView(column({va, vb}, kTop));
  pump(root, {100, 100});
  // A full frame leaves no work pending, so a later request for a frame can only come from
  // setState.
  EXPECT_FALSE(root.needsFrame());
  a.clear();
  b.clear();

  // setState runs the change at once but only marks the element; the build waits for the next
  // frame, which is why the builds are counted after pump.
  stateOf<Counter::S>(kb)->setState([&] { stateOf<Counter::S>(kb)->count = 5; });
  EXPECT_TRUE(root.needsFrame());
  pump(root, {100, 100});
  EXPECT_EQ(a.builds, 0);
  EXPECT_EQ(b.builds, 1);
  // The untouched counter stays at 10, the other grows to 10 + 5 = 15.
  EXPECT_EQ(columnHeights(root), (std::vector<double>{10, 15}));
  EXPECT_FALSE(root.needsFrame());
}

// Mimics an asynchronous callback that keeps only a weak reference to the state it wants to report
// to.
TEST(Elements, LateAnswersSeeTheStateGone) {
  Log log;
  GlobalKey k;
  auto v = std::make_shared<Counter>(&log);
  v->key = k;
  UiRoot root;
  root.setView(v);
  root.layoutFrame({10, 10});
  std::weak_ptr<Counter::S> weak = stateOf<Counter::S>(k)->weakThis<Counter::S>();
  // The locked pointer is a temporary and dies with this statement, so the test does not itself
  // keep the state alive.
  ASSERT_TRUE(weak.lock()->mounted());
  root.setView(sizedBox(1, 1));
  root.layoutFrame({10, 10});
  // The test still holds the view through v, so this shows that the state goes with its element,
  // not with its view.
  EXPECT_TRUE(weak.expired());
}

// watch makes this view depend on the nearest provided int and shows the value as its height; a
// null result, meaning no value, gives 0.
class Reader : public StatelessView {
 public:
  explicit Reader(Log* l) : log(l) {}
  Log* log;
  ViewPtr build(BuildContext& ctx) const override {
    ++log->builds;
    const int* v = watch<int>(ctx);
    return sizedBox(10, v ? *v : 0);
  }
};

// The control for Reader: it counts builds too but watches nothing, so a changed scope must leave
// it alone.
class Plain : public StatelessView {
 public:
  explicit Plain(Log* l) : log(l) {}
  Log* log;
  ViewPtr build(BuildContext&) const override {
    ++log->builds;
    return sizedBox(10, 3);
  }
};

TEST(Elements, InheritedScopeRebuildsOnlyItsDependents) {
  Log reader, plain;
  // The same child views are reused, as a parent that did not change would.
  const ViewPtr body = column({std::make_shared<Reader>(&reader), std::make_shared<Plain>(&plain)}, kTop);
  UiRoot root;
  root.setView(provide<int>(7, body));
  root.layoutFrame({100, 100});
  EXPECT_EQ(columnHeights(root), (std::vector<double>{7, 3}));
  reader.clear();
  plain.clear();

  root.setView(provide<int>(7, body));  // equal value: nobody rebuilds
  root.layoutFrame({100, 100});
  EXPECT_EQ(reader.builds, 0);
  // The body is still the same object, so the one build of Reader can only come from its
  // dependency on the int.
  root.setView(provide<int>(12, body));
  root.layoutFrame({100, 100});
  EXPECT_EQ(reader.builds, 1);
  EXPECT_EQ(plain.builds, 0);
  EXPECT_EQ(columnHeights(root), (std::vector<double>{12, 3}));
}

TEST(Elements, SelectorRebuildsOnlyWhenTheSelectedValueChanges) {
  // Declared before the root because the selector listens to it for as long as the view is
  // mounted.
  ValueNotifier<std::pair<int, int>> model({1, 1});
  int builds = 0;
  UiRoot root;
  root.setView(center(selector<int>(
      model, [&] { return model.value().first; },
      [&](BuildContext&, const int& v) {
        ++builds;
        return sizedBox(10, v);
      })));
  pump(root, {100, 100});
  ASSERT_EQ(builds, 1);
  // Only the second number changes. The selector reads the first, still 1, so no frame is even
  // asked for.
  model.set({1, 2});
  EXPECT_FALSE(root.needsFrame());
  pump(root, {100, 100});
  EXPECT_EQ(builds, 1);
  // The selected number goes from 1 to 4, which must cause one build and a height of 4.
  model.set({4, 2});
  root.layoutFrame({100, 100});
  EXPECT_EQ(builds, 2);
  // The first child is the centering node, the second the box built by the selector.
  EXPECT_EQ(root.renderRoot()->child()->child()->size().height, 4);
}

TEST(Elements, ListenableSelectorMovesToANewListenableAndRereads) {
  ValueNotifier<int> a(1), b(20);
  std::vector<int> built;
  auto view = [&](const ValueNotifier<int>& source) {
    // Selects the value divided by 10 in whole numbers, so several source values count as equal: 1
    // and 5 both give 0.
    return center(listenableSelector<int, ValueNotifier<int>>(
        source, [](const ValueNotifier<int>& n) { return n.value() / 10; },
        [&](BuildContext&, const int& v) {
          built.push_back(v);
          return sizedBox(10, 10);
        }));
  };
  UiRoot root;
  root.setView(view(a));
  pump(root, {100, 100});
  EXPECT_TRUE(a.has_listeners());
  a.set(5);  // selects 0 again: no rebuild
  EXPECT_FALSE(root.needsFrame());
  // The view keeps its shape and only the source changes; the listener has to move from a to b and
  // the selection be read anew.
  root.setView(view(b));
  pump(root, {100, 100});
  EXPECT_FALSE(a.has_listeners());
  EXPECT_TRUE(b.has_listeners());
  b.set(31);
  pump(root, {100, 100});
  // One build for each selected value: 1 / 10 = 0, 20 / 10 = 2 and 31 / 10 = 3. The change of a to
  // 5 left no trace.
  EXPECT_EQ(built, (std::vector<int>{0, 2, 3}));
  root.setView(sizedBox(1, 1));
  pump(root, {100, 100});
  EXPECT_FALSE(b.has_listeners());  // torn down with its callback
}

// Records every hook of its state in order.
class Hooks : public StatefulView {
 public:
  Hooks(int v, std::vector<std::string>* l) : value(v), log(l) {}
  int value;
  std::vector<std::string>* log;
  class S : public State<Hooks> {
   public:
    void initState() override { view().log->push_back("init"); }
    void didChangeDependencies() override { view().log->push_back("dependencies"); }
    void didUpdateView(const Hooks& old) override {
      view().log->push_back("update " + std::to_string(old.value) + "->" + std::to_string(view().value));
    }
    void deactivate() override { view().log->push_back("deactivate"); }
    void dispose() override { view().log->push_back("dispose"); }
    ViewPtr build(BuildContext& ctx) override {
      // Reading the scale in build registers the dependency that later triggers
      // didChangeDependencies.
      const int* scale = watch<int>(ctx);
      view().log->push_back("build " + std::to_string(scale ? *scale : 0));
      return sizedBox(10, 10);
    }
  };
  std::unique_ptr<StateBase> createState() const override { return std::make_unique<S>(); }
};

TEST(Elements, StateHooksRunInTheirOrderOnce) {
  std::vector<std::string> log;
  UiRoot root;
  // Makes a new view object on every call, so the state gets an update even when the value is the
  // same.
  auto show = [&](int scale, int value) {
    root.setView(provide<int>(scale, std::make_shared<Hooks>(value, &log)));
    pump(root, {100, 100});
  };
  show(1, 1);
  show(1, 2);  // new inputs
  show(3, 2);  // equal inputs in a new view, and an inherited value it reads
  root.setView(sizedBox(1, 1));
  pump(root, {100, 100});
  // An extra frame after the removal, to show that deactivate and dispose do not run again.
  pump(root, {100, 100});
  // The third show brings an update and a changed dependency at once, yet both lead to a single
  // "build 3".
  EXPECT_EQ(log, (std::vector<std::string>{"init", "dependencies", "build 1", "update 1->2", "build 1",
                                           "update 2->2", "dependencies", "build 3", "deactivate", "dispose"}));
}

TEST(Elements, ListenableBuilderFollowsItsSourceAndLetsGo) {
  ChangeNotifier source;
  int builds = 0;
  UiRoot root;
  root.setView(listenableBuilder(source, [&](BuildContext&) {
    ++builds;
    return sizedBox(1, 1);
  }));
  root.layoutFrame({10, 10});
  source.notify_listeners();
  source.notify_listeners();  // one rebuild per frame however often it fires
  root.layoutFrame({10, 10});
  // One build when mounted and one for the two notifications together.
  EXPECT_EQ(builds, 2);
  root.setView(sizedBox(1, 1));
  root.layoutFrame({10, 10});
  EXPECT_FALSE(source.has_listeners());
}

TEST(Elements, ParentDataFollowsTheView) {
  UiRoot root;
  auto build = [](int a, int b) { return row({expanded(sizedBox({}, 10), a), expanded(sizedBox({}, 10), b)}); };
  root.setView(build(1, 1));
  root.layoutFrame({100, 20});
  // Kept across the next setView: the row is updated in place, so its render node stays the same.
  RenderNode* r = root.renderRoot()->child();
  EXPECT_EQ(r->children()[0]->size().width, 50);
  root.setView(build(3, 1));
  root.layoutFrame({100, 20});
  // Factors 3 and 1 split the width of 100 into 75 and 25, so the second child starts at 75.
  EXPECT_EQ(r->children()[0]->size().width, 75);
  EXPECT_EQ(r->children()[1]->rectIn(r).left, 75);
}

// A rebuild that leaves the placement as it was neither lays the parent out
// again nor repaints the layer around it.
TEST(Elements, AnUnchangedParentDataLeavesTheParentsLayoutAndLayerAlone) {
  UiRoot root;
  auto build = [](int a) {
    return repaintBoundary(row({expanded(sizedBox({}, 10), a), expanded(sizedBox({}, 10), 1)}));
  };
  root.setView(build(1));
  CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 20));
  CairoContext cr(cairo_create(img.get()));
  root.render(cr.get(), {100, 20});
  // Walks down to the boundary, since the root may have other nodes above it.
  RenderNode* layer = root.renderRoot();
  while (layer && !layer->isRepaintBoundary()) layer = layer->child();
  ASSERT_TRUE(layer);
  RenderNode* r = layer->child();
  // The checks below compare against these counts, so the work done by the first frame does not
  // matter.
  const int layouts = r->debugLayoutCount(), paints = layer->debugPaintCount();
  // New view objects with the same factors: the parent data is set again but does not differ.
  root.setView(build(1));
  root.render(cr.get(), {100, 20});
  EXPECT_EQ(r->debugLayoutCount(), layouts);
  EXPECT_EQ(layer->debugPaintCount(), paints);
  root.setView(build(3));
  root.render(cr.get(), {100, 20});
  EXPECT_EQ(r->debugLayoutCount(), layouts + 1) << "a new flex factor lays the row out";
  EXPECT_EQ(layer->debugPaintCount(), paints + 1);
  // The same 3 to 1 split of 100 as the visible result of that one extra layout.
  EXPECT_EQ(r->children()[0]->size().width, 75);
}

TEST(Elements, MeasuresADescendantInAnAncestorsCoordinates) {
  GlobalKey k;
  UiRoot root;
  root.setView(padding(EdgeInsets::only(5, 7, 0, 0), column({sizedBox(10, 20), keyed(k, sizedBox(30, 40))}, kTop)));
  root.layoutFrame({100, 100});
  // Left is the padding of 5; top is the padding of 7 plus the 20 of the box above, 27. The size
  // is the keyed box's own.
  EXPECT_EQ(k.currentElement()->boundsIn(), Rect::fromLTWH(5, 27, 30, 40));
}

// A layout builder builds from the width its parent gives it (the row's
// rest, not the window), again only when that width, its view or a
// dependency changes; its child's state is kept across those builds.
TEST(Elements, ALayoutBuilderBuildsFromTheWidthItIsLaidOutWith) {
  Log log;
  std::vector<double> widths;
  UiRoot root;
  auto show = [&](int scale) {
    root.setView(provide(
        scale, row({sizedBox(100, 10),
                    expanded(layoutBuilder([&](BuildContext& ctx, const BoxConstraints& c) {
                      // Logs width times scale, so one number shows which constraint and which
                      // inherited value a build used.
                      widths.push_back(c.maxWidth * *watch<int>(ctx));
                      // The key and type stay the same while the name changes at 312, so the tag's
                      // state should survive the switch.
                      return column({tag(c.maxWidth >= 312 ? "wide" : "n", log, "t")}, kTop);
                    }))})));
  };
  show(1);
  pump(root, {411, 100});
  // The fixed box takes 100 of 411, leaving 311. That is just below the limit, so the tag is "n"
  // with a height of 10.
  EXPECT_EQ(widths, (std::vector<double>{311}));
  RenderNode* built = root.renderRoot()->child()->children()[1].get();
  EXPECT_EQ(built->size().height, 10) << "sized as its child";
  pump(root, {411, 100});
  EXPECT_EQ(widths.size(), 1u) << "the same width builds nothing";
  pump(root, {412, 100});
  // One more pixel gives 412 - 100 = 312, the first width that counts as wide; four letters make
  // the height 40.
  EXPECT_EQ(widths.back(), 312);
  EXPECT_EQ(root.renderRoot()->child()->children()[1]->size().height, 40);
  show(2);  // a new view and a changed dependency
  pump(root, {412, 100});
  // The width is still 312 and the scale is now 2, hence 624.
  EXPECT_EQ(widths.back(), 624);
  // A single init over three builds proves that the state was kept.
  EXPECT_EQ(log.events,
            (std::vector<std::string>{"init n", "update n:n->wide", "update n:wide->wide"}));
}

}  // namespace
}  // namespace zevo::kit
