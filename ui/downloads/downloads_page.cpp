/*
 * Builds the downloads page and computes the figures it shows. Data flows one way: load() reads
 * the listing and both totals, puts them into the state's fields, and build() draws from those
 * fields. A change of downloadsRevision() starts a new load, while job, navigation and player
 * changes just redraw. Taps spawn coroutines that call the store or the player and leave the track
 * list alone. Coroutines that touch the state after a wait first check a weak copy of alive_,
 * which dispose() lets expire.
 */
#include "ui/downloads/downloads_page.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <set>

#include "toolkit/async/combinators.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/helpers/number_text.h"
#include "ui/common/tracks/track_list.h"
#include "ui/downloads/download_button.h"
#include "ui/downloads/music_folder.h"
#include "ui/downloads/offline_index.h"
#include "ui/downloads/offline_names.h"
#include "ui/downloads/offline_store.h"
#include "ui/downloads/text_rules.h"
#include "ui/downloads/track_downloads.h"
#include "ui/player/player_controller.h"
#include "ui/shell/frame/shell_playback.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {
namespace fs = std::filesystem;
using i18n::fillPlaceholder;
using i18n::translate;
using kit::ViewPtr;

// Keyed by track key. Local tracks and those whose file is absent, empty or unreadable get no
// entry, so callers must cope with a missing key. The format comes from the file's first bytes and
// not from its name.
std::map<std::string, DownloadFileInfo> downloadFileInfo(const std::vector<core::Track>& tracks) {
  std::map<std::string, DownloadFileInfo> out;
  for (const auto& t : tracks) {
    if (t.source == "local") continue;
    const auto file = offlineAudioFile(t);
    if (!file) continue;
    // The error_code form keeps a file that vanishes after the lookup from throwing; that track is
    // skipped and the rest still get their entries.
    std::error_code ec;
    const auto size = fs::file_size(*file, ec);
    if (ec || size == 0) continue;
    std::array<std::uint8_t, 32> head{};
    std::ifstream in(*file, std::ios::binary);
    if (!in) continue;
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    // gcount() limits the sniffing to bytes really read: a 10-byte file passes 10 bytes, not the
    // zero padding behind them.
    std::string f =
        sniffAudioExtension(std::span<const std::uint8_t>(head.data(), std::size_t(in.gcount())));
    std::transform(f.begin(), f.end(), f.begin(),
                   [](unsigned char c) { return char(g_ascii_toupper(char(c))); });
    out[t.key()] = {size, f};
  }
  return out;
}

// Turns two sizes in megabytes into flex weights in thousandths. For D = 100 and C = 50 the scale
// is 512, the shares are about 0.195 and 0.098, and the weights come out as 195, 98 and 707 for
// the rest.
StorageBarWeights storageBarWeights(double D, double C) {
  // NaN, infinite and negative sizes count as zero, since a NaN would pass through the clamps
  // below and reach lround.
  if (!std::isfinite(D) || D < 0) D = 0;
  if (!std::isfinite(C) || C < 0) C = 0;
  double S = std::max(D + C, 0.01);
  // Up to 512 MB the scale is fixed, so a small collection looks small. Above that it grows with
  // the total and leaves 15% of headroom: 1000 MB gives 1150, and the rest keeps about 130
  // thousandths.
  S = S > 512 ? S * 1.15 : 512;
  double d = std::clamp(D / S, 0.0, 1.0);
  // A tiny but nonzero size still gets a visible sliver: 1 MB of 512 would be 0.002 and is raised
  // to 0.03.
  if (D > 0 && d < 0.03) d = 0.03;
  // The cache gets at most what the downloads left, so the shares can't add up to more than 1.
  double c = std::clamp(C / S, 0.0, 1.0 - d);
  // The bound on d leaves room for the raised share: with d below 0.94 and c at 0.03 the sum stays
  // under 0.97.
  if (C > 0 && c < 0.03 && d < 0.94) c = 0.03;
  // At least 1, because storageBar() reads a zero weight as "no such part".
  auto weight = [](double share) { return std::clamp(int(std::lround(share * 1000)), 1, 1000); };
  StorageBarWeights w;
  if (d > 0) w.downloads = weight(d);
  if (c > 0) w.cache = weight(c);
  // A remainder of 0.002 or less, which can be mere rounding residue on a full bar, gets no
  // segment.
  if (1 - d - c > 0.002) w.rest = weight(1 - d - c);
  return w;
}

