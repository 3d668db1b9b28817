#include "core/components/provider-youtube/stream_format.h"

#include <charconv>


namespace zevo::core::youtube {

using nlohmann::json;

namespace {

std::optional<uint64_t> number_member(const json& obj, const char* name) {
  auto it = obj.find(name);
  if (it == obj.end()) return std::nullopt;
  if (it->is_number_unsigned()) return it->get<uint64_t>();
  if (it->is_number_integer() && it->get<int64_t>() >= 0) return static_cast<uint64_t>(it->get<int64_t>());
  if (it->is_string()) {
    const auto& s = it->get_ref<const std::string&>();
    uint64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec == std::errc{} && p == s.data() + s.size()) return v;
  }
  return std::nullopt;
}

}  // namespace

std::expected<std::vector<AudioFormat>, std::string> direct_audio_formats(const json& answer) {
  if (!answer.is_object()) return std::unexpected(std::string("player answer is not an object"));
  std::string status;
  std::string reason;
  if (auto ps = answer.find("playabilityStatus"); ps != answer.end() && ps->is_object()) {
    if (auto s = ps->find("status"); s != ps->end() && s->is_string()) status = s->get<std::string>();
    if (auto r = ps->find("reason"); r != ps->end() && r->is_string()) reason = r->get<std::string>();
  }
  if (status != "OK") {
    if (status.empty()) return std::unexpected(std::string("player answer has no playability status"));
    return std::unexpected(reason.empty() ? status : status + ": " + reason);
  }
  std::vector<AudioFormat> out;
  auto sd = answer.find("streamingData");
  if (sd == answer.end() || !sd->is_object()) return out;
  auto formats = sd->find("adaptiveFormats");
  if (formats == sd->end() || !formats->is_array()) return out;
  for (const auto& f : *formats) {
    if (!f.is_object()) continue;
    auto mime = f.find("mimeType");
    auto url = f.find("url");
    if (mime == f.end() || !mime->is_string() || url == f.end() || !url->is_string()) continue;
    const auto& m = mime->get_ref<const std::string&>();
    if (!m.starts_with("audio/")) continue;
    const auto& u = url->get_ref<const std::string&>();
    if (!u.starts_with("https://") && !u.starts_with("http://")) continue;
    AudioFormat a;
    a.url = u;
    a.content_type = m.substr(0, m.find(';'));
    while (!a.content_type.empty() && a.content_type.back() == ' ') a.content_type.pop_back();
    if (auto itag = number_member(f, "itag")) a.itag = static_cast<int>(*itag);
    a.bitrate = number_member(f, "averageBitrate").value_or(number_member(f, "bitrate").value_or(0));
    a.content_length = number_member(f, "contentLength");
    out.push_back(std::move(a));
  }
  return out;
}

std::optional<AudioFormat> choose_audio_format(const std::vector<AudioFormat>& formats, uint64_t preferred_bps) {
  const AudioFormat* best = nullptr;
  if (preferred_bps == 0) {
    for (const auto& f : formats)
      if (!best || f.bitrate > best->bitrate) best = &f;
  } else {
    for (const auto& f : formats)
      if (f.bitrate <= preferred_bps && (!best || f.bitrate > best->bitrate)) best = &f;
    if (!best) {
      for (const auto& f : formats)
        if (!best || f.bitrate < best->bitrate) best = &f;
    }
  }
  if (!best) return std::nullopt;
  return *best;
}

}  // namespace zevo::core::youtube
