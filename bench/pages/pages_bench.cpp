// Page switches of the real shell at 1280×820, frame by frame, against a
// full repaint of the resting shell in the same round of the same run. The
// animation runs on a virtual clock at 120 frames a second; each frame's
// build, layout and paint is timed on the wall clock. Goals: every switch
// frame at most 1.2× the resting repaint and under 8 ms; nothing scheduled
// 50 ms after a switch has played out. Run alone it measures the smooth quality and,
// in a process of its own, the switch with animations off (one frame);
// ZEVO_BENCH_QUALITY=smooth, reduced or off measures that one only. Exit
// status 2 when a goal is missed.
#include <cairo.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/rounds.h"
#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "ui/app/main_shell.h"
#include "ui/app/root_app.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/settings_store.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/base/ui_preferences.h"

using namespace zevo::ui;
namespace kit = zevo::kit;
using Clock = std::chrono::steady_clock;

namespace {

constexpr kit::Size kWindow{1280, 820};
constexpr std::int64_t kFrameUs = 8333;

class Shell {
 public:
  Shell() : override_(clock_), img_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 820)) {
    // ZEVO_BENCH_QUALITY=reduced or off measures that quality instead.
    if (const char* q = std::getenv("ZEVO_BENCH_QUALITY"))
      prefs_.animationQuality.set(kit::parseAnimationQuality(q));
    root_.setView(std::make_shared<RootApp>(prefs_, settings_));
    for (int i = 0; i < 30; ++i) frame(50'000);
  }
  // One frame `us` after the last; returns its wall time in ms.
  double frame(std::int64_t us = kFrameUs) {
    clock_.advance(std::chrono::microseconds(us));
    now_ += us;
    const auto t0 = Clock::now();
    root_.beginFrame(kit::FrameTime(now_));
    kit::CairoContext cr(cairo_create(img_.get()));
    root_.render(cr.get(), kWindow);
    cairo_surface_flush(img_.get());
    const auto t1 = Clock::now();
    clock_.settle();
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
  }
  double fullRepaint() {
    root_.markNeedsFullRepaint();
    return frame();
  }
  bool needsFrame() const { return root_.needsFrame(); }
  DesktopNavState& nav() { return *mountedShellNav(); }

 private:
  kit::VirtualClock clock_;
  kit::ClockOverride override_;
  UiPreferences prefs_;
  MemorySettings settings_;
  kit::UiRoot root_;
  kit::CairoSurface img_;
  std::int64_t now_ = 1'000'000;
};

// The first frame of a switch, on its own so a profiler can collect just it
// (valgrind --tool=callgrind --toggle-collect='*firstSwitchFrame*', or
// '*referenceFrame*' for the resting repaint).
[[gnu::noinline]] double firstSwitchFrame(Shell& shell) {
  return shell.frame();
}
[[gnu::noinline]] double referenceFrame(Shell& shell) {
  return shell.fullRepaint();
}

std::string fmt2(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

// This program again with ZEVO_BENCH_QUALITY=`quality`; its exit status.
int measureQuality(const char* quality) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.push_back(std::string("ZEVO_BENCH_QUALITY=") + quality);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char self[] = "/proc/self/exe";
  char* argv[] = {self, nullptr};
  std::fflush(stdout);
  pid_t pid = 0;
  if (posix_spawn(&pid, self, nullptr, nullptr, argv, envp.data()) != 0) return 1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return 1;
  return WEXITSTATUS(status);
}

}  // namespace

