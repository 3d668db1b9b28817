#pragma once
// Pictures of a real window on a test's X server, for program tests that
// look at what the program shows and find where to click.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zevo::test {

// An RGB picture of a window or part of it.
struct Shot {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB, row by row
  bool empty() const { return rgb.empty(); }
  std::uint32_t at(int x, int y) const { return rgb[std::size_t(y) * width + x]; }
  // Pixels in the box whose brightest channel is within lo..hi.
  int count(int x0, int y0, int x1, int y1, int lo, int hi) const;
  struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 past the last pixel
    int centreX() const { return (x0 + x1) / 2; }
    int centreY() const { return (y0 + y1) / 2; }
  };
  // The bounding box of the pixels of `colour` (each channel within
  // `tolerance`), or none when fewer than `atLeast` match: a button's fill
  // is found wherever the layout put it.
  std::optional<Box> find(std::uint32_t colour, int tolerance = 2, int atLeast = 50) const;
  // The same within the rows y0 .. y1 − 1.
  std::optional<Box> findInRows(std::uint32_t colour, int y0, int y1, int tolerance = 2,
                                int atLeast = 50) const;
  bool writePng(const std::filesystem::path& path) const;
};

// A connection to `display` that takes pictures of its windows.
class Screen {
 public:
  explicit Screen(const std::string& display);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  bool ok() const { return dpy_ != nullptr; }
  // The X window `window`, or the box x, y, w × h of it; empty while it is
  // not mapped or no longer there.
  Shot grab(unsigned long window, int x = 0, int y = 0, int w = 0, int h = 0);

 private:
  void* dpy_;  // Display*
};

// Waits until the box x, y, w × h of `window` (all of it when w is 0)
// holds still: two pictures `every` apart are alike (but for a few specks,
// such as falling snowflakes), so an animation or a fade has ended. The
// last picture; empty when the box never held still within `limit`.
Shot settled_shot(Screen& screen, unsigned long window, int x, int y, int w, int h,
                  std::chrono::milliseconds limit = std::chrono::seconds(10),
                  std::chrono::milliseconds every = std::chrono::milliseconds(250));
// The same once the box also differs from `before`: what a click brought
// up has come and settled.
Shot changed_shot(Screen& screen, unsigned long window, int x, int y, int w, int h,
                  const Shot& before, std::chrono::milliseconds limit = std::chrono::seconds(10),
                  std::chrono::milliseconds every = std::chrono::milliseconds(250));

// Pictures of a window for a person to look at, written to the folder that
// ZEVO_TEST_SHOTS names (none when it is unset): `take` numbers them in the
// order taken ("3_name.png"), `keep` writes one as it is named.
class TestShots {
 public:
  TestShots(Screen& screen, unsigned long window);
  // Always kept, in `dir` (e.g. test_shots_dir's).
  TestShots(Screen& screen, unsigned long window, std::filesystem::path dir);
  // A picture of the whole window, written as the next number's.
  Shot take(const std::string& name);
  void keep(const Shot& shot, const std::string& name) const;
  // Copies a file (such as the program's log) into the folder.
  void keepFile(const std::filesystem::path& file) const;
  bool on() const { return !dir_.empty(); }

 private:
  Screen& screen_;
  unsigned long window_;
  std::filesystem::path dir_;
  int taken_ = 0;
};

}  // namespace zevo::test