std::string megabytesText(double mb) {
  return formatDecimal(mb, mb < 10 ? 1 : 0) + " " + translate("МБ");
}

// The set removes duplicates and sorts, so the text doesn't depend on track order: MP3, M4A, MP3
// gives "M4A / MP3". With no file details at all the same pair serves as a fixed fallback.
std::string formatsText(const std::map<std::string, DownloadFileInfo>& info) {
  std::set<std::string> formats;
  for (const auto& [k, v] : info) formats.insert(v.format);
  if (formats.empty()) return "M4A / MP3";
  std::string out;
  for (const auto& f : formats) out += (out.empty() ? "" : " / ") + f;
  return out;
}

namespace {}  // namespace

// Keeps the order of the input and matches the query as a substring of title or artist, ignoring
// case and outer blanks. The two are searched separately, so a query spanning artist and title
// finds nothing.
std::vector<core::Track> filteredDownloads(const std::vector<core::Track>& tracks,
                                           const std::string& query) {
  const std::string q = loweredText(trimmedText(query));
  // A blank query means no filter, and the whole list is returned.
  if (q.empty()) return tracks;
  std::vector<core::Track> out;
  for (const auto& t : tracks) {
    if (loweredText(t.title).find(q) != std::string::npos ||
        loweredText(t.artist).find(q) != std::string::npos)
      out.push_back(t);
  }
  return out;
}

