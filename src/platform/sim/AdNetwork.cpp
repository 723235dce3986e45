/*
 * Simulates a mobile ad network inside the game, so loads, showings, payments and failures happen
 * without a real ad service. A load is settled at once by `Decide` from the settings and a seeded
 * generator, then its answer waits in `Deliver`, which picks the thread and ties it to the current
 * session. A full-screen showing runs through a `ShowSession`, which times the events and applies
 * the configured faults, with an on-screen overlay where one is wanted. Banners join a shared list
 * that a drawing layer reads each frame. Ads, banners and loaders must be owned by shared
 * pointers, because delayed work takes shared or weak references to them.
 */
#include "platform/sim/AdNetwork.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/app/DesktopHost.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/sim/ServicesSettings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/Widgets.h"

namespace AdNetwork {

namespace {

const char* kTag = "[AdNetwork] ";

// One instance serves the whole process. The atomics are read without the mutex because delayed
// answers may check them on worker threads; the other fields are plain data.
struct State {
  std::mutex mutex;  // settings, generator and stats; callbacks never hold it
  AdNetworkSettings settings;
  std::mt19937 rng{1};
  bool initialized = false;
  std::atomic<bool> mainThreadEvents{false};
  bool iosPause = false;
  Stats stats;
  // Weak, so being listed here does not keep a banner alive; `LoadAd` prunes the expired entries.
  std::vector<std::weak_ptr<BannerView>> banners;
  // A count and not a flag, since a refused show adds its own short entry while another ad may
  // still be covering the screen. Each increment is paired with one `ShowSession::EndOnce`.
  std::atomic<int> showing{0};
  // Goes up on each reset. Delayed work remembers the number it started under and compares it when
  // it runs.
  std::atomic<std::uint64_t> session{1};
  bool hooked = false;
};

// Built on first use, which C++ makes thread-safe, so no start-up order between source files
// matters.
State& S() {
  static State state;
  return state;
}

// `ResetSession` leaves `hooked` alone, so an engine reset, which runs the handler, does not lead
// to a second handler being added.
void EnsureHooked() {
  State& s = S();
  if (s.hooked) return;
  s.hooked = true;
  Engine::onReset.Add([] { ResetSession(); });
}

// Returns a copy so the caller can work without the lock. The mutex is not recursive: calling
// this, `Scale` or `PaidValue` while holding it would deadlock.
AdNetworkSettings CurrentSettings() {
  std::lock_guard lock(S().mutex);
  return S().settings;
}

// Hands an answer to the app `seconds` from now: on the main thread when the app asked for its
// events there, otherwise on a worker thread. Answers of an earlier session are dropped.
void Deliver(double seconds, std::function<void()> work) {
  EnsureHooked();
  std::string thread;
  {
    // The lock covers only the copy of the thread name and is released before anything is
    // scheduled.
    std::lock_guard lock(S().mutex);
    thread = S().settings.callbackThread;
  }
  // "worker" forces a worker thread, "auto" follows the app's main-thread choice, and any other
  // text means the main thread. The choice is made when the answer is scheduled, so a later change
  // of the flag does not move answers already waiting.
  bool worker = thread == "worker" || (thread == "auto" && !S().mainThreadEvents.load());
  std::uint64_t session = S().session.load();
  // The session number is captured now and compared when the work runs. Work scheduled under
  // session 1 does nothing if a reset has made it session 2 by then.
  auto guarded = [session, work = std::move(work)] {
    if (S().session.load() != session) return;
    work();
  };
  if (worker)
    Services::OnWorkerAfter(seconds, std::move(guarded));
  else
    Services::After(seconds, std::move(guarded));
}

// `answer` false means the app's callback is not called at all, which differs from a failure: a
// failure has `answer` true, `fill` false and `error` filled in.
struct LoadOutcome {
  bool answer = true;
  bool fill = false;
  double seconds = 0;
  AdError error;
};

// Decides a load at the moment it is asked for, so the generator is drawn on the main thread
// in request order.
LoadOutcome Decide(AdFormat format, const std::string& unit, const AdRequest& request) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  // A reference into the shared settings, valid because the lock is held to the end of the
  // function. Helpers that take the same lock must not be called from here.
  const AdNetworkSettings& cfg = s.settings;
  LoadOutcome o;
  o.seconds = cfg.loadSeconds;
  // Counted before any early return, so requests that fail or get no answer still show up in
  // `loads` and `loadedUnits`.
  s.stats.loads++;
  s.stats.loadedUnits.push_back(unit);
  auto npa = request.Extras.find("npa");
  if (npa != request.Extras.end() && npa->second == "1") s.stats.nonPersonalisedLoads++;
  auto it = cfg.units.find(unit);
  if (it != cfg.units.end()) {
    // The unit's own delay replaces the general one, and it applies to failures as well as fills.
    if (it->second.loadSeconds) o.seconds = *it->second.loadSeconds;
    if (it->second.noAnswer) {
      o.answer = false;
      return o;
    }
  }
  if (unit.empty()) {
    o.error = {1, "com.google.android.gms.ads", "Invalid request: the ad unit id is empty."};
    return o;
  }
  // The order of the checks sets which error wins: an empty unit id reports code 1 even when the
  // device is also offline.
  if (Application::internetReachability() == NetworkReachability::NotReachable) {
    o.error = {2, "com.google.android.gms.ads", "Network error: no internet connection."};
    return o;
  }
  // Requests that returned above take no draw, so they leave the generator where it was for the
  // next request.
  std::uniform_real_distribution<double> draw(0.0, 1.0);
  double roll = draw(s.rng);  // drawn for every request, so one unit's override does not shift others
  // The unit's own setting wins, then the test-unit rule, then the general rate. The roll is
  // compared with a strict less-than: at a rate of 0.8 a roll of 0.79 fills and 0.8 does not, and
  // a rate of 0 fills nothing.
  if (it != cfg.units.end() && it->second.fill)
    o.fill = *it->second.fill;
  else if (cfg.IsTestUnit(unit))
    o.fill = cfg.testUnitsFill;
  else
    o.fill = roll < cfg.fillRate;
  if (o.fill)
    s.stats.fills++;
  else
    o.error = {3, "com.google.android.gms.ads", std::string("No fill. (") + ToString(format) + ")"};
  return o;
}

// The counter is not part of the shared state, so a reset does not restart it and ids stay
// distinct across sessions.
std::string NextResponseId() {
  static std::atomic<std::uint64_t> next{1};
  return "sim-response-" + std::to_string(next.fetch_add(1));
}

// Reads the settings at the time of the call. Callers take the value when they schedule the paid
// event, so a settings change during the wait does not alter it.
AdValue PaidValue() {
  AdNetworkSettings cfg = CurrentSettings();
  AdValue v;
  v.Value = cfg.paidMicros;
  v.CurrencyCode = cfg.currency;
  if (cfg.precision == "Estimated") v.Precision = AdValue::PrecisionType::Estimated;
  else if (cfg.precision == "PublisherProvided") v.Precision = AdValue::PrecisionType::PublisherProvided;
  else if (cfg.precision == "Precise") v.Precision = AdValue::PrecisionType::Precise;
  else v.Precision = AdValue::PrecisionType::Unknown;
  return v;
}

// Pixels per point. Zero or negative settings become 1, because callers divide by the result.
float Scale() {
  float scale = static_cast<float>(CurrentSettings().deviceScale);
  return scale > 0 ? scale : 1.0f;
}

std::shared_ptr<AdTexture> SolidTexture(const std::string& name, int w, int h, unsigned char r, unsigned char g,
                                        unsigned char b) {
  auto t = std::make_shared<AdTexture>();
  t->name = name;
  t->width = w;
  t->height = h;
  // Four bytes per pixel. The cast comes first so the whole product is computed in `size_t`; a 128
  // by 128 texture takes 65536 bytes.
  t->rgba.resize(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < t->rgba.size(); i += 4) {
    t->rgba[i] = r;
    t->rgba[i + 1] = g;
    t->rgba[i + 2] = b;
    t->rgba[i + 3] = 255;
  }
  return t;
}

// The shared load path of the full-screen formats. On a fill the ad object is created right away
// and held by the waiting closure, so the app first sees it when the delay is over. The callback
// gets either an ad and no error, or a null ad and an error. When the outcome has no answer, the
// callback is discarded.
template <typename Ad, typename Callback>
void LoadFullScreen(AdFormat format, const std::string& unit, const AdRequest& request, Callback callback) {
  LoadOutcome o = Decide(format, unit, request);
  if (!o.answer) return;
  std::shared_ptr<Ad> ad = o.fill ? std::make_shared<Ad>(unit) : nullptr;
  std::optional<AdError> error;
  if (!o.fill) error = o.error;
  Deliver(o.seconds, [callback = std::move(callback), ad, error] {
    if (callback) callback(ad, error);
  });
}

// "on" and "off" are absolute; any other mode shows the overlay only while the desktop host is
// open.
bool OverlayWanted() {
  std::string mode = CurrentSettings().overlay;
  if (mode == "on") return true;
  if (mode == "off") return false;
  return DesktopHost::IsOpen();
}

}  // namespace

