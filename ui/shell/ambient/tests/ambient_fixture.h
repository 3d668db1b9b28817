/*
 * Gives widget tests an AmbientEnv whose pointers lead to members of the same harness, so a test
 * steers the layers by setting notifiers and then drawing. frame() renders the mounted view into a
 * fresh image surface, while advance() first moves the harness time and begins a display frame,
 * which lets clock-driven work run. Colour lookups go through FakeAccents, which holds requests
 * until the test calls answer().
 */
#pragma once
// An ambient environment of the test's own: notifiers, lifecycle, a clock on
// the test root's scheduler and artwork accents answered by hand.

#include <cairo.h>

#include <map>
#include <string>
#include <vector>

#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "ui/shell/ambient/ambient_env.h"

namespace zevo::ui::testing_ambient {

struct FakeAccents {
  std::map<std::string, std::uint32_t> cache;
  std::vector<std::pair<std::string, std::function<void(std::optional<std::uint32_t>)>>> waiting;
  // Both callbacks capture this, so the object has to stay where it was built: a copy would still
  // read and fill the first one's containers.
  AccentSource source{
      [this](const std::string& url) -> std::optional<std::uint32_t> {
        auto it = cache.find(url);
        if (it == cache.end()) return std::nullopt;
        return it->second;
      },
      [this](const std::string& url, std::function<void(std::optional<std::uint32_t>)> done) {
        waiting.emplace_back(url, std::move(done));
      }};
  // Answers the oldest waiting request.
  void answer(std::optional<std::uint32_t> c) {
    // Copied out and erased before the callback runs, because the callback may queue another
    // request and change the vector. There must be a waiting request, since front() on an empty
    // vector is undefined.
    auto [url, done] = waiting.front();
    waiting.erase(waiting.begin());
    // A null answer reaches the callback but is not cached, so a later lookup of that URL misses
    // again.
    if (c) cache[url] = *c;
    done(c);
  }
};

struct AmbientHarness {
  AmbientHarness() {
    env.theme = &theme;
    env.cover = &cover;
    env.quality = &quality;
    env.pausePolicy = &policy;
    env.newYearSnow = &snow;
    env.hiddenToTray = &hidden;
    env.minimized = &minimized;
    env.focused = &focused;
    env.lifecycle = &lifecycle;
    env.clock = &clock;
    env.accents = &accents.source;
    env.testBinding = [this] { return testBinding; };
  }
  // Unmounts the view while the notifiers, clock and env it reads still exist; members are
  // destroyed after this body.
  ~AmbientHarness() { root.setView(nullptr); }

  kit::CairoSurface frame(kit::Size size) {
    kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    root.render(cr.get(), size);
    return img;
  }
  // One display frame `ms` after the previous one.
  kit::CairoSurface advance(kit::Size size, double ms) {
    now += ms;
    // Milliseconds are scaled by 1000 here: the first 16 ms step passes 1016000.
    root.beginFrame(kit::FrameTime(std::int64_t(now * 1000)));
    return frame(size);
  }

  kit::UiRoot root;  // first: the clock below cancels its request on it
  kit::ValueNotifier<ProfileTheme> theme{ProfileTheme{}};
  kit::ValueNotifier<std::optional<std::uint32_t>> cover{std::nullopt};
  kit::ValueNotifier<kit::AnimationQuality> quality{kit::AnimationQuality::smooth};
  kit::ValueNotifier<kit::AnimPausePolicy> policy{kit::AnimPausePolicy::unfocused};
  kit::ValueNotifier<bool> snow{true};
  kit::ValueNotifier<bool> hidden{false}, minimized{false}, focused{true};
  kit::Lifecycle lifecycle;
  kit::AnimationClock clock{&root.scheduler()};
  FakeAccents accents;
  bool testBinding = false;
  AmbientEnv env;
  double now = 1000;
};

}  // namespace zevo::ui::testing_ambient