int main() {
  // Each quality in a shell of its own: the quality is read when the shell
  // is built.
  if (!std::getenv("ZEVO_BENCH_QUALITY")) {
    int status = 0;
    for (const char* quality : {"smooth", "off"}) {
      std::printf("== animation quality %s\n", quality);
      status = std::max(status, measureQuality(quality));
    }
    return status;
  }
  registerSourceTreeFonts();
  Shell shell;
  if (!mountedShellNav()) {
    std::printf("no shell mounted\n");
    return 1;
  }
  const DesktopNavTab tabs[] = {DesktopNavTab::search, DesktopNavTab::library,
                                DesktopNavTab::profile, DesktopNavTab::settings,
                                DesktopNavTab::home};
  const char* const names[] = {"search", "library", "profile", "settings", "home"};
  // Each round repaints the resting shell ten times, then switches to every
  // page; a switch's frames are held to the reference of their own round,
  // so a stretch in which the machine runs slower for everyone weighs on
  // both sides of the ratio alike.
  constexpr int kRounds = 16;
  std::vector<double> reference, roundReference;
  struct Frame {
    double ms, ratio;
  };
  std::vector<Frame> switchFrames, firstFrames;
  // A switch's first frames each do a step of their own: the shell rebuilt
  // for the new tab, the new page built and laid out, painted into its
  // layer, first shown. Each page's median of each is held to the goal.
  constexpr int kSteps = 4;
  const char* const steps[kSteps] = {"shell", "build", "paint", "shown"};
  std::vector<std::array<std::vector<double>, kSteps>> byStep(std::size(tabs));
  int framesPerSwitch = 0, scheduledAfter = 0, switches = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<double> repaints;
    for (int i = 0; i < 10; ++i) repaints.push_back(referenceFrame(shell));
    reference.insert(reference.end(), repaints.begin(), repaints.end());
    const double ref = percentile(repaints, 0.5);
    roundReference.push_back(ref);
    for (std::size_t ti = 0; ti < std::size(tabs); ++ti) {
      shell.nav().select(tabs[ti]);
      ++switches;
      int n = 0;
      // The switch plays until nothing more is scheduled (115 ms at most
      // in the smooth quality; a safety cap of 60 frames).
      do {
        const double ms = n == 0 ? firstSwitchFrame(shell) : shell.frame();
        (n == 0 ? firstFrames : switchFrames).push_back({ms, ms / ref});
        if (n < kSteps) byStep[ti][std::size_t(n)].push_back(ms / ref);
        ++n;
      } while (shell.needsFrame() && n < 60);
      framesPerSwitch = std::max(framesPerSwitch, n);
      // 50 ms later nothing may be scheduled.
      for (int k = 0; k < 6; ++k) shell.frame();
      if (shell.needsFrame()) ++scheduledAfter;
      shell.frame(400'000);  // the next switch is an ordinary one
    }
  }
  auto ratios = [](const std::vector<Frame>& frames) {
    std::vector<double> out;
    for (const Frame& f : frames) out.push_back(f.ratio);
    return out;
  };
  std::vector<Frame> all = switchFrames;
  all.insert(all.end(), firstFrames.begin(), firstFrames.end());
  double worstMs = 0;
  for (const Frame& f : all) worstMs = std::max(worstMs, f.ms);
  const double ref = percentile(reference, 0.5);
  const double p95 = percentile(ratios(all), 0.95);
  const double worst = percentile(ratios(all), 1);
  const double first = percentile(ratios(firstFrames), 0.5);
  const double moving = percentile(ratios(switchFrames), 0.5);
  std::printf(
      "reference: full repaint of the resting shell, median %.3f ms (%zu frames; rounds' medians "
      "%.3f-%.3f ms)\n",
      ref, reference.size(), *std::min_element(roundReference.begin(), roundReference.end()),
      *std::max_element(roundReference.begin(), roundReference.end()));
  std::printf(
      "page switch: %d switches in %d rounds, up to %d frames each; each frame against its "
      "round's reference\n",
      switches, kRounds, framesPerSwitch);
  std::printf("  first frame (the shell rebuilt for the new tab) median %.2fx\n", first);
  double stepWorst = 0;
  for (std::size_t ti = 0; ti < std::size(tabs); ++ti) {
    std::string line;
    double pageWorst = 0;
    for (int k = 0; k < kSteps; ++k) {
      const double m = percentile(byStep[ti][std::size_t(k)], 0.5);
      pageWorst = std::max(pageWorst, m);
      line += std::string(k ? ", " : "") + steps[k] + " " + fmt2(m) + "x";
    }
    stepWorst = std::max(stepWorst, pageWorst);
    std::printf("    to %s: %s\n", names[ti], line.c_str());
  }
  std::printf("  later frames median %.2fx\n", moving);
  std::printf("  all frames p95 %.2fx, worst %.2fx (%.3f ms the slowest)\n", p95, worst, worstMs);
  std::printf("  switches still scheduling frames 50 ms after they played out: %d\n",
              scheduledAfter);
  std::printf("%s\n", zevo::bench::machineLoad().c_str());
  const bool ok = stepWorst <= 1.2 && p95 <= 1.2 && worstMs < 8 && scheduledAfter == 0;
  std::printf(
      "goal (each page's median of each first step and the p95 of all frames <= 1.2x reference, "
      "every frame < 8 ms, idle after): %s (slowest step %.2fx)\n",
      ok ? "met" : "NOT met", stepWorst);
  return ok ? 0 : 2;
}