// ---- values ----------------------------------------------------------------------------------

const char* ToString(AdValue::PrecisionType precision) {
  switch (precision) {
    case AdValue::PrecisionType::Unknown: return "Unknown";
    case AdValue::PrecisionType::Estimated: return "Estimated";
    case AdValue::PrecisionType::PublisherProvided: return "PublisherProvided";
    case AdValue::PrecisionType::Precise: return "Precise";
  }
  // Reached only when the value is not one of the named enumerators, for example after a cast from
  // an integer.
  return "Unknown";
}

const char* ToString(AdapterState state) { return state == AdapterState::Ready ? "Ready" : "NotReady"; }

const char* ToString(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial: return "Interstitial";
    case AdFormat::Rewarded: return "Rewarded";
    case AdFormat::RewardedInterstitial: return "RewardedInterstitial";
    case AdFormat::AppOpen: return "AppOpen";
    case AdFormat::Banner: return "Banner";
    case AdFormat::MediumRectangle: return "MediumRectangle";
    case AdFormat::Native: return "Native";
  }
  return "Unknown";
}

std::string ResponseInfo::ToString() const {
  return "{ \"Response ID\": \"" + responseId + "\", \"Mediation Adapter Class Name\": \"" + adapterClassName + "\" }";
}

// ---- the network -----------------------------------------------------------------------------