namespace {

// When disabled, the button drops its tap handler, its pointer cursor and half its opacity
// together, so looks and behaviour agree.
ViewPtr pillButton(const ShellColors& c, const std::string& label, ViewPtr icon, bool filled,
                   bool enabled, std::function<void()> onTap) {
  kit::BoxDecoration box;
  box.color = filled ? argb(c.primary) : withAlpha(c.primary, 0.16);
  box.borderRadius = kit::BorderRadius::circular(20);
  kit::Gestures g;
  g.behavior = kit::HitBehavior::opaque;
  if (enabled) g.onTap = std::move(onTap);
  const kit::Color fg = filled ? argb(c.surface) : argb(c.onSurface);
  ViewPtr body = kit::decorated(
      box,
      kit::padding(
          kit::EdgeInsets::symmetric(14, 8),
          kit::row({icon, kit::sizedBox(6, std::nullopt),
                    kit::text(label, plainStyle(13, 700, fg), {.maxLines = 1, .softWrap = false})},
                   {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                    .mainAxisSize = kit::MainAxisSize::min})));
  return kit::mouseRegion(
      {.cursor = enabled ? "pointer" : ""},
      kit::gestureDetector(std::move(g), kit::opacity(enabled ? 1.0 : 0.5, body)));
}

// The two flags are independent: dim changes the opacity alone, and a dimmed button still takes
// taps as long as enabled is set.
ViewPtr iconButton(const ShellColors& c, const std::string& tooltip, const char* icon, bool enabled,
                   bool dim, std::function<void()> onTap) {
  kit::Gestures g;
  g.behavior = kit::HitBehavior::opaque;
  if (enabled) g.onTap = std::move(onTap);
  return kit::tooltip(
      tooltip,
      kit::gestureDetector(
          std::move(g),
          kit::opacity(
              dim ? 0.45 : 1.0,
              kit::sizedBox(34, 34, kit::center(shellIcon(icon, 20, argb(c.onSurfaceVariant)))))));
}

class DownloadsPageView : public kit::StatefulView {
 public:
  explicit DownloadsPageView(DesktopNavState* n) : nav(n) {}
  // Borrowed and may be null. Without it the page has no back link, no search filter and no
  // navigation subscription.
  DesktopNavState* nav;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Fields that build() reads change inside setState so that the page redraws; the initial values
// set in initState() are the exception, as they precede the first build.
class DownloadsPageState : public kit::State<DownloadsPageView> {
 public:
  // The subscriptions come before the first load, so a revision change that arrives while that
  // load is waiting starts a newer one and isn't missed.
  void initState() override {
    OfflineStore& store = OfflineStore::instance();
    revisionSub_ = downloadsRevision().listen([this] { kit::spawn(load()); });
    // Progress isn't copied into a field: build() reads the job from the store again, so a bare
    // redraw is enough.
    jobSub_ = store.job().listen([this] { setState(); });
    if (view().nav) navSub_ = view().nav->listen([this] { setState(); });
    watchNowPlaying();
    folderLabel_ = musicFolderLabel();
    kit::spawn(load());
  }
  // The listeners capture this and must be cancelled before the state goes. Resetting alive_ then
  // expires the weak copies held by suspended coroutines, which tells them to leave the fields
  // alone.
  void dispose() override {
    revisionSub_.cancel();
    jobSub_.cancel();
    navSub_.cancel();
    playerSub_.cancel();
    alive_.reset();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    // Kept for scope(), since taps and coroutines need a context outside of build().
    ctx_ = &ctx;
    const ShellColors& c = shellColorsOf(ctx);
    const std::string query = view().nav ? view().nav->searchQuery : "";
    // One list, shared by the rows and the queue a row's tap plays, where
    // each row held a copy of its own.
    const SharedTracks visible =
        std::make_shared<const std::vector<core::Track>>(filteredDownloads(tracks_, query));
    kit::Children header;
    if (view().nav) {
      kit::Gestures back;
      back.behavior = kit::HitBehavior::opaque;
      DesktopNavState* nav = view().nav;
      back.onTap = [nav] { nav->select(DesktopNavTab::library); };
      header.push_back(kit::align(
          kit::Alignment::centerLeft(),
          kit::gestureDetector(std::move(back),
                               kit::row({shellIcon("arrow_back", 18, argb(c.onSurfaceVariant)),
                                         kit::sizedBox(6, std::nullopt),
                                         kit::text(translate("Медиатека"),
                                                   plainStyle(13, 600, argb(c.onSurfaceVariant)))},
                                        {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                         .mainAxisSize = kit::MainAxisSize::min}))));
      header.push_back(kit::sizedBox(std::nullopt, 10));
    }
    header.push_back(titleRow(c));
    header.push_back(kit::sizedBox(std::nullopt, 12));
    header.push_back(buttons(c));
    header.push_back(kit::sizedBox(std::nullopt, 14));
    header.push_back(storageBar(c));
    header.push_back(kit::sizedBox(std::nullopt, 8));
    header.push_back(legend(c));
    // Jobs with another key, such as a collection download, show no progress on this page.
    if (auto job = OfflineStore::instance().job().value(); job && job->key == kRedownloadAllJob) {
      header.push_back(kit::sizedBox(std::nullopt, 10));
      header.push_back(kit::text(translate("Перекачиваю…") + " " + std::to_string(job->done) + "/" +
                                     std::to_string(job->total),
                                 plainStyle(12, 600, argb(c.onSurfaceVariant))));
      header.push_back(kit::sizedBox(std::nullopt, 6));
      header.push_back(thinBar(c, jobProgress(*job)));
    }
    ViewPtr body;
    // The order of the cases matters. loading_ starts true and is never set again after the first
    // answer, so later reloads keep the old rows on screen instead of flashing the ring.
    if (loading_) {
      body = kit::center(progressRing(28, 3, argb(c.primary)));
    } else if (!visible->empty()) {
      // The builder holds its own reference to the list because rows may be built after build()
      // has returned.
      body = kit::listView(int(visible->size()), 60, [this, visible](kit::BuildContext& at, int i) {
        return row(at, visible, i);
      });
    } else if (!tracks_.empty()) {
      body = kit::center(kit::column(
          {shellIcon("search_off", 40, argb(c.onSurfaceVariant)), kit::sizedBox(std::nullopt, 8),
           kit::text(translate("Ничего не найдено"),
                     plainStyle(14, 600, argb(c.onSurfaceVariant)))},
          {.mainAxisSize = kit::MainAxisSize::min}));
    } else {
      body = kit::center(kit::column(
          {shellIcon("download", 44, argb(c.onSurfaceVariant)), kit::sizedBox(std::nullopt, 10),
           kit::text(translate("Пока нет скачанных треков"),
                     plainStyle(16, 700, argb(c.onSurface))),
           kit::sizedBox(std::nullopt, 6),
           kit::constrained(
               kit::BoxConstraints(0, 420, 0, kit::kInfinity),
               kit::text(
                   translate("Нажми «Скачать» в меню любого трека или плейлиста — файлы появятся "
                             "здесь и в папке Music/Zevo Music"),
                   plainStyle(13, 400, argb(c.onSurfaceVariant)),
                   {.align = kit::TextAlign::center}))},
          {.mainAxisSize = kit::MainAxisSize::min}));
    }
    return kit::padding(
        kit::EdgeInsets::only(28, 8, 28, 0),
        kit::column(
            {kit::column(std::move(header), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                             .mainAxisSize = kit::MainAxisSize::min}),
             kit::sizedBox(std::nullopt, 12), kit::expanded(body)},
            {.crossAxisAlignment = kit::CrossAxisAlignment::stretch}));
  }

