// The toolkit's layer folders include only their own layer and the ones
// below it, and nothing outside the core includes the core's private
// sources: the UI and the core share only the contract folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lowest first; the order toolkit/ui/CMakeLists.txt documents.
constexpr std::array<std::string_view, 11> kLayers = {
    "foundation", "scheduler", "animation", "painting", "text",     "gestures",
    "rendering",  "widgets",   "scrolling", "images",   "overlays",
};

// Includes of the core's private sources that stay allowed: the binding's
// codec test checks its decoder against the core's own encoder.
const std::set<std::string> kCoreIncludeExceptions = {
    "ui/base/native/tests/binding_codec_test.cpp",
};

// The result is the height of the layer, with 0 the lowest. Unknown names give -1, which is below
// every layer and so can't count as a higher one.
int layerIndex(std::string_view name) {
  auto it = std::find(kLayers.begin(), kLayers.end(), name);
  return it == kLayers.end() ? -1 : static_cast<int>(it - kLayers.begin());
}

bool isSource(const fs::path& p) {
  const auto ext = p.extension();
  return ext == ".h" || ext == ".cpp";
}

// Compares whole path components, so a file named tests.cpp does not match. Callers pass a path
// relative to the source root; with an absolute one, a checkout below a folder called tests would
// exempt everything.
bool inTestsFolder(const fs::path& relative) {
  return std::any_of(relative.begin(), relative.end(),
                     [](const fs::path& part) { return part == "tests"; });
}

std::vector<std::string> quotedIncludes(const fs::path& file) {
  // Matches quoted includes at the start of a line, with optional blanks around the hash.
  // Angle-bracket includes and lines commented out with slashes are passed over. Static, so the
  // pattern is compiled once.
  static const std::regex include(R"re(^\s*#\s*include\s+"([^"]+)")re");
  std::vector<std::string> out;
  std::ifstream in(file);
  std::string line;
  // The match points into line, so the captured path has to be copied into out before the next
  // line is read.
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_search(line, m, include)) out.push_back(m[1]);
  return out;
}

// Layer of an include path "toolkit/ui/<layer>/…", or -1.
int includedLayer(const std::string& include) {
  constexpr std::string_view prefix = "toolkit/ui/";
  // rfind() with position 0 is a starts-with test.
  if (include.rfind(prefix, 0) != 0) return -1;
  const auto rest = include.substr(prefix.size());
  const auto slash = rest.find('/');
  // For "toolkit/ui/widgets/view.h" the rest is "widgets/view.h", which gives "widgets" and index
  // 7. A file directly in toolkit/ui has no further slash and belongs to no layer.
  return slash == std::string::npos ? -1 : layerIndex(rest.substr(0, slash));
}

const fs::path kRoot = ZEVO_SOURCE_DIR;

TEST(ToolkitLayering, NoLayerIncludesAHigherOne) {
  // Guards against passing with nothing examined, for example when a filter rejects every file.
  int checked = 0;
  std::vector<std::string> violations;
  for (auto layer : kLayers) {
    const fs::path dir = kRoot / "toolkit/ui" / layer;
    // Stops here if a layer folder was renamed or removed, since iterating over a missing
    // directory would throw.
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      const auto relative = fs::relative(entry.path(), kRoot);
      // Files in tests folders are exempt from the order of layers.
      if (!entry.is_regular_file() || !isSource(entry.path()) || inTestsFolder(relative)) continue;
      ++checked;
      // Including the same or a lower layer is fine. A file in painting (3) that includes widgets
      // (7) is reported, while foundation (0) passes.
      for (const auto& inc : quotedIncludes(entry.path()))
        if (includedLayer(inc) > layerIndex(layer))
          violations.push_back(relative.string() + " includes " + inc);
    }
  }
  EXPECT_GT(checked, 0);
  // Violations are collected first and reported one by one, so a single run shows them all.
  for (const auto& v : violations) ADD_FAILURE() << v;
}

TEST(ToolkitLayering, EveryToolkitUiSourceSitsInALayer) {
  // Not recursive on purpose: it looks at files directly in toolkit/ui. CMakeLists.txt may stay
  // there because isSource() rejects it.
  for (const auto& entry : fs::directory_iterator(kRoot / "toolkit/ui"))
    if (entry.is_regular_file() && isSource(entry.path()))
      ADD_FAILURE() << entry.path().filename() << " sits outside the layer folders";
}

TEST(ToolkitLayering, OnlyTheCoreIncludesItsPrivateSources) {
  std::vector<std::string> violations;
  for (auto top : {"ui", "toolkit", "host"}) {
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / top)) {
      // Tests are checked here too, unlike in the layer test, so a test that needs core sources
      // has to be listed in the exceptions.
      if (!entry.is_regular_file() || !isSource(entry.path())) continue;
      const auto relative = fs::relative(entry.path(), kRoot).string();
      // The lookup is by exact text, so an exception has to be spelled as the full path from the
      // source root.
      if (kCoreIncludeExceptions.count(relative)) continue;
      for (const auto& inc : quotedIncludes(entry.path()))
        if (inc.rfind("core/src/", 0) == 0) violations.push_back(relative + " includes " + inc);
    }
  }
  for (const auto& v : violations) ADD_FAILURE() << v;
}

// The checks see a violation when there is one.
TEST(ToolkitLayering, IncludeParsingTable) {
  EXPECT_EQ(includedLayer("toolkit/ui/widgets/view.h"), layerIndex("widgets"));
  EXPECT_EQ(includedLayer("toolkit/ui/foundation/geometry.h"), 0);
  EXPECT_EQ(includedLayer("toolkit/ui/tests/golden.h"), -1);
  EXPECT_EQ(includedLayer("toolkit/async/task.h"), -1);
  EXPECT_EQ(includedLayer("toolkit/ui/view.h"), -1);
  EXPECT_TRUE(inTestsFolder("toolkit/ui/widgets/tests/element_test.cpp"));
  EXPECT_FALSE(inTestsFolder("toolkit/ui/widgets/element.cpp"));
}

}  // namespace