void MobileAds::Initialize(std::function<void(std::shared_ptr<InitializationStatus>)> done) {
  AdNetworkSettings cfg;
  {
    std::lock_guard lock(S().mutex);
    S().stats.initializeCalls++;
    cfg = S().settings;
  }
  std::shared_ptr<InitializationStatus> status;
  // Success or failure is fixed at the call. A failed initialization still calls `done`, but with
  // a null status, and leaves the initialized flag false.
  if (cfg.initSucceeds) {
    std::map<std::string, AdapterStatus> map;
    for (auto& [name, ready] : cfg.adapters)
      map[name] = {ready ? AdapterState::Ready : AdapterState::NotReady, ready ? "Ready" : "Timeout", 0};
    status = std::make_shared<InitializationStatus>(std::move(map));
  }
  Deliver(cfg.initSeconds, [done = std::move(done), status] {
    if (status) {
      // The flag turns true only when the answer is delivered, not when `Initialize` returns. The
      // lock ends with this block, before `done` runs, so the callback may itself call
      // `IsInitialized` without deadlocking.
      std::lock_guard lock(S().mutex);
      S().initialized = true;
    }
    if (done) done(status);
  });
}

bool MobileAds::IsInitialized() {
  std::lock_guard lock(S().mutex);
  return S().initialized;
}

void MobileAds::SetRaiseAdEventsOnMainThread(bool onMainThread) { S().mainThreadEvents.store(onMainThread); }
bool MobileAds::RaiseAdEventsOnMainThread() { return S().mainThreadEvents.load(); }
void MobileAds::SetiOSAppPauseOnBackground(bool pause) {
  std::lock_guard lock(S().mutex);
  S().iosPause = pause;
}

float MobileAds::Utils::GetDeviceScale() { return Scale(); }

// A positive setting is used as it is, in points. Otherwise the screen's safe area is converted
// from pixels: 1080 pixels at a scale of 2.5 give 432 points.
float MobileAds::Utils::GetDeviceSafeWidth() {
  double width = CurrentSettings().deviceSafeWidth;
  if (width > 0) return static_cast<float>(width);
  return Screen::safeArea().width / Scale();
}

// ---- full-screen ads ---------------------------------------------------------------------------

// One showing of one ad: it hands each callback at most as the faults allow, and tracks
// whether the ad is still on screen.
struct ShowSession : std::enable_shared_from_this<ShowSession> {
  std::shared_ptr<FullScreenAd> ad;
  std::function<void(Reward)> onReward;
  AdNetworkSettings::Faults faults;
  std::atomic<bool> ended{false};
  std::atomic<bool> rewardGiven{false};

  bool rewardable() const { return static_cast<bool>(onReward); }

  // Every event to the app passes through here, so this is where the drop, delay and duplicate
  // faults take effect. The closure holds a shared pointer, which keeps the ad alive until the
  // event runs, and the destroyed check happens at that moment, so destroying an ad silences
  // events still waiting.
  void Emit(double at, std::function<void(FullScreenAd&)> call) {
    if (faults.dropAll) return;
    auto target = ad;
    auto run = [target, call] {
      if (target->IsDestroyed()) return;
      call(*target);
    };
    Deliver(at + faults.lateSeconds, run);
    if (faults.duplicate) Deliver(at + faults.lateSeconds, run);
  }
  // The session this showing began in, taken when the object is constructed; `EndOnce` needs it.
  std::uint64_t networkSession = S().session.load();