 private:
  // The folder name under the title is a second way to open the folder, next to the button in
  // buttons().
  ViewPtr titleRow(const ShellColors& c) {
    kit::BoxDecoration tile;
    tile.color = withAlpha(c.primary, 0.18);
    tile.borderRadius = kit::BorderRadius::circular(14);
    const std::string title =
        translate("Скачанное") + " · " + std::to_string(count_) + " " +
        std::string(i18n::plural(count_, "трек", "трека", "треков", "track", "tracks"));
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    g.onTap = [this] {
      // This label is never drawn as disabled, so the tap itself has to ignore a folder that is
      // still being opened.
      if (!openingFolder_) kit::spawn(openFolder());
    };
    ViewPtr label = kit::mouseRegion(
        {.cursor = "pointer"},
        kit::gestureDetector(
            std::move(g), kit::row({kit::flexible(kit::text(
                                        folderLabel_, plainStyle(12, 500, argb(c.onSurfaceVariant)),
                                        {.maxLines = 1, .softWrap = false})),
                                    kit::sizedBox(4, std::nullopt),
                                    shellIcon("open_in_new", 14, argb(c.onSurfaceVariant))},
                                   {.mainAxisSize = kit::MainAxisSize::min})));
    return kit::row(
        {kit::sizedBox(52, 52,
                       kit::decorated(tile, kit::center(shellIcon("folder", 26, argb(c.primary))))),
         kit::sizedBox(14, std::nullopt),
         kit::expanded(kit::column({kit::text(title, plainStyle(24, 800, argb(c.onSurface)),
                                              {.maxLines = 1, .softWrap = false}),
                                    kit::sizedBox(std::nullopt, 2), label},
                                   {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                    .mainAxisSize = kit::MainAxisSize::min}))},
        {.crossAxisAlignment = kit::CrossAxisAlignment::center});
  }

  // Opening the folder is offered even with no tracks. The other buttons need a nonempty list, and
  // they look at the whole list, not at the search result.
  ViewPtr buttons(const ShellColors& c) {
    kit::Children b;
    const bool any = !tracks_.empty();
    if (any) {
      b.push_back(pillButton(c, translate("Слушать"), shellIcon("play_arrow", 18, argb(c.surface)),
                             true, true, [this] { play(false); }));
      b.push_back(pillButton(c, translate("Перемешать"),
                             shellIcon("shuffle", 18, argb(c.onSurface)), false, true,
                             [this] { play(true); }));
    }
    b.push_back(pillButton(c, translate("Открыть папку"),
                           openingFolder_ ? progressRing(16, 2, argb(c.onSurface))
                                          : shellIcon("folder_open", 18, argb(c.onSurface)),
                           false, !openingFolder_, [this] { kit::spawn(openFolder()); }));
    if (any) {
      const auto job = OfflineStore::instance().job().value();
      // While the job runs, cancel takes the place of the redownload button, so a second run can't
      // be started from here. After 3 of 12 tracks its label ends in "(3/12)".
      if (job && job->key == kRedownloadAllJob) {
        b.push_back(pillButton(c,
                               translate("Отмена") + " (" + std::to_string(job->done) + "/" +
                                   std::to_string(job->total) + ")",
                               shellIcon("close", 18, argb(c.onSurface)), false, true,
                               [] { OfflineStore::instance().cancelJob(); }));
      } else {
        b.push_back(pillButton(
            c, translate("Перекачать всё"), shellIcon("refresh", 18, argb(c.onSurface)), false,
            true, [this] { kit::spawn(OfflineStore::instance().redownloadAll(scope())); }));
      }
      // The fixed key identifies the button whatever language its label is in.
      b.push_back(kit::keyed(
          kit::Key("downloads_delete_all"),
          pillButton(c, translate("Удалить всё"), shellIcon("delete_sweep", 18, argb(c.onSurface)),
                     false, true, [this] { kit::spawn(deleteAll()); })));
    }
    return kit::wrap(std::move(b), {.spacing = 8, .runSpacing = 8});
  }

