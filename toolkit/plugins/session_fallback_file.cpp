/*
 * Keeps a small map of texts in one JSON file that is written whole on a change. put and remove
 * load the map with read, alter it and pass it to write, so of two overlapping changes one would
 * be lost. The size limit holds in both directions, for reading and for writing.
 */
#include "toolkit/plugins/session_fallback_file.h"

#include <nlohmann/json.hpp>
#include <system_error>

#include "toolkit/json/bounded_json.h"
#include "toolkit/plugins/plugin_error.h"
#include "toolkit/plugins/private_file.h"
#include "toolkit/plugins/regular_file.h"

namespace zevo::kit {

std::map<std::string, std::string> SessionFallbackFile::read() const {
  std::map<std::string, std::string> out;
  const std::optional<std::string> text = read_regular_file(path_, kMaxBytes);
  if (!text) return out;
  auto json = parse_bounded_json(*text, kMaxBytes);
  if (!json || !json->is_object()) return out;
  for (auto& [k, v] : json->items())
    if (v.is_string()) out.emplace(k, v.get<std::string>());
  return out;
}

std::optional<std::string> SessionFallbackFile::get(const std::string& key) const {
  auto map = read();
  auto it = map.find(key);
  if (it == map.end() || it->second.empty()) return std::nullopt;
  return it->second;
}

void SessionFallbackFile::write(const std::map<std::string, std::string>& map) const {
  if (map.empty()) {
    std::error_code ec;
    // Removing an absent file is no error, so writing an empty map twice succeeds.
    std::filesystem::remove(path_, ec);
    if (ec) throw PluginError("cannot delete " + path_.string() + ": " + ec.message());
    return;
  }
  nlohmann::json json = nlohmann::json::object();
  for (auto& [k, v] : map) json[k] = v;
  std::string text;
  try {
    text = json.dump();
  } catch (const nlohmann::json::exception& e) {
    throw PluginError(std::string("cannot encode the fallback file: ") + e.what());  // not UTF-8
  }
  // Checked before the old file is touched. Exactly 1048576 bytes pass and one more throws; the
  // message shows 1048576 >> 10 = 1024 KB.
  if (text.size() > kMaxBytes)
    throw PluginError("the fallback file would pass " + std::to_string(kMaxBytes >> 10) + " KB");
  write_private_file(path_, text);
}

void SessionFallbackFile::put(const std::string& key, const std::string& value) const {
  auto map = read();
  map[key] = value;
  write(map);
}

void SessionFallbackFile::remove(const std::string& key) const {
  auto map = read();
  if (map.erase(key) == 0) return;
  // Erasing the last key leaves an empty map, for which write deletes the file.
  write(map);
}

}  // namespace zevo::kit