  // The cover leaves the screen; faults drop callbacks, never the cover itself.
  void EndOnce() {
    // The exchange lets only the first call through, so the counter drops once per showing.
    if (ended.exchange(true)) return;
    ad->covering_.store(false);
    // A reset has already set the counter to zero. If a showing from before the reset subtracted
    // too, the count would reach -1 and the next real showing would look like none.
    if (S().session.load() == networkSession) S().showing.fetch_sub(1);
  }
  // Uses `Services::After` directly and not `Emit`, so dropped, late or duplicated callbacks do
  // not change when the cover ends. The closure owns the session until then.
  void EndCoverAt(double at) {
    auto self = shared_from_this();
    Services::After(at, [self] { self->EndOnce(); });
  }
  // Opened, impression and paid follow each other at small offsets to keep their order: with `at`
  // 0.5 they are due at 0.5, 0.55 and 0.6 seconds, plus any configured lateness.
  void Open(double at) {
    Emit(at, [](FullScreenAd& a) { a.OnAdFullScreenContentOpened.Invoke(); });
    Emit(at + 0.05, [](FullScreenAd& a) { a.OnAdImpressionRecorded.Invoke(); });
    AdValue value = PaidValue();
    Emit(at + 0.1, [value](FullScreenAd& a) { a.OnAdPaid.Invoke(value); });
  }
  // Does nothing for a showing without a reward callback. The exchange marks the reward as given
  // when it is scheduled, not when it arrives, so a second call during the wait is ignored. Since
  // delivery goes through `Emit`, the reward is lost if the ad is destroyed first.
  void GrantReward(double at) {
    if (!rewardable() || rewardGiven.exchange(true)) return;
    auto reward = onReward;
    Emit(at, [reward](FullScreenAd&) { reward(Reward{}); });
  }
  void Close(double at) {
    // Scheduled before the fault check, so a showing whose close event is dropped still leaves the
    // screen and `IsShowingFullScreen` can become false again.
    EndCoverAt(at);
    if (faults.dropClose) return;
    Emit(at, [](FullScreenAd& a) { a.OnAdFullScreenContentClosed.Invoke(); });
  }
  // Ends the cover as well, because `ShowInternal` has already raised the counter by the time it
  // calls this.
  void Fail(double at, const std::string& message) {
    EndCoverAt(at);
    AdError error{4, "com.google.android.gms.ads", message};
    Emit(at, [error](FullScreenAd& a) { a.OnAdFullScreenContentFailed.Invoke(error); });
  }
};

namespace {

// The desktop's full-screen test ad: it covers everything, counts the ad down on unscaled time
// (the game is paused under it), earns the reward at the end and closes on its button.
class AdOverlay : public Component {
 public:
  std::shared_ptr<ShowSession> session;
  double remaining = 5;
  Text* countdown = nullptr;
  Button* close = nullptr;

  void Update() override {
    if (!session) return;
    // The reward is granted on the frame that crosses zero; clamping to zero keeps later frames
    // out of this block.
    if (remaining > 0) {
      remaining -= Time::unscaledDeltaTime();
      if (remaining <= 0) {
        remaining = 0;
        session->GrantReward(0);
      }
    }
    if (countdown) {
      // Rounds up so the last second is shown in full: 4.2 left reads 5, 0.3 left reads 1, and the
      // finished text appears only at zero.
      int seconds = static_cast<int>(std::ceil(remaining));
      countdown->text = seconds > 0 ? (session->rewardable() ? "Reward in " : "") + std::to_string(seconds)
                                    : (session->rewardable() ? "Reward earned" : "");
    }
  }
  void Dismiss() {
    if (!session) return;
    // Taking the session out of the member makes a second dismissal return at once and stops
    // `Update` from granting anything afterwards. Closing before the countdown ends therefore
    // gives no reward, since only the countdown asks for it in that case.
    auto s = std::move(session);
    session.reset();
    if (s->faults.rewardAfterClose && remaining <= 0) {
      s->rewardGiven.store(false);
      s->Close(0);
      s->GrantReward(0.1);
    } else {
      s->Close(0);
    }
    GameObject::Destroy(gameObject());
  }
  std::string_view TypeName() const override { return "AdOverlay"; }
};

void ShowOverlay(const std::shared_ptr<ShowSession>& session, double adSeconds) {
  Canvas* canvas = UiBuilder::MakeCanvas("AdNetworkOverlay", 32000);
  // Keeps the overlay through a scene change while the ad is up; otherwise its close button would
  // vanish and the showing would have no way to end.
  GameObject::DontDestroyOnLoad(canvas->gameObject());
  UiBuilder::MakePanel(canvas, "Cover", UiFill(), UiColor(0x000000F2));
  UiBuilder::MakeLabel(canvas, "Title", "Test Ad", {UiAnchor::Center, {0, 120}, {1200, 160}}, 120);
  UiBuilder::MakeLabel(canvas, "Format", ToString(session->ad->format()), {UiAnchor::Center, {0, -10}, {1200, 60}}, 40);
  auto* overlay = canvas->gameObject()->AddComponent<AdOverlay>();
  overlay->session = session;
  overlay->remaining = adSeconds;
  overlay->countdown = UiBuilder::MakeLabel(canvas, "Countdown", "", {UiAnchor::Center, {0, -100}, {1200, 80}}, 56);
  overlay->close = UiBuilder::MakeButton(canvas, "ButtonCloseAd", "Close", {UiAnchor::TopRight, {-40, -40}, {220, 90}});
  overlay->close->onClick.Add([overlay] { overlay->Dismiss(); });
  overlay->close->isCancel = true;  // Esc and the pad's B close it too
}

// The desktop's banners and rectangles, drawn where the app placed them.
class AdBannerLayer : public Component {
 public:
  // Pairs a banner with its panel. The view is weak so that drawing does not extend the banner's
  // life; an expired view tells `LateUpdate` to remove the panel.
  struct Drawn {
    std::weak_ptr<BannerView> view;
    RectTransform* rect = nullptr;
  };
  std::vector<Drawn> drawn;
  Canvas* canvas = nullptr;

