/*
 * Shows one button that downloads a playlist, cancels that download or removes it, depending on
 * state. The state object listens to downloadsRevision and to the store's job: a revision change
 * makes it ask the store again whether all tracks are present, a job change only rebuilds it. A
 * tap runs as a coroutine that can outlast the widget, so it holds weak references and checks them
 * after waiting.
 */
#include "ui/downloads/playlist_offline_button.h"

#include <algorithm>
#include <memory>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/downloads/download_button.h"
#include "ui/downloads/offline_store.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {
namespace {

using i18n::translate;

std::vector<core::Track> remoteTracks(const std::vector<core::Track>& tracks) {
  std::vector<core::Track> out;
  for (const auto& t : tracks)
    if (t.source != "local") out.push_back(t);
  return out;
}

class PlaylistOfflineButtonView : public kit::StatefulView {
 public:
  explicit PlaylistOfflineButtonView(PlaylistOfflineButtonOptions o) : options(std::move(o)) {}
  PlaylistOfflineButtonOptions options;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// allDownloaded_ is a remembered answer, since build() cannot await the store;
// refreshDownloadState brings it up to date.
class PlaylistOfflineButtonState : public kit::State<PlaylistOfflineButtonView> {
 public:
  void initState() override {
    OfflineStore& store = OfflineStore::instance();
    revisionSub_ = downloadsRevision().listen([this] { kit::spawn(refreshDownloadState()); });
    jobSub_ = store.job().listen([this] {
      if (mounted()) setState();
    });
    // The revision listener reports only later changes, so the first answer has to be requested
    // here.
    kit::spawn(refreshDownloadState());
  }
  void didUpdateView(const PlaylistOfflineButtonView& old) override {
    if (old.options.id != view().options.id ||
        old.options.tracks.size() != view().options.tracks.size())
      kit::spawn(refreshDownloadState());
  }
  void dispose() override {
    revisionSub_.cancel();
    jobSub_.cancel();
    // Expires the weak tokens held by pending refreshes and by the scopes made for taps.
    alive_.reset();
  }

  kit::ViewPtr build(kit::BuildContext& ctx) override {
    const PlaylistOfflineButtonOptions& o = view().options;
    // An empty playlist, or one of local tracks only, has nothing to download and takes no space.
    if (std::none_of(o.tracks.begin(), o.tracks.end(),
                     [](const core::Track& t) { return t.source != "local"; }))
      return kit::sizedBox(0, 0);
    const ShellColors& c = shellColorsOf(ctx);
    const double size = o.size;
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    std::string tip;
    kit::ViewPtr face;
    const auto job = OfflineStore::instance().job().value();
    // The job key is compared with the playlist's id, so a job for another collection leaves this
    // button in its ordinary form.
    if (job && job->key == o.id) {
      const double share = jobProgress(*job);
      std::optional<double> value;
      // Left without a value until the first track has finished or failed. After 2 done and 1
      // failed of 12 the ring gets 0.25 and the tooltip reads 3/12.
      if (share > 0) value = share;
      face = kit::stack({progressRing(22, 2.2, argb(c.primary), value),
                         kit::center(shellIcon("close", 12, argb(c.onSurface)))},
                        kit::Alignment::center());
      face = kit::sizedBox(22, 22, face);
      tip = translate("Отменить загрузку") + " (" + std::to_string(job->done + job->failed) + "/" +
            std::to_string(job->total) + ")";
      g.onTap = [] { OfflineStore::instance().cancelJob(); };
    } else {
      const double icon = downloadIconSize(size);
      face = allDownloaded_ ? shellIcon("download_done", icon, argb(c.primary))
                            : shellIcon("download", icon, argb(c.onSurface));
      tip = translate(allDownloaded_ ? "Удалить из офлайна" : "Скачать всё для офлайна");
      std::weak_ptr<const void> alive = alive_;
      kit::BuildContext* at = &ctx;
      auto weak = weakThis<PlaylistOfflineButtonState>();
      // The context pointer is used only after the state has been locked and found mounted,
      // because the handler may be called after the view has gone.
      g.onTap = [weak, at, alive] {
        if (auto s = weak.lock(); s && s->mounted())
          kit::spawn(toggle(weak, ActionScope::of(*at, alive)));
      };
    }
    return kit::tooltip(
        tip, kit::mouseRegion(
                 {.cursor = "pointer"},
                 kit::gestureDetector(std::move(g), kit::sizedBox(size, size, kit::center(face)))));
  }

 private:
  // Static, with a weak reference, so that a long download does not depend on the state staying
  // alive. What it needs is copied out first, and the strong reference is dropped before the first
  // co_await.
  static kit::Task<void> toggle(std::weak_ptr<PlaylistOfflineButtonState> weak, ActionScope scope) {
    auto s = weak.lock();
    if (!s) co_return;
    const PlaylistOfflineButtonOptions o = s->view().options;
    const bool all = s->allDownloaded_;
    s.reset();
    std::vector<core::Track> tracks = remoteTracks(o.tracks);
    if (!all) {
      co_await OfflineStore::instance().downloadCollection(scope, o.name, o.id, std::move(tracks));
      co_return;
    }
    const bool removed =
        co_await confirmRemoveCollectionDownloads(scope, o.name, std::move(tracks));
    if (!removed) co_return;
    // Locked anew, as the button may have been removed while the dialog was open.
    if (auto again = weak.lock(); again && again->mounted())
      again->setState([&] { again->allDownloaded_ = false; });
  }

  kit::Task<void> refreshDownloadState() {
    // Taken before the await and kept in the coroutine's frame, so it can be tested even when this
    // object no longer exists.
    std::weak_ptr<const void> alive = alive_;
    const std::string id = view().options.id;
    std::vector<core::Track> tracks = remoteTracks(view().options.tracks);
    bool all = false;
    try {
      all = co_await OfflineStore::instance().allDownloaded(std::move(tracks));
    } catch (...) {
      co_return;
    }
    // The token must be tested first: once it has expired, mounted() and view() would touch a
    // destroyed object. The id comparison drops an answer that belongs to a playlist shown
    // earlier.
    if (alive.expired() || !mounted() || view().options.id != id) co_return;
    if (all != allDownloaded_) setState([&] { allDownloaded_ = all; });
  }

  bool allDownloaded_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  kit::Subscription revisionSub_, jobSub_;
};

std::unique_ptr<kit::StateBase> PlaylistOfflineButtonView::createState() const {
  return std::make_unique<PlaylistOfflineButtonState>();
}

}  // namespace

kit::ViewPtr playlistOfflineButton(PlaylistOfflineButtonOptions options) {
  return std::make_shared<PlaylistOfflineButtonView>(std::move(options));
}

// False means the user declined and nothing was touched. True means the removal ran, not that each
// track went, since removeDownloads does not report single failures.
kit::Task<bool> confirmRemoveCollectionDownloads(ActionScope scope, std::string name,
                                                 std::vector<core::Track> tracks) {
  std::string message = i18n::fillPlaceholder(
      translate("Треки из «{n}» останутся в медиатеке, но без интернета играть не будут."), "n",
      name);
  std::string title = translate("Удалить загрузки?");
  const bool yes = co_await scope.confirm(std::move(title), std::move(message));
  if (!yes) co_return false;
  co_await OfflineStore::instance().removeDownloads(std::move(tracks));
  co_return true;
}

}  // namespace zevo::ui
