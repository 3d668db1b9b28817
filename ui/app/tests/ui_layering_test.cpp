// The ui rooms in one order, lowest first. A room includes only its own
// room and the ones below it, and links only their modules; a lower room
// reaches a higher one through a hook the higher one installs. ui/app, the
// composition root, is on top and no other room includes it. Tests are
// harnesses and may include any room.
//
//   base            shared app state: ports, navigation, i18n, preferences,
//                   revision counters, the core's API, theme presets
//   service         the maker's service: client, session, sync, realtime
//   player          the playback controller over the engine
//   common          shared pieces: theme colours, controls, dialogs, tracks
//   shell           the main shell's frame, search, banner, ambient layers
//   catalogue … settings   the feature rooms, each below the rooms that use it
//   app             entry, root view, main shell, start-up

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 19> kRooms = {
    "base",    "service",        "player", "common",    "shell", "catalogue", "wave",
    "stats",   "library",        "lyrics", "downloads", "menus", "account",   "social",
    "profile", "player_screens", "home",   "settings",  "app",
};

// "<file> includes <path>" (or "<module> links <module>") lines that stay
// allowed, each with its reason. Empty: every room keeps the order.
const std::set<std::string> kExceptions = {};

const fs::path kRoot = ZEVO_SOURCE_DIR;

int roomIndex(std::string_view room) {
  auto it = std::find(kRooms.begin(), kRooms.end(), room);
  return it == kRooms.end() ? -1 : static_cast<int>(it - kRooms.begin());
}

// The room of a repository path "ui/<room>/…", or "" for any other path.
std::string roomOf(std::string_view path) {
  constexpr std::string_view prefix = "ui/";
  if (path.rfind(prefix, 0) != 0) return {};
  const auto rest = path.substr(prefix.size());
  const auto slash = rest.find('/');
  return slash == std::string_view::npos ? std::string() : std::string(rest.substr(0, slash));
}

bool inTestsFolder(const fs::path& relative) {
  return std::any_of(relative.begin(), relative.end(),
                     [](const fs::path& part) { return part == "tests"; });
}

std::vector<std::string> quotedIncludes(std::istream& in) {
  static const std::regex include(R"re(^\s*#\s*include\s+"([^"]+)")re");
  std::vector<std::string> out;
  std::string line;
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_search(line, m, include)) out.push_back(m[1]);
  return out;
}

struct Include {
  std::string file;  // repository-relative
  std::string path;  // as written
};

// Every quoted include of a ui room in a ui source outside the tests folders.
std::vector<Include> roomIncludes() {
  std::vector<Include> out;
  for (const auto& entry : fs::recursive_directory_iterator(kRoot / "ui")) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const auto relative = fs::relative(entry.path(), kRoot);
    if (inTestsFolder(relative)) continue;
    std::ifstream in(entry.path());
    for (auto& inc : quotedIncludes(in))
      if (!roomOf(inc).empty()) out.push_back({relative.string(), std::move(inc)});
  }
  return out;
}

// An include that climbs: from a room to a higher one.
bool climbs(const std::string& file, const std::string& include) {
  const int from = roomIndex(roomOf(file));
  const int to = roomIndex(roomOf(include));
  return from >= 0 && to > from;
}

// The ui modules of a CMakeLists.txt text with the libraries each links
// (test binaries are left out: they link whatever their harness needs).
std::map<std::string, std::vector<std::string>> modulesIn(const std::string& text) {
  static const std::regex module(R"re(zevo_module\(\s*(\w+)([^)]*)\))re");
  std::map<std::string, std::vector<std::string>> out;
  for (std::sregex_iterator it(text.begin(), text.end(), module), end; it != end; ++it) {
    const std::string body = (*it)[2];
    std::vector<std::string> libs;
    const auto at = body.find("LIBS");
    if (at != std::string::npos) {
      std::istringstream words(body.substr(at + 4));
      for (std::string w; words >> w;) libs.push_back(w);
    }
    out[(*it)[1]] = std::move(libs);
  }
  return out;
}

TEST(UiLayering, EveryUiFolderIsARoomInTheOrder) {
  for (const auto& entry : fs::directory_iterator(kRoot / "ui")) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory()) {
      EXPECT_GE(roomIndex(name), 0) << "ui/" << name << " has no place in the rooms' order";
    } else {
      ADD_FAILURE() << "ui/" << name << " sits outside the rooms";
    }
  }
  for (auto room : kRooms) EXPECT_TRUE(fs::is_directory(kRoot / "ui" / room)) << room;
}