  // Works in two passes each frame: the first makes a panel for each live banner that has none,
  // the second moves, sizes and shows the panels or removes those whose banner is gone. Running
  // late lets it pick up positions the app changed in the same frame's updates.
  void LateUpdate() override {
    for (auto& view : LiveBanners()) {
      if (std::none_of(drawn.begin(), drawn.end(), [&](const Drawn& d) { return d.view.lock() == view; })) {
        AdSize size = view->size();
        // A full-width adaptive banner carries a placeholder width; show the one it was given.
        int width = size.width > 0 ? size.width : static_cast<int>(view->GetWidthInPixels() / Scale());
        std::string label = "Test Ad " + std::to_string(width) + "x" + std::to_string(size.height);
        Image* panel = UiBuilder::MakePanel(canvas, "AdBanner", {UiAnchor::TopLeft, {0, 0}, {100, 100}},
                                            UiColor(0xFFFFFFFF));
        UiBuilder::MakeLabel(panel, "Label", label, UiFill(), 28, TextAnchor::MiddleCenter, UiColor(0x202020FF));
        drawn.push_back({view, panel->GetComponent<RectTransform>()});
      }
    }
    float unitsPerPixel = canvas ? 1.0f / std::max(0.0001f, canvas->ScaleFactor()) : 1.0f;
    for (auto it = drawn.begin(); it != drawn.end();) {
      auto view = it->view.lock();
      if (!view || view->isDestroyed()) {
        GameObject::Destroy(it->rect->gameObject());
        // `erase` returns the next entry, so the iterator is not advanced again on this path.
        it = drawn.erase(it);
        continue;
      }
      auto [x, y] = view->positionPoints();
      float scale = Scale();
      RectTransform* rt = it->rect;
      rt->anchorMin = rt->anchorMax = {0, 1};
      rt->pivot = {0, 1};
      // Points times scale gives pixels, and pixels times `unitsPerPixel` gives canvas units. With
      // scale 2 and a canvas factor of 0.5, 10 points become 20 pixels and then 40 units. Banner y
      // grows downwards while the canvas y grows upwards, hence the minus sign.
      rt->anchoredPosition = {x * scale * unitsPerPixel, -y * scale * unitsPerPixel};
      rt->sizeDelta = {view->GetWidthInPixels() * unitsPerPixel, view->GetHeightInPixels() * unitsPerPixel};
      // The panel exists from the first load request on, but stays hidden until a load has filled
      // and while the app hides the banner.
      rt->gameObject()->SetActive(view->isLoaded() && view->isVisible());
      ++it;
    }
  }
  std::string_view TypeName() const override { return "AdBannerLayer"; }
};

Ref<AdBannerLayer> g_bannerLayer;

// Called on each banner load, so the layer appears with the first load that happens while an
// overlay is wanted.
void EnsureBannerLayer() {
  if (g_bannerLayer || !OverlayWanted()) return;
  Canvas* canvas = UiBuilder::MakeCanvas("AdNetworkBanners", 31000);
  GameObject::DontDestroyOnLoad(canvas->gameObject());
  auto* layer = canvas->gameObject()->AddComponent<AdBannerLayer>();
  layer->canvas = canvas;
  g_bannerLayer = layer;
}

}  // namespace

FullScreenAd::FullScreenAd(AdFormat format, std::string unit) : format_(format), unit_(std::move(unit)) {
  response_.responseId = NextResponseId();
}

bool FullScreenAd::CanShowAd() const { return !shown_.load() && !destroyed_.load(); }

void FullScreenAd::Destroy() { destroyed_.store(true); }

