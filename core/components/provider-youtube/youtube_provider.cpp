/*
 * Looks up tracks, related songs, artist pages and replay heatmaps on YouTube, and finds playable
 * audio for a video id. Music calls go through music_request(), which adds the cached visitor id
 * and renews it once when the site refuses it; web calls build their own client context.
 * stream_source() tries InnerTube, then the local music API, then yt-dlp, and download() can also
 * let yt-dlp write the file itself. Methods that send a request or start a tool for a video id
 * check the id first. The visitor id and its time are guarded by visitor_mutex_.
 */
#include "core/components/provider-youtube/youtube_provider.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

#include <fmt/core.h>

#include "core/components/provider-youtube/bounded_json.h"
#include "core/components/shared/outside_address.h"
#include "core/components/provider-youtube/stream_format.h"
#include "core/components/provider-youtube/yt_json.h"

namespace zevo::core::youtube {

using nlohmann::json;

namespace {

constexpr auto kVisitorLifetime = std::chrono::hours(6);

ProviderError bad_id() { return ProviderError::not_found("bad youtube id"); }

// Works byte by byte and leaves only the unreserved URL characters as they are: a space becomes
// %20, and a two-byte UTF-8 letter becomes two escapes. The loop variable is unsigned so that c >>
// 4 stays within 0 to 15 as an index into `hex`.
std::string percent_encode(std::string_view s) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Takes a JSON number or a string that is a number as a whole, so callers need not know which form
// an answer uses: 214 and "214" both give 214, "214s" gives nothing.
std::optional<double> number_of(const json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    double d = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // from_chars() also succeeds on a leading number, so the end pointer has to be checked too.
    if (ec == std::errc{} && p == s.data() + s.size()) return d;
  }
  return std::nullopt;
}

std::optional<double> member_number(const json& obj, const char* name) {
  // find() on a value that is not an object returns end(), so such input simply gives no number.
  auto it = obj.find(name);
  if (it == obj.end()) return std::nullopt;
  return number_of(*it);
}

// Walks the whole answer and appends a marker wherever an object has the three members of one of
// two known shapes. Times go from milliseconds to seconds, so a start of 2000 becomes 2.0. An
// object with only some of the members is not a marker, and its children are searched instead.
void collect_markers(const json& v, std::vector<ReplayMarker>& out) {
  if (v.is_object()) {
    auto start = member_number(v, "startMillis");
    auto length = member_number(v, "durationMillis");
    auto intensity = member_number(v, "intensityScoreNormalized");
    if (start && length && intensity) {
      out.push_back({*start / 1000.0, *length / 1000.0, *intensity});
      // A marker is a leaf: nothing below it is searched.
      return;
    }
    // The three variables are all overwritten, so a marker can't mix members of both shapes.
    start = member_number(v, "timeRangeStartMillis");
    length = member_number(v, "markerDurationMillis");
    intensity = member_number(v, "heatMarkerIntensityScoreNormalized");
    if (start && length && intensity) {
      out.push_back({*start / 1000.0, *length / 1000.0, *intensity});
      return;
    }
    for (const auto& [name, member] : v.get_ref<const json::object_t&>())
      if (member.is_structured()) collect_markers(member, out);
  } else if (v.is_array()) {
    for (const auto& e : v)
      if (e.is_structured()) collect_markers(e, out);
  }
}

// The first "browseId" of an artist channel ("UC...") in a search answer.
AnswerValue first_artist_browse_id(AnswerValue v) {
  // The value's own id is tried before its children. A browse id with another prefix does not end
  // the search; it goes on below.
  if (auto id = v.find("browseId"); id.is_string() && id.text()->starts_with("UC")) return id;
  AnswerValue hit;
  // Gives true once a hit is held. If the walk went on after that, the next child's result would
  // overwrite it.
  auto visit = [&](AnswerValue child) {
    if (child.is_structured()) hit = first_artist_browse_id(child);
    return static_cast<bool>(hit);
  };
  if (v.is_object())
    v.each_member([&](std::string_view, AnswerValue member) { return visit(member); });
  else
    v.each_element(visit);
  return hit;
}

// Applied to an artist id handed in by the caller: 1 to 100 characters, only letters, digits, "-"
// and "_".
bool is_valid_browse_id(std::string_view id) {
  if (id.empty() || id.size() > 100) return false;
  for (char c : id) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string first_line(std::string_view text) {
  size_t end = text.find('\n');
  // Without a newline `end` is npos and substr() takes the text to its end.
  std::string line(text.substr(0, end));
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  if (line.size() > 300) line.resize(300);
  return line;
}

}  // namespace

// An empty result means the answer has no markers; it is not an error.
std::vector<ReplayMarker> replay_markers(const json& next_answer) {
  std::vector<ReplayMarker> out;
  collect_markers(next_answer, out);
  return out;
}

// http_ is chosen from options_, not from the moved-from parameter, so options_ has to be declared
// before it in the class. A client passed in the options is kept as a pointer and must outlive the
// provider.
YouTubeProvider::YouTubeProvider(YouTubeOptions options)
    : options_(std::move(options)), http_(options_.http ? options_.http : &youtube_http_client()) {}

// The id goes in unescaped, so it has to have passed is_valid_video_id().
std::string YouTubeProvider::watch_url(std::string_view id) const {
  return options_.endpoints.web_base + "/watch?v=" + std::string(id);
}

// Returns the cached id while it is younger than kVisitorLifetime, otherwise fetches and stores a
// new one. A failed fetch is returned without touching the cache, so the next call tries again.
ProviderResult<std::string> YouTubeProvider::visitor_id() {
  {
    std::lock_guard lock(visitor_mutex_);
    // The steady clock keeps the age right when the system time is changed.
    if (visitor_ && std::chrono::steady_clock::now() - visitor_time_ < kVisitorLifetime) return *visitor_;
  }
  // Fetched without the lock: two callers at once may both fetch; the later
  // answer wins, and both are valid.
  auto fresh = fetch_visitor_id(http(), options_.endpoints);
  if (!fresh) return fresh;
  std::lock_guard lock(visitor_mutex_);
  visitor_ = *fresh;
  visitor_time_ = std::chrono::steady_clock::now();
  return fresh;
}

// Makes the next visitor_id() call fetch, whatever the age of the cached one.
void YouTubeProvider::forget_visitor_id() {
  std::lock_guard lock(visitor_mutex_);
  visitor_.reset();
}

// Sends one YouTube Music call and repeats it at most once. `body` is a copy, so adding the
// context does not change the caller's value.
ProviderResult<std::unique_ptr<AnswerDoc>> YouTubeProvider::music_request(std::string_view endpoint,
                                                                          json body) {
  for (int attempt = 0;; ++attempt) {
    auto visitor = visitor_id();
    if (!visitor) return std::unexpected(visitor.error());
    // Set on each round, so the second attempt carries the new visitor id and not the refused one.
    body["context"] = music_client_context(*visitor);
    int status = 0;
    auto answer = innertube_music_request_doc(http(), endpoint, body, options_.endpoints, &status);
    // Only 400 and 403 are taken as a sign of a stale visitor id. Any other failure is returned at
    // once, and so is the second answer, good or bad.
    if (answer || attempt > 0 || (status != 400 && status != 403)) return answer;
    forget_visitor_id();
  }
}

ProviderResult<std::vector<ProviderTrack>> YouTubeProvider::search(std::string_view query) {
  // A blank query gives an empty list without a request.
  if (query.find_first_not_of(" \t\r\n") == std::string_view::npos) return std::vector<ProviderTrack>{};
  auto answer = music_request("search", json{{"query", query}, {"params", kSongsFilter}});
  if (!answer) return std::unexpected(answer.error());
  std::vector<ProviderTrack> items;
  std::unordered_set<std::string> seen;
  // `seen` starts empty for each search, so a song is dropped only when it repeats within this
  // answer.
  parse_yt_item((*answer)->root(), items, seen);
  return items;
}

ProviderResult<ProviderTrack> YouTubeProvider::track_details(std::string_view id) {
  if (!is_valid_video_id(id)) return std::unexpected(bad_id());
  // The visitor id is optional here: if it can't be had, the request goes out with an empty one.
  auto visitor = visitor_id();
  json body{{"context", client_context(kWebClient, visitor ? *visitor : std::string())},
            {"videoId", id},
            {"contentCheckOk", true},
            {"racyCheckOk", true}};
  auto answer = innertube_request(http(), options_.endpoints.web_base, kWebClient, "player", body);
  if (!answer) return std::unexpected(answer.error());
  // An answer can parse well and still describe no video; without a "videoDetails" object the
  // result is not_found.
  const json* details = answer->is_object() && answer->contains("videoDetails") ? &(*answer)["videoDetails"] : nullptr;
  if (!details || !details->is_object())
    return std::unexpected(ProviderError::not_found(fmt::format("YouTube: no video {}", id)));
  ProviderTrack t;
  t.provider_id = "youtube";
  t.external_id = std::string(id);
  if (auto it = details->find("title"); it != details->end() && it->is_string()) t.title = it->get<std::string>();
  if (auto it = details->find("author"); it != details->end() && it->is_string()) {
    std::string author = it->get<std::string>();
    // Auto-made music channels are named "<artist> - Topic".
    if (author.ends_with(" - Topic")) author.resize(author.size() - 8);
    if (!author.empty()) t.artist = author;
  }
  // member_number() also reads a length sent as text. Zero is treated as unknown, not as an empty
  // track.
  if (auto len = member_number(*details, "lengthSeconds"); len && *len > 0) t.duration_sec = *len;
  t.artwork_url = last_thumbnail_url(*details);
  if (!t.artwork_url) t.artwork_url = options_.endpoints.image_base + "/vi/" + t.external_id + "/hqdefault.jpg";
  t.permalink_url = watch_url(id);
  // A track without a title is reported as missing, even when other details were present.
  if (t.title.empty()) return std::unexpected(ProviderError::not_found(fmt::format("YouTube: no video {}", id)));
  return t;
}

// Asks for the radio playlist of the video, whose id is the video id behind a fixed prefix. Rows
// are returned as parsed; the video asked about is not filtered out.
ProviderResult<std::vector<ProviderTrack>> YouTubeProvider::related(std::string_view id) {
  if (!is_valid_video_id(id)) return std::unexpected(bad_id());
  auto answer =
      music_request("next", json{{"videoId", id}, {"playlistId", "RDAMVM" + std::string(id)}, {"isAudioOnly", true}});
  if (!answer) return std::unexpected(answer.error());
  std::vector<ProviderTrack> items;
  std::unordered_set<std::string> seen;
  parse_yt_item((*answer)->root(), items, seen);
  return items;
}

ProviderResult<HeatmapData> YouTubeProvider::heatmap_data(std::string_view id) {
  if (!is_valid_video_id(id)) return std::unexpected(bad_id());
  auto visitor = visitor_id();
  // Unlike track_details(), this gives up when there is no visitor id.
  if (!visitor) return std::unexpected(visitor.error());
  json body{{"context", client_context(kWebClient, *visitor)}, {"videoId", id}};
  auto answer = innertube_request(http(), options_.endpoints.web_base, kWebClient, "next", body);
  if (!answer) return std::unexpected(answer.error());
  HeatmapData data;
  data.markers = replay_markers(*answer);
  return data;
}

// Loads an artist by id, or searches by name first when no id or an empty one is given. The name
// search takes the first artist channel in the answer, so a common name may lead to another
// artist; passing the id avoids that.
ProviderResult<ArtistPage> YouTubeProvider::artist_page(std::string_view name,
                                                        const std::optional<std::string>& artist_id) {
  std::string browse_id;
  if (artist_id && !artist_id->empty()) {
    if (!is_valid_browse_id(*artist_id))
      return std::unexpected(ProviderError::not_found(fmt::format("YouTube Music: bad artist id {}", *artist_id)));
    browse_id = *artist_id;
  } else {
    auto found = music_request("search", json{{"query", name}, {"params", kArtistsFilter}});
    if (!found) return std::unexpected(found.error());
    AnswerValue id = first_artist_browse_id((*found)->root());
    if (!id) return std::unexpected(ProviderError::not_found(fmt::format("YouTube Music: no artist named {}", name)));
    // Copied into browse_id because `found`, which holds the answer, ends with this block.
    browse_id = std::string(*id.text());
  }
  auto answer = music_request("browse", json{{"browseId", browse_id}});
  if (!answer) return std::unexpected(answer.error());
  AnswerValue root = (*answer)->root();
  // Only the page's own header: shelves further down have headers too.
  AnswerValue header = root.find("header");
  ArtistPage page;
  if (header) {
    // The name is the first "title" found anywhere in the header. Avatar and subtitle are
    // optional, but a page without a name is an error.
    if (AnswerValue title = find_json_key(header, "title"))
      if (auto text = yt_text(title)) page.name = *text;
    page.avatar_url = last_thumbnail_url(header);
    if (AnswerValue subs = find_json_key(header, "subscriberCountText"))
      page.subtitle = yt_text(subs);
  }
  if (page.name.empty())
    return std::unexpected(ProviderError::not_found(fmt::format("YouTube Music: no artist page for {}", browse_id)));
  // Only the first shelf is read. A page without one is still a success, with an empty track list.
  if (AnswerValue shelf = find_json_key(root, "musicShelfRenderer")) {
    std::unordered_set<std::string> seen;
    parse_yt_item(shelf, page.tracks, seen);
  }
  return page;
}

// Asks the player endpoint as one client profile after another and returns the first usable audio
// address. The reason each profile failed is kept, and the error joins them as "name reason, name
// reason".
ProviderResult<ResolvedStream> YouTubeProvider::stream_from_innertube(std::string_view id) {
  if (!is_valid_video_id(id)) return std::unexpected(bad_id());
  auto visitor = visitor_id();
  // A missing visitor id does not stop the attempt; the profiles are then tried with an empty one.
  std::string visitor_text = visitor ? *visitor : std::string();
  // Widened to 64 bits before the multiplication, so a large setting can't overflow. 128 kbps
  // becomes 128000.
  uint64_t preferred_bps = uint64_t{preferred_stream_kbps().load(std::memory_order_relaxed)} * 1000;
  std::string failures;
  for (const auto& profile : kPlayableClients) {
    json body{{"context", client_context(profile, visitor_text)},
              {"videoId", id},
              {"contentCheckOk", true},
              {"racyCheckOk", true}};
    auto answer = innertube_request(http(), options_.endpoints.web_base, profile, "player", body);
    std::string why;
    if (answer) {
      auto formats = direct_audio_formats(*answer);
      if (formats) {
        // The answer names the addresses we then fetch: none may aim at
        // this machine or the local network unless InnerTube itself is
        // there (tests, a configured mirror).
        std::erase_if(*formats, [&](const AudioFormat& f) {
          return !outside_address_allowed(f.url, options_.endpoints.web_base);
        });
        // Nothing is chosen from an empty list, so formats that were all filtered out end up in
        // the same reason as none offered.
        if (auto chosen = choose_audio_format(*formats, preferred_bps)) {
          ResolvedStream s;
          s.kind = ResolvedStream::Kind::Ranged;
          s.url = chosen->url;
          // The audio is to be fetched with the same User-Agent that asked for it, so the header
          // travels with the stream.
          s.headers.add("User-Agent", std::string(profile.user_agent));
          s.content_type = chosen->content_type;
          s.content_length = chosen->content_length;
          return s;
        }
        why = "no direct audio format";
      } else {
        why = formats.error();
      }
    } else {
      why = answer.error().text;
    }
    if (!failures.empty()) failures += ", ";
    failures += fmt::format("{} {}", profile.name, why);
  }
  return std::unexpected(ProviderError::network(failures));
}

// Asks the local music API for a stream address. The answer must be a JSON object with an http or
// https "url"; type and length are optional and are left unset when missing or of the wrong kind.
ProviderResult<ResolvedStream> YouTubeProvider::stream_from_music_api(std::string_view id) {
  if (!is_valid_video_id(id)) return std::unexpected(bad_id());
  HttpRequest req;
  req.url = options_.endpoints.music_api_base + "/stream?id=" + percent_encode(id);
  // A preference of 0 means none, and the parameter is then left out.
  if (uint32_t kbps = preferred_stream_kbps().load(std::memory_order_relaxed)) req.url += fmt::format("&kbps={}", kbps);
  // Bounds the wait, because stream_source() turns to yt-dlp only after this call has returned.
  req.total_timeout = std::chrono::seconds(8);
  req.max_body_bytes = 1u << 20;
  auto res = http().send(req);
  if (!res) return std::unexpected(ProviderError::network(res.error().text));
  if (res->status < 200 || res->status > 299)
    return std::unexpected(ProviderError::network(fmt::format("answered {}", http_status_text(res->status))));
  auto parsed = parse_bounded_json(res->body);
  if (!parsed) return std::unexpected(ProviderError::network(parsed.error()));
  if (!parsed->is_object()) return std::unexpected(ProviderError::network("answer is not an object"));
  auto url = parsed->find("url");
  if (url == parsed->end() || !url->is_string())
    return std::unexpected(ProviderError::network("answer has no stream url"));
  const auto& u = url->get_ref<const std::string&>();
  if (!u.starts_with("https://") && !u.starts_with("http://"))
    return std::unexpected(ProviderError::network("answer's stream url is not http(s)"));
  // The address is checked against the API's own base, so an API on this machine may hand out
  // addresses that would otherwise be refused.
  if (!outside_address_allowed(u, options_.endpoints.music_api_base))
    return std::unexpected(ProviderError::network("answer's stream url points at the local network"));
  ResolvedStream s;
  s.kind = ResolvedStream::Kind::Ranged;
  s.url = u;
  if (auto ct = parsed->find("content_type"); ct != parsed->end() && ct->is_string()) s.content_type = ct->get<std::string>();
  if (auto len = member_number(*parsed, "content_length"); len && *len >= 0) s.content_length = static_cast<uint64_t>(*len);
  return s;
}

std::vector<std::string> YouTubeProvider::yt_dlp_url_args(std::string_view id) const {
  uint32_t kbps = preferred_stream_kbps().load(std::memory_order_relaxed);
  // With a preference of 128 this gives "bestaudio[abr<=128]/bestaudio": the best audio up to 128
  // kbps, or the best of any rate when none is that low.
  std::string format = kbps ? fmt::format("bestaudio[abr<={}]/bestaudio", kbps) : std::string("bestaudio");
  // The video is passed as a full URL after "--", so nothing taken from
  // outside can be read as an option.
  return {"--no-playlist", "--no-warnings", "--quiet", "--no-config", "-f", format, "--get-url", "--", watch_url(id)};
}

ProviderResult<ResolvedStream> YouTubeProvider::stream_from_yt_dlp(std::string_view id) {
  if (!is_valid_video_id(id)) return std::unexpected(bad_id());
  if (!options_.tools.yt_dlp) {
    // Names the places searched, so the user can tell where to put the tool.
    std::string where = options_.base_dir.empty() ? std::string("PATH") : (options_.base_dir / "bin").string() + " or PATH";
    return std::unexpected(ProviderError::external_tool(fmt::format("yt-dlp is not installed (looked in {})", where)));
  }
  auto out = run_tool(*options_.tools.yt_dlp, yt_dlp_url_args(id), options_.tool_limits);
  if (!out) return std::unexpected(ProviderError::external_tool("yt-dlp: " + out.error()));
  // The tool ran but failed. The first line of its stderr is added when there is one, otherwise
  // the exit code stands alone.
  if (out->exit_code != 0) {
    std::string detail = first_line(out->err);
    return std::unexpected(ProviderError::external_tool(
        detail.empty() ? fmt::format("yt-dlp exited with {}", out->exit_code)
                       : fmt::format("yt-dlp exited with {}: {}", out->exit_code, detail)));
  }
  std::string_view rest = out->out;
  while (!rest.empty()) {
    size_t nl = rest.find('\n');
    std::string line = first_line(rest.substr(0, nl));
    // A last line without a newline leaves `rest` empty, which ends the loop.
    rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
    if (outside_address_allowed(line, options_.endpoints.web_base)) {
      ResolvedStream s;
      s.kind = ResolvedStream::Kind::Ranged;
      s.url = std::move(line);
      return s;
    }
  }
  return std::unexpected(ProviderError::external_tool("yt-dlp printed no stream url"));
}

// Tries the three sources in turn and stops at the first success, so yt-dlp is started only after
// both network sources have failed. When nothing works the text holds all three reasons, while the
// error kind is that of yt-dlp.
ProviderResult<ResolvedStream> YouTubeProvider::stream_source(std::string_view id) {
  if (!is_valid_video_id(id)) return std::unexpected(bad_id());
  auto inner = stream_from_innertube(id);
  if (inner) return inner;
  auto api = stream_from_music_api(id);
  if (api) return api;
  auto tool = stream_from_yt_dlp(id);
  if (tool) return tool;
  return std::unexpected(ProviderError{
      tool.error().kind,
      fmt::format("no playable stream for {}: InnerTube: {}; local music API: {}; {}", id, inner.error().text,
                  api.error().text, tool.error().text)});
}

// Turns the argument list for printing an address into one for writing a file, so both use the
// same format choice and the same "--" guard before the URL.
std::vector<std::string> YouTubeProvider::yt_dlp_download_args(std::string_view id,
                                                                const std::filesystem::path& out) const {
  auto args = yt_dlp_url_args(id);
  // "-o" takes an output template: a literal "%" is written "%%".
  std::string templ;
  for (char c : out.string()) {
    templ += c;
    if (c == '%') templ += '%';
  }
  // Counts on yt_dlp_url_args() having put "--get-url" in the list. Its replacement makes yt-dlp
  // write straight to the given name instead of to a temporary one.
  auto get_url = std::find(args.begin(), args.end(), "--get-url");
  *get_url = "--no-part";
  // Inserted here to stay in front of "--"; after it these words would be read as URLs. The insert
  // may move the list's storage, so get_url must not be used again.
  args.insert(get_url + 1, {"--no-continue", "-o", templ});
  return args;
}

// Tries the base class download first, then yt-dlp. If both fail, the error text starts with the
// reason of the first attempt.
ProviderResult<void> YouTubeProvider::download(std::string_view id, const std::filesystem::path& dest) {
  if (!is_valid_video_id(id)) return std::unexpected(bad_id());
  auto streamed = Provider::download(id, dest);
  // Without yt-dlp there is nothing to fall back on, so the first failure is returned unchanged.
  if (streamed || !options_.tools.yt_dlp) return streamed;
  // The resolved stream could not be fetched: yt-dlp writes the audio
  // itself, beside the target, and the whole file is renamed into place.
  auto part = dest;
  // += adds to the file name without a separator: "song.m4a" becomes "song.m4a.yt-dlp.part" in the
  // same directory.
  part += ".yt-dlp.part";
  std::error_code ec;
  // Clears what an earlier broken run may have left; a file that is not there is no error.
  std::filesystem::remove(part, ec);
  auto out = run_tool(*options_.tools.yt_dlp, yt_dlp_download_args(id, part), options_.tool_limits);
  auto cleanup = [&] { std::filesystem::remove(part, ec); };
  // The tool could not be started or ran out of time, and may have left a partial file behind.
  if (!out) {
    cleanup();
    return std::unexpected(ProviderError::external_tool(fmt::format("{}; yt-dlp: {}", streamed.error().text, out.error())));
  }
  // Exit code 0 is not enough: the file must exist and hold something. The size is asked for only
  // once it is known to be a regular file.
  if (out->exit_code != 0 || !std::filesystem::is_regular_file(part, ec) || std::filesystem::file_size(part, ec) == 0) {
    cleanup();
    std::string detail = first_line(out->err);
    return std::unexpected(ProviderError::external_tool(fmt::format(
        "{}; yt-dlp exited with {}{}{}", streamed.error().text, out->exit_code, detail.empty() ? "" : ": ", detail)));
  }
  // Source and target share a directory, so this is a plain rename, and `dest` never shows a
  // half-written file.
  std::filesystem::rename(part, dest, ec);
  if (ec) {
    cleanup();
    return std::unexpected(ProviderError::network(fmt::format("rename {}: {}", part.string(), ec.message())));
  }
  return {};
}

ProviderResult<std::vector<ProviderTrack>> youtube_music_search(std::string_view query) {
  // One instance serves every call, so its cached visitor id is reused between searches. It is
  // never deleted, so a search still running at process exit does not lose it.
  static YouTubeProvider* shared = new YouTubeProvider(YouTubeOptions{});  // lives for the process
  return shared->search(query);
}

}  // namespace zevo::core::youtube

namespace zevo::core {

// The tools are looked up at this point. base_dir is kept as well, because stream_from_yt_dlp()
// names its "bin" directory when yt-dlp is missing.
ProviderPtr make_youtube_provider(const std::filesystem::path& base_dir) {
  youtube::YouTubeOptions options;
  options.tools = find_yt_tools(base_dir);
  options.base_dir = base_dir;
  return std::make_shared<youtube::YouTubeProvider>(std::move(options));
}

}  // namespace zevo::core