  // The weights act as flex factors, so their ratio counts and they needn't add up to exactly 1000
  // after rounding.
  ViewPtr storageBar(const ShellColors& c) {
    const auto w = storageBarWeights(sizeMb_, cacheMb_);
    kit::Children parts;
    auto seg = [&](int weight, kit::Color color) {
      kit::BoxDecoration d;
      d.color = color;
      parts.push_back(kit::expanded(kit::decorated(d, kit::sizedBox(std::nullopt, 8)), weight));
    };
    // A part with zero weight is left out altogether and not added as an empty flex child.
    if (w.downloads) seg(w.downloads, argb(c.primary));
    if (w.cache) seg(w.cache, withAlpha(c.primary, 0.45));
    if (w.rest) seg(w.rest, withAlpha(c.onSurface, 0.08));
    return kit::clipRRect(kit::BorderRadius::circular(4),
                          kit::sizedBox(std::nullopt, 8, kit::row(std::move(parts))));
  }

  // The dots repeat the colours of storageBar(): full primary for downloads, 0.45 alpha for the
  // cache. Change them in both places. The format text covers all loaded tracks, including those
  // hidden by the search.
  ViewPtr legend(const ShellColors& c) {
    auto dot = [](kit::Color col) {
      kit::BoxDecoration d;
      d.color = col;
      d.shape = kit::BoxShape::circle;
      return kit::sizedBox(8, 8, kit::decorated(d, nullptr));
    };
    const kit::TextStyle s = plainStyle(12, 500, argb(c.onSurfaceVariant));
    return kit::row({dot(argb(c.primary)), kit::sizedBox(6, std::nullopt),
                     kit::text(translate("Скачано") + ": " + megabytesText(sizeMb_), s),
                     kit::sizedBox(14, std::nullopt), dot(withAlpha(c.primary, 0.45)),
                     kit::sizedBox(6, std::nullopt),
                     kit::text(translate("Кеш") + ": " + megabytesText(cacheMb_), s), kit::spacer(),
                     kit::text(translate("Формат") + ": " + formatsText(fileInfo_), s,
                               {.maxLines = 1, .softWrap = false})},
                    {.crossAxisAlignment = kit::CrossAxisAlignment::center});
  }

  // Takes a share from 0 to 1 and splits the bar in thousandths: 0.25 gives 250 and 750. Values
  // outside the range are clamped, and at either end the part with nothing to show is dropped, so
  // no child gets a zero flex.
  ViewPtr thinBar(const ShellColors& c, double value) {
    const int done = std::clamp(int(std::lround(value * 1000)), 0, 1000);
    kit::BoxDecoration on, off;
    on.color = argb(c.primary);
    off.color = withAlpha(c.onSurface, 0.08);
    kit::Children parts;
    if (done > 0)
      parts.push_back(kit::expanded(kit::decorated(on, kit::sizedBox(std::nullopt, 4)), done));
    if (done < 1000)
      parts.push_back(
          kit::expanded(kit::decorated(off, kit::sizedBox(std::nullopt, 4)), 1000 - done));
    return kit::clipRRect(kit::BorderRadius::circular(2),
                          kit::sizedBox(std::nullopt, 4, kit::row(std::move(parts))));
  }