// Starts one showing. An ad can be shown once: the flag is set even when the policy then makes the
// show fail, so a retry needs a freshly loaded ad.
void FullScreenAd::ShowInternal(std::function<void(Reward)> onReward) {
  auto session = std::make_shared<ShowSession>();
  session->ad = shared_from_this();
  session->onReward = std::move(onReward);
  AdNetworkSettings cfg = CurrentSettings();
  session->faults = cfg.faults;
  if (!CanShowAd()) {
    // A refused show clears the faults so its failure is reported promptly. It also raises the
    // counter, because `Fail` will lower it, and it is left out of the `shows` statistic.
    session->faults = {};
    S().showing.fetch_add(1);
    session->Fail(0, destroyed_ ? "The ad has been destroyed." : "The ad has already been shown.");
    return;
  }
  shown_.store(true);
  covering_.store(true);
  {
    std::lock_guard lock(S().mutex);
    S().stats.shows++;
  }
  S().showing.fetch_add(1);
  if (cfg.showPolicy == "FailToShow") {
    session->Fail(cfg.openSeconds, "The ad failed to show (simulated).");
    return;
  }
  session->Open(cfg.openSeconds);
  // With the overlay no end is scheduled here; the showing lasts until the user dismisses it. The
  // timed path below runs only without an overlay.
  if (OverlayWanted()) {
    ShowOverlay(session, cfg.adSeconds);
    return;
  }
  bool watch = cfg.showPolicy == "WatchToEnd";
  // The minimum keeps an early close from outlasting the ad. Opening at 0.5 with a 5 second ad,
  // watching to the end gives 5.5; closing early after 2 seconds gives 2.5, and a setting of 8 is
  // cut to 5.
  double end = cfg.openSeconds + (watch ? cfg.adSeconds : std::min(cfg.closeEarlySeconds, cfg.adSeconds));
  // Normally the reward comes 0.1 seconds before the close: 5.5 and 5.6 for an end at 5.5. This
  // fault reverses them, with the close at 5.6 and the reward at 5.7. An early close gets no
  // reward either way.
  if (watch && cfg.faults.rewardAfterClose) {
    session->Close(end + 0.1);
    session->GrantReward(end + 0.2);
  } else {
    if (watch) session->GrantReward(end);
    session->Close(end + 0.1);
  }
}

void InterstitialAd::Load(const std::string& unit, const AdRequest& request, LoadCallback callback) {
  LoadFullScreen<InterstitialAd>(AdFormat::Interstitial, unit, request, std::move(callback));
}
void RewardedAd::Load(const std::string& unit, const AdRequest& request, LoadCallback callback) {
  LoadFullScreen<RewardedAd>(AdFormat::Rewarded, unit, request, std::move(callback));
}
void RewardedInterstitialAd::Load(const std::string& unit, const AdRequest& request, LoadCallback callback) {
  LoadFullScreen<RewardedInterstitialAd>(AdFormat::RewardedInterstitial, unit, request, std::move(callback));
}
void AppOpenAd::Load(const std::string& unit, const AdRequest& request, LoadCallback callback) {
  LoadFullScreen<AppOpenAd>(AdFormat::AppOpen, unit, request, std::move(callback));
}

// ---- banners and rectangles ------------------------------------------------------------------

AdSize AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int width) {
  AdSize size;
  size.adaptive = true;
  size.width = width;
  int points = width == FullWidth ? static_cast<int>(Screen::width() / Scale()) : width;
  // A sixth of the width, kept between 50 and 90 points: 320 gives 53, 240 gives 40 and is raised
  // to 50, 600 gives 100 and is cut to 90.
  size.height = std::clamp(points / 6, 50, 90);
  return size;
}

BannerView::BannerView(std::string unit, AdSize size, AdPosition position)
    : unit_(std::move(unit)), size_(size), position_(position) {}

BannerView::BannerView(std::string unit, AdSize size, int x, int y)
    : unit_(std::move(unit)), size_(size), position_(AdPosition::Custom), x_(x), y_(y) {}

BannerView::~BannerView() = default;