TEST(UiLayering, NoRoomIncludesAHigherOne) {
  const auto includes = roomIncludes();
  EXPECT_GT(includes.size(), 1000u);  // the walk saw the rooms
  for (const auto& inc : includes) {
    const std::string line = inc.file + " includes " + inc.path;
    if (climbs(inc.file, inc.path) && !kExceptions.count(line)) ADD_FAILURE() << line;
  }
}

TEST(UiLayering, NoTwoRoomsIncludeEachOther) {
  std::set<std::pair<std::string, std::string>> edges;
  for (const auto& inc : roomIncludes()) {
    const std::string a = roomOf(inc.file), b = roomOf(inc.path);
    if (a != b && !kExceptions.count(inc.file + " includes " + inc.path)) edges.insert({a, b});
  }
  for (const auto& [a, b] : edges)
    if (a < b && edges.count({b, a}))
      ADD_FAILURE() << "ui/" << a << " and ui/" << b << " include each other";
}

TEST(UiLayering, NoModuleLinksAHigherRoom) {
  std::map<std::string, std::string> roomOfModule;
  std::map<std::string, std::vector<std::string>> links;
  for (const auto& entry : fs::recursive_directory_iterator(kRoot / "ui")) {
    if (!entry.is_regular_file() || entry.path().filename() != "CMakeLists.txt") continue;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string room = roomOf(fs::relative(entry.path(), kRoot).string());
    for (auto& [name, libs] : modulesIn(text)) {
      roomOfModule[name] = room;
      links[name] = std::move(libs);
    }
  }
  EXPECT_GT(links.size(), 50u);
  for (const auto& [name, libs] : links)
    for (const auto& lib : libs) {
      auto it = roomOfModule.find(lib);
      if (it == roomOfModule.end()) continue;
      const std::string line = name + " links " + lib;
      if (roomIndex(it->second) > roomIndex(roomOfModule[name]) && !kExceptions.count(line))
        ADD_FAILURE() << line << " (ui/" << roomOfModule[name] << " below ui/" << it->second << ")";
    }
}

// The checks see a violation when there is one.
TEST(UiLayering, ParsingTable) {
  EXPECT_EQ(roomOf("ui/base/settings_store.h"), "base");
  EXPECT_EQ(roomOf("ui/shell/frame/shell_slots.h"), "shell");
  EXPECT_EQ(roomOf("toolkit/ui/widgets/view.h"), "");
  EXPECT_EQ(roomOf("ui/README"), "");
  const struct {
    const char* file;
    const char* include;
    bool climbs;
  } cases[] = {
      {"ui/service/api_client.cpp", "ui/base/app_ports.h", false},
      {"ui/service/api_client.cpp", "ui/player/player_controller.h", true},
      {"ui/profile/profile_page.cpp", "ui/social/profile_comments.h", false},
      {"ui/social/room_panel.h", "ui/profile/user_summary.h", true},
      {"ui/settings/settings_page.cpp", "ui/app/root_app.h", true},
      {"ui/app/ui_entry.cpp", "ui/settings/settings_page.h", false},
      {"ui/home/home_page.cpp", "ui/home/home_model.h", false},
      {"ui/home/home_page.cpp", "toolkit/ui/widgets/view.h", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(climbs(c.file, c.include), c.climbs) << c.file << " " << c.include;
  EXPECT_TRUE(inTestsFolder("ui/base/tests/fakes.h"));
  EXPECT_FALSE(inTestsFolder("ui/base/app_ports.h"));
  std::istringstream source(
      "#include \"ui/base/a.h\"\n  #  include \"ui/shell/b.h\"\n#include <vector>\n");
  EXPECT_EQ(quotedIncludes(source), (std::vector<std::string>{"ui/base/a.h", "ui/shell/b.h"}));
  const auto modules = modulesIn(
      "zevo_module(zevo_ui_x DELIVERABLE ui\n  SOURCES x.cpp\n  LIBS zevo_ui_y zevo::dep::glib)\n"
      "zevo_test(ui_x_test LABEL shell SOURCES t.cpp LIBS zevo_ui_z)\n"
      "zevo_module(zevo_ui_w DELIVERABLE ui SOURCES w.cpp)\n");
  ASSERT_EQ(modules.size(), 2u);
  EXPECT_EQ(modules.at("zevo_ui_x"), (std::vector<std::string>{"zevo_ui_y", "zevo::dep::glib"}));
  EXPECT_TRUE(modules.at("zevo_ui_w").empty());
}

}  // namespace