  // The index i counts within visible, not within tracks_; the two differ as soon as a search is
  // active.
  ViewPtr row(kit::BuildContext& at, const SharedTracks& visible, int i) {
    const ShellColors& c = shellColorsOf(at);
    const core::Track& t = (*visible)[std::size_t(i)];
    // The playing track is recognised by its URL. The check for an empty one keeps rows without a
    // URL from all lighting up when the player's track has none either.
    const bool current = currentUrl_ && !t.url.empty() && *currentUrl_ == t.url;
    const bool busy = busyKeys_.contains(t.key());
    // An unset hoveredKey_ compares unequal to any key, so no row counts as hovered then.
    const bool hovered = hoveredKey_ == t.key();
    kit::Children line;
    line.push_back(kit::sizedBox(
        28, std::nullopt,
        current || hovered
            ? shellIcon("play_arrow", 18, argb(c.primary))
            : kit::text(std::to_string(i + 1), plainStyle(13, 600, argb(c.onSurfaceVariant)))));
    line.push_back(kit::sizedBox(8, std::nullopt));
    line.push_back(kit::expanded(kit::column(
        {kit::text(t.title, plainStyle(14, 700, current ? argb(c.primary) : argb(c.onSurface)),
                   {.maxLines = 1, .softWrap = false}),
         kit::text(t.artist, plainStyle(12, 500, argb(c.onSurfaceVariant)),
                   {.maxLines = 1, .softWrap = false})},
        {.mainAxisAlignment = kit::MainAxisAlignment::center,
         .crossAxisAlignment = kit::CrossAxisAlignment::start})));
    // Tracks that downloadFileInfo() skipped simply show no format and size.
    if (auto it = fileInfo_.find(t.key()); it != fileInfo_.end()) {
      kit::BoxDecoration pill;
      pill.color = withAlpha(c.onSurface, 0.08);
      pill.borderRadius = kit::BorderRadius::circular(10);
      line.push_back(kit::decorated(
          pill, kit::padding(kit::EdgeInsets::symmetric(8, 3),
                             kit::text(it->second.format + " · " +
                                           megabytesText(double(it->second.size) / 1048576.0),
                                       plainStyle(11, 600, argb(c.onSurfaceVariant))))));
      line.push_back(kit::sizedBox(10, std::nullopt));
    }
    // An empty time text also drops the gap after it.
    if (const std::string time = formatTrackTime(t.duration_sec); !time.empty()) {
      line.push_back(kit::text(time, plainStyle(12, 500, argb(c.onSurfaceVariant))));
      line.push_back(kit::sizedBox(8, std::nullopt));
    }
    // The button handlers carry their own copy, as t refers into a list that may be released after
    // a reload.
    const core::Track track = t;
    // Both buttons stay dimmed until the row is pointed at or busy.
    const bool dim = !hovered && !busy;
    // The ring fills the same 34 by 34 box as the button it replaces, so the row doesn't shift
    // when a redownload starts or ends.
    line.push_back(busy ? kit::sizedBox(34, 34, kit::center(progressRing(16, 2, argb(c.primary))))
                        : iconButton(c, translate("Перекачать"), "refresh", true, dim,
                                     [this, track] { kit::spawn(redownloadOne(track)); }));
    // Deleting is blocked while the same track is being fetched again.
    line.push_back(iconButton(c, translate("Удалить загрузку"), "delete", !busy, dim,
                              [this, track] { kit::spawn(deleteOne(track)); }));
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    // The queue is the list the user sees: if a search leaves 3 of 40 tracks, a tap on the second
    // row plays those 3 from index 1.
    g.onTap = [visible, i] {
      if (PlayerController* p = playerController())
        kit::spawn(p->playSharedQueue(visible, i, {.shuffle = false}));
    };
    kit::BoxDecoration bg;
    bg.color = current   ? withAlpha(c.primary, 0.12)
               : hovered ? withAlpha(c.onSurface, 0.05)
                         : kit::Color{};
    bg.borderRadius = kit::BorderRadius::circular(12);
    kit::HoverOptions hover;
    hover.cursor = "pointer";
    const std::string key = t.key();
    hover.onEnter = [this, key](const kit::PointerEvent&) { setHovered(key); };
    // The pointer may enter the next row before the exit of this one is reported. Without the
    // comparison that late exit would clear the new row's highlight.
    hover.onExit = [this, key](const kit::PointerEvent&) {
      if (hoveredKey_ == key) setHovered(std::nullopt);
    };
    return kit::mouseRegion(
        std::move(hover),
        kit::gestureDetector(
            std::move(g),
            kit::decorated(bg, kit::padding(kit::EdgeInsets::symmetric(8, 6),
                                            kit::row(std::move(line),
                                                     {.crossAxisAlignment =
                                                          kit::CrossAxisAlignment::center})))));
  }