// Each call starts a fresh load and replaces one still pending. The banner must be owned by a
// shared pointer, or `shared_from_this` throws.
void BannerView::LoadAd(const AdRequest& request) {
  if (destroyed_) return;
  {
    std::lock_guard lock(S().mutex);
    S().banners.erase(std::remove_if(S().banners.begin(), S().banners.end(),
                                     [](const std::weak_ptr<BannerView>& w) { return w.expired(); }),
                      S().banners.end());
    std::shared_ptr<BannerView> self = shared_from_this();
    // Checked on every load, because a repeated load must not list the banner twice and a session
    // reset empties the list, after which the next load adds it again.
    if (std::none_of(S().banners.begin(), S().banners.end(),
                     [&](const std::weak_ptr<BannerView>& w) { return w.lock() == self; }))
      S().banners.push_back(self);
  }
  EnsureBannerLayer();
  // The format only affects the wording of the no-fill message; the fill decision does not depend
  // on it.
  LoadOutcome o = Decide(size_.height == 250 ? AdFormat::MediumRectangle : AdFormat::Banner, unit_, request);
  // Numbers the loads so that only the newest one answers. If load 2 starts while load 1 is
  // waiting, the answer of load 1 finds 2 in `loadSeq_` and is ignored.
  std::uint64_t seq = ++loadSeq_;
  loaded_.store(false);
  // Allows one new impression for the new load.
  impressionDone_ = false;
  if (!o.answer) return;
  std::weak_ptr<BannerView> weak = weak_from_this();
  Deliver(o.seconds, [weak, seq, o] {
    auto self = weak.lock();
    if (!self || self->destroyed_ || self->loadSeq_ != seq) return;
    if (o.fill) {
      self->loaded_.store(true);
      self->OnBannerAdLoaded.Invoke();
      self->MaybeImpression();
    } else {
      self->OnBannerAdLoadFailed.Invoke(o.error);
    }
  });
}

// Called both when a load fills and when the banner is shown, so the impression is scheduled by
// whichever comes last. It happens once per load; hiding and showing again does not repeat it.
// Once scheduled, only destruction or a session reset stops it, not hiding.
void BannerView::MaybeImpression() {
  if (!loaded_ || !visible_ || destroyed_ || impressionDone_) return;
  impressionDone_ = true;
  std::weak_ptr<BannerView> weak = weak_from_this();
  AdValue value = PaidValue();
  Deliver(0.5, [weak, value] {
    auto self = weak.lock();
    if (!self || self->destroyed_) return;
    self->OnAdImpressionRecorded.Invoke();
    self->OnAdPaid.Invoke(value);
  });
}

void BannerView::Show() {
  visible_.store(true);
  MaybeImpression();
}
void BannerView::Hide() { visible_.store(false); }
// Final: later loads return at once, pending answers are ignored, and `LiveBanners` leaves the
// banner out, which makes the drawing layer remove its panel.
void BannerView::Destroy() {
  destroyed_.store(true);
  visible_.store(false);
}
void BannerView::SetPosition(AdPosition position) { position_ = position; }
void BannerView::SetPosition(int x, int y) {
  position_ = AdPosition::Custom;
  x_ = x;
  y_ = y;
}

static int WidthPoints(const AdSize& size) {
  return size.width == AdSize::FullWidth ? static_cast<int>(Screen::width() / Scale()) : size.width;
}

float BannerView::GetWidthInPixels() const { return static_cast<float>(WidthPoints(size_)) * Scale(); }
float BannerView::GetHeightInPixels() const { return static_cast<float>(size_.height) * Scale(); }

// Gives the top-left corner in points, with y measured down from the top of the screen. On a 432
// point wide screen a 320 point banner placed at the top starts at x 56. Custom coordinates are
// returned as given, without being fitted to the screen.
std::pair<int, int> BannerView::positionPoints() const {
  if (position_ == AdPosition::Custom) return {x_, y_};
  float scale = Scale();
  int screenW = static_cast<int>(Screen::width() / scale);
  int screenH = static_cast<int>(Screen::height() / scale);
  int w = WidthPoints(size_), h = size_.height;
  int cx = (screenW - w) / 2, cy = (screenH - h) / 2;
  switch (position_) {
    case AdPosition::Top: return {cx, 0};
    case AdPosition::Bottom: return {cx, screenH - h};
    case AdPosition::TopLeft: return {0, 0};
    case AdPosition::TopRight: return {screenW - w, 0};
    case AdPosition::BottomLeft: return {0, screenH - h};
    case AdPosition::BottomRight: return {screenW - w, screenH - h};
    case AdPosition::Center: return {cx, cy};
    case AdPosition::Custom: break;
  }
  return {x_, y_};
}

// ---- native ads ------------------------------------------------------------------------------

NativeAd::NativeAd(std::string unit) : unit_(std::move(unit)) {
  icon = SolidTexture("icon", 128, 128, 66, 133, 244);
  adChoices = SolidTexture("adchoices", 40, 40, 200, 200, 200);
  images = {SolidTexture("image", 1200, 628, 52, 168, 83)};
  response.responseId = NextResponseId();
}

// The first accepted object triggers the ad's single impression; later ones still return true but
// trigger nothing. A null object or a destroyed ad is refused and does not use up the impression.
bool NativeAd::Register(GameObject* object) {
  if (!object || destroyed_) return false;
  if (!impressionDone_) {
    impressionDone_ = true;
    if (onImpression_) onImpression_();
  }
  return true;
}

// Returns how many objects were accepted: two valid ones and a null give 2.
int NativeAd::RegisterImageGameObjects(const std::vector<GameObject*>& objects) {
  int count = 0;
  for (GameObject* o : objects)
    if (Register(o)) ++count;
  return count;
}

void NativeAd::PerformClick() {
  if (destroyed_ || !onClick_) return;
  onClick_();
}

void NativeAd::Destroy() { destroyed_.store(true); }

void AdLoader::LoadAd(const AdRequest& request) {
  std::weak_ptr<AdLoader> weak = weak_from_this();
  // The weak pointer is empty when no shared pointer owns the loader. Every later answer would
  // then be lost, so this is reported before the request is counted.
  if (weak.expired()) {
    Log::Error(std::string(kTag) + "AdLoader::LoadAd: the loader must be held by a shared pointer");
    return;
  }
  LoadOutcome o = Decide(AdFormat::Native, unit_, request);
  if (!o.answer) return;
  std::shared_ptr<NativeAd> ad;
  if (o.fill) {
    ad = std::make_shared<NativeAd>(unit_);
    // The ad stores the closure below, so a shared pointer inside it would make the ad own itself
    // and never be freed.
    std::weak_ptr<NativeAd> weakAd = ad;
    ad->onClick_ = [weak] {
      Deliver(0, [weak] {
        if (auto loader = weak.lock()) loader->OnNativeAdClicked.Invoke();
      });
    };
    ad->onImpression_ = [weak, weakAd] {
      AdValue value = PaidValue();
      // Reports the impression on the loader and the payment on the ad. Each is checked
      // separately, so the impression still arrives if the ad was destroyed during the wait, but
      // the payment does not.
      Deliver(0.5, [weak, weakAd, value] {
        if (auto loader = weak.lock()) loader->OnNativeAdImpression.Invoke();
        if (auto a = weakAd.lock(); a && !a->IsDestroyed()) a->OnPaidEvent.Invoke(value);
      });
    };
  }
  // The closure owns the ad until delivery but holds the loader only weakly: if the app lets go of
  // the loader first, neither the ad nor the error is reported.
  Deliver(o.seconds, [weak, ad, o] {
    auto loader = weak.lock();
    if (!loader) return;
    if (ad)
      loader->OnNativeAdLoaded.Invoke(ad);
    else
      loader->OnAdFailedToLoad.Invoke(o.error);
  });
}

// ---- configuration and test access ----------------------------------------------------------

const AdNetworkSettings& Configure(const std::string& dataDir, const std::string& servicesFile) {
  std::string path = Services::SettingsPath(dataDir, servicesFile);
  AdNetworkSettings loaded;
  if (!path.empty()) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    try {
      std::vector<std::string> problems;
      loaded = AdNetworkSettings::FromServicesJson(nlohmann::json::parse(text.str()), problems);
      Services::ReportProblems(path, problems);
    } catch (const nlohmann::json::exception& e) {
      Log::Error(std::string(kTag) + "The ads section of " + path + " does not parse: " + Services::ParseErrorText(e) +
                 "; using the defaults.");
    }
  }
  // Must come before the reset, which seeds the generator from the stored settings.
  SetSettings(loaded);
  ResetSession();
  return S().settings;
}

// Refers to the live settings and not to a copy, so a later `SetSettings` shows through it.
const AdNetworkSettings& settings() { return S().settings; }

void SetSettings(const AdNetworkSettings& settings) {
  EnsureHooked();
  std::lock_guard lock(S().mutex);
  S().settings = settings;
  // Reseeding makes the same settings and the same order of requests give the same fills.
  S().rng.seed(settings.seed);
}

// Clears what a session gathered but keeps the settings and the engine hook. Raising the session
// number first makes waiting answers stale before the state they belong to is cleared. Banner
// objects the app still holds survive, but leave the list until their next load.
void ResetSession() {
  State& s = S();
  s.session.fetch_add(1);
  s.mainThreadEvents.store(false);
  s.showing.store(0);
  std::lock_guard lock(s.mutex);
  s.initialized = false;
  s.iosPause = false;
  s.stats = Stats{};
  s.banners.clear();
  s.rng.seed(s.settings.seed);
}

Stats stats() {
  std::lock_guard lock(S().mutex);
  return S().stats;
}

bool IsShowingFullScreen() { return S().showing.load() > 0; }

// Returns shared pointers collected under the lock, so the caller can use the banners after it is
// released without their being freed midway.
std::vector<std::shared_ptr<BannerView>> LiveBanners() {
  std::lock_guard lock(S().mutex);
  std::vector<std::shared_ptr<BannerView>> out;
  for (auto& w : S().banners)
    if (auto b = w.lock(); b && !b->isDestroyed()) out.push_back(b);
  return out;
}

bool OverlayEnabled() { return OverlayWanted(); }

}  // namespace AdNetwork