  // Repeated events for the same row cause no redraw, and events that arrive when the state is no
  // longer mounted are ignored.
  void setHovered(std::optional<std::string> key) {
    if (key != hoveredKey_ && mounted()) setState([&] { hoveredKey_ = std::move(key); });
  }

  // Before the first build there is no context, and callers get a default ActionScope.
  ActionScope scope() { return ctx_ ? ActionScope::of(*ctx_, alive_) : ActionScope(); }

  // Uses the full list even when a search is active, unlike a tap on a row. tracks_ is read at the
  // time of the tap, not when the button was built.
  void play(bool shuffle) {
    if (PlayerController* p = playerController())
      kit::spawn(p->playQueue(tracks_, 0, {.shuffle = shuffle}));
  }

  // Called once from initState(), so a page opened while no player exists marks no current row for
  // as long as it lives.
  void watchNowPlaying() {
    ShellPlayback* p = playerControllerOrNull();
    if (!p) return;
    auto urlNow = [p]() -> std::optional<std::string> {
      auto t = p->currentTrack();
      return t ? std::optional<std::string>(t->url) : std::nullopt;
    };
    currentUrl_ = urlNow();
    playerSub_ = p->onChanged([this, urlNow] {
      auto u = urlNow();
      // The player may report changes that keep the same track; comparing URLs spares the page a
      // rebuild for those.
      if (u != currentUrl_) setState([this, u] { currentUrl_ = u; });
    });
  }

  // Loads may overlap; only the newest one's answer is applied.
  kit::Task<void> load() {
    // Numbers the call: if load 2 starts while load 1 is waiting, load 1 finds 2 in loadSerial_
    // and discards what it read.
    const int serial = ++loadSerial_;
    // Copied before the first wait, because afterwards this may be gone and alive_ itself couldn't
    // be read.
    std::weak_ptr<const void> alive = alive_;
    OfflineStore& store = OfflineStore::instance();
    try {
      // The listing and both totals are asked for together.
      std::vector<core::Track> list;
      // The read tasks write into these locals through pointers, so they must stay in this frame
      // until when_all has finished.
      core::FileTotals stats, cache;
      std::vector<kit::Task<void>> reads;
      // The pointers are passed as parameters and not captured. A coroutine copies its parameters
      // into its frame, whereas captures live in the lambda object, which is a temporary destroyed
      // at the end of this statement.
      reads.push_back([](OfflineStore* s, std::vector<core::Track>* out) -> kit::Task<void> {
        *out = co_await s->listDownloads();
      }(&store, &list));
      reads.push_back([](OfflineStore* s, core::FileTotals* out) -> kit::Task<void> {
        *out = co_await s->native().downloadsStats();
      }(&store, &stats));
      reads.push_back([](OfflineStore* s, core::FileTotals* out) -> kit::Task<void> {
        *out = co_await s->native().audioCacheStats();
      }(&store, &cache));
      co_await kit::when_all(std::move(reads));
      auto info = downloadFileInfo(list);
      // Everything up to here used locals. No wait lies between this check and setState, so its
      // result still holds when the fields are written. The liveness test goes first, since
      // loadSerial_ is a member.
      if (alive.expired() || serial != loadSerial_) co_return;
      // Capturing locals by reference relies on setState running the callback before it returns.
      setState([&] {
        tracks_ = std::move(list);
        fileInfo_ = std::move(info);
        // Must follow the move into tracks_, whose size it reads. With an empty listing the count
        // from the stored totals is shown instead, so the title can name a number above an empty
        // page.
        count_ = tracks_.empty() ? stats.files : int(tracks_.size());
        sizeMb_ = stats.size_mb;
        cacheMb_ = cache.size_mb;
        loading_ = false;
      });
    } catch (...) {
      // A failed load ends the waiting ring and keeps whatever tracks and totals were shown
      // before. A failure of an outdated load changes nothing.
      if (!alive.expired() && serial == loadSerial_) setState([this] { loading_ = false; });
    }
  }

  // The flag is set before the wait, so further taps return at once. It also drives the ring in
  // the button and disables it.
  kit::Task<void> openFolder() {
    if (openingFolder_) co_return;
    std::weak_ptr<const void> alive = alive_;
    setState([this] { openingFolder_ = true; });
    const ActionScope s = scope();
    std::optional<std::string> path;
    try {
      // The outcome is optional: without a path, or after an exception, no message appears, but
      // the button is still released below.
      path = co_await openDownloadsDirectory(tracks_);
    } catch (...) {
    }
    if (alive.expired()) co_return;
    if (path) s.show(fillPlaceholder(translate("Открыта папка: {p}"), "p", *path));
    setState([this] { openingFolder_ = false; });
  }

  // Guards by track key: a second tap on the same row is ignored, while different tracks may be
  // fetched at the same time.
  kit::Task<void> redownloadOne(core::Track track) {
    const std::string key = track.key();
    if (busyKeys_.contains(key)) co_return;
    std::weak_ptr<const void> alive = alive_;
    setState([&] { busyKeys_.insert(key); });
    (void)co_await redownloadTrack(OfflineStore::instance(), scope(), track);
    // The result is ignored, so the row leaves its busy state whether or not the redownload
    // succeeded.
    if (!alive.expired()) setState([&] { busyKeys_.erase(key); });
  }

  // Asks first through the scope and changes no field here; the row goes when a later load no
  // longer lists the track.
  kit::Task<void> deleteOne(core::Track track) {
    co_await confirmDeleteDownload(scope(), std::move(track));
  }

  // After the question is answered no member is touched, just the local scope and the store, which
  // is why there is no liveness check.
  kit::Task<void> deleteAll() {
    const ActionScope s = scope();
    const bool yes = co_await s.confirm(
        translate("Удалить все скачанные треки?"),
        translate("Треки останутся в любимом и плейлистах, но без интернета играть не будут."));
    if (!yes) co_return;
    try {
      // An exception ends here without a message, and the page keeps its rows until the next load.
      co_await deleteEveryDownload(OfflineStore::instance());
    } catch (...) {
    }
  }

  // Borrowed from the latest build; null until then.
  kit::BuildContext* ctx_ = nullptr;
  std::vector<core::Track> tracks_;
  std::map<std::string, DownloadFileInfo> fileInfo_;
  bool loading_ = true, openingFolder_ = false;
  // Stored apart from tracks_ because it can come from the totals when the listing is empty.
  int count_ = 0;
  double sizeMb_ = 0, cacheMb_ = 0;
  std::string folderLabel_ = "Music/Zevo Music";
  // Keys of tracks whose redownload was started from their row; the redownload of the whole list
  // doesn't enter them.
  std::set<std::string> busyKeys_;
  // Unset when there is no player or nothing is loaded in it.
  std::optional<std::string> currentUrl_;
  std::optional<std::string> hoveredKey_;  // the row under the pointer
  int loadSerial_ = 0;
  // The number inside means nothing. What counts is the lifetime: once dispose() resets this
  // owner, weak copies expire.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  // navSub_ and playerSub_ stay empty without a nav state or a player, and dispose() cancels them
  // all the same.
  kit::Subscription revisionSub_, jobSub_, navSub_, playerSub_;
};

// Defined down here because make_unique needs the complete state class, which is declared after
// the view.
std::unique_ptr<kit::StateBase> DownloadsPageView::createState() const {
  return std::make_unique<DownloadsPageState>();
}

}  // namespace

// The page borrows nav, so the caller must keep it alive as long as the page is in use; null gives
// a page without back link and search.
kit::ViewPtr downloadsPage(DesktopNavState* nav) {
  return std::make_shared<DownloadsPageView>(nav);
}

}  // namespace zevo::ui
