/*
 * Drives a single panel whose slider is both progress bar and clock. The static calls find the
 * registered toast and hand over to DOShow, Hide or TweenBar. TweenBar stops the running tween
 * before it starts another, so the latest call decides when the panel goes. Hiding ends in
 * HideNow, which empties the bar for the next showing. Awake claims the instance and fills the
 * AdsNotice callbacks, and OnDestroy of that same object clears both.
 */
#include "ads/ui/AdsToast.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>

#include "ads/AdsNotice.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Tween.h"
#include "platform/ui/UiBuilder.h"
#include "platform/core/Utf8.h"

namespace {

std::string Upper(std::string text) {
  return utf8::ToUpper(text);
}

// Width and height from a PNG's header; false when the file is not a PNG.
bool PngSize(const std::string& relative, int& width, int& height) {
  std::ifstream in(Resources::ContentPath(relative), std::ios::binary);
  // The 24 bytes cover the 8-byte signature, the length and type of the first chunk, then width at
  // offset 16 and height at 20. A shorter file fails the read.
  unsigned char header[24];
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!std::equal(kSignature, kSignature + 8, header)) return false;
  // PNG stores numbers with the high byte first, so bytes 00 00 02 00 give 512.
  auto be32 = [&](int at) {
    return static_cast<int>((std::uint32_t(header[at]) << 24) | (std::uint32_t(header[at + 1]) << 16) |
                            (std::uint32_t(header[at + 2]) << 8) | std::uint32_t(header[at + 3]));
  };
  width = be32(16);
  height = be32(20);
  // Rejecting zero here also protects the caller, which divides width by height.
  return width > 0 && height > 0;
}

AdsToast* Instance() {
  AdsToast* toast = AdsToast::instance();
  if (!toast) Log::Warning("AdsToast NULL");
  return toast;
}

}  // namespace

// ---- static front ------------------------------------------------------------------------------

void AdsToast::ShowNotice(const std::string& text, float durationAutoHide) {
  AdsToast* toast = Instance();
  if (!toast) return;
  Log::Info("AdsToast ShowNotice");
  toast->DOShow(text, durationAutoHide, false);
}

void AdsToast::ShowLoading(const std::string& text, float durationAutoHide) {
  AdsToast* toast = Instance();
  if (!toast) return;
  Log::Info("AdsToast ShowLoading");
  toast->DOShow(text, durationAutoHide, true);
}

void AdsToast::HideLoading() {
  AdsToast* toast = Instance();
  if (!toast) return;
  Log::Info("AdsToast HideLoading");
  // Notices and loading share one panel, so this also ends a notice that is showing.
  toast->Hide(0.25f);
}

void AdsToast::SetUpdate(const std::string& text, float process, float durationTime, bool showLoadingImage) {
  AdsToast* toast = Instance();
  if (!toast) return;
  if (toast->content) toast->content->SetActive(true);
  if (toast->loadingObject) toast->loadingObject->SetActive(showLoadingImage);
  toast->SetText(text);
  // Replaces a pending auto-hide, and the empty callback means the panel stays up after the bar
  // arrives.
  toast->TweenBar(process, durationTime, false, {});
}

// ---- showing and hiding ------------------------------------------------------------------------

void AdsToast::DOShow(const std::string& text, float durationAutoHide, bool showLoadingImage) {
  if (showLoadingImage && !loadingSpriteInReoucesFolder.empty() && loadingImage) {
    // The counter is wrapped before use, so it stays valid if the list has become shorter. Two
    // pictures give 0, 1, 0, 1.
    int index = loadingSpriteIndex % static_cast<int>(loadingSpriteInReoucesFolder.size());
    loadingImage->sprite = loadingSpriteInReoucesFolder[index];
    loadingSpriteIndex = index + 1;
  }
  if (loadingObject) loadingObject->SetActive(showLoadingImage);
  int w = 0, h = 0;
  if (loadingImage && aspectRatioFitter && !loadingImage->sprite.empty() && PngSize(loadingImage->sprite, w, h))
    aspectRatioFitter->aspectRatio = static_cast<float>(w) / static_cast<float>(h);

  // An empty text falls back to the next entry of messages, and to messageDefault when that list
  // or the chosen entry is empty.
  std::string shown = text;
  if (shown.empty() && !messages.empty()) {
    int index = messageIndex % static_cast<int>(messages.size());
    shown = messages[index];
    messageIndex = index + 1;
  }
  if (shown.empty()) shown = messageDefault;
  SetText(shown);

  if (content) content->SetActive(true);
  // The bar's run to 1 is the display time. On arrival Hide finds the bar full and closes the
  // panel at once.
  TweenBar(1, durationAutoHide, false, [this] { Hide(0.25f); });
}

void AdsToast::Hide(float durationTime) {
  StopBar();
  // With a full bar, or none, there is nothing left to animate. Otherwise a bar at 0.4 first runs
  // on to 1 within durationTime.
  if (!loadingSlider || loadingSlider->value() >= 1) {
    HideNow();
    return;
  }
  TweenBar(1, durationTime, true, [this] { HideNow(); });
}

void AdsToast::HideNow() {
  StopBar();
  if (loadingSlider) loadingSlider->SetValueWithoutNotify(0);
  if (loadingObject) loadingObject->SetActive(false);
  if (content) content->SetActive(false);
}

void AdsToast::SetText(const std::string& text) {
  if (message) message->text = isToUpperCase ? Upper(text) : text;
}

void AdsToast::StopBar() {
  if (loadingSlider) Tweens::Kill(loadingSlider);
}

void AdsToast::TweenBar(float to, float duration, bool unscaled, std::function<void()> onComplete) {
  StopBar();
  Slider* slider = loadingSlider;
  // Without a slider nothing can measure the time, so the callback runs immediately and DOShow
  // hides the panel within the same call.
  if (!slider) {
    if (onComplete) onComplete();
    return;
  }
  // The tween may outlive the slider, so its callbacks go through a checked reference instead of
  // the raw pointer.
  Ref<Slider> ref = slider;
  Tween& tween = Tweens::To([ref] { return ref ? ref->value() : 0.0f; },
                            [ref](const float& v) {
                              if (ref) ref->SetValueWithoutNotify(v);
                            },
                            to, std::max(0.0f, duration));
  // The target must be the slider, since StopBar and OnDestroy find the tween by it.
  tween.SetTarget(slider).SetLink(slider).SetEase(Ease::Linear).SetUpdate(unscaled);
  if (onComplete) tween.OnComplete(std::move(onComplete));
}

bool AdsToast::IsShown() const { return content && content->activeSelf(); }

float AdsToast::BarValue() const { return loadingSlider ? loadingSlider->value() : 0; }

std::string AdsToast::MessageText() const { return message ? message->text : std::string(); }

// ---- lifecycle ---------------------------------------------------------------------------------

void AdsToast::Awake() {
  // The static initialiser runs once, so later toasts do not add the reset hook again.
  static const bool resetHooked = (Engine::onReset.Add([] { instance_ = nullptr; }), true);
  (void)resetHooked;
  // A second toast removes itself. Its OnDestroy then returns early because it is not the
  // instance, which leaves the first toast's callbacks in place.
  if (instance_ && instance_ != this) {
    GameObject::Destroy(gameObject());
    return;
  }
  instance_ = this;
  if (content) content->SetActive(false);
  if (loadingSlider) loadingSlider->SetValueWithoutNotify(0);
  AdsNotice::showNotice = [](const std::string& text, float seconds) { AdsToast::ShowNotice(text, seconds); };
  AdsNotice::showLoading = [](const std::string& text, float seconds) { AdsToast::ShowLoading(text, seconds); };
  AdsNotice::hideLoading = [] { AdsToast::HideLoading(); };
}

void AdsToast::OnDestroy() {
  if (instance_ != this) return;
  if (loadingSlider) Tweens::Kill(loadingSlider);
  instance_ = nullptr;
  AdsNotice::showNotice = nullptr;
  AdsNotice::showLoading = nullptr;
  AdsNotice::hideLoading = nullptr;
}

AdsToast* AdsToast::Create() {
  Canvas* canvas = UiBuilder::MakeCanvas("AdsToast", 20000);
  GameObject* root = canvas->gameObject();
  GameObject::DontDestroyOnLoad(root);
  // Built inactive so that the toast wakes with its widgets in place.
  root->SetActive(false);
  Image* panel = UiBuilder::MakePanel(canvas, "Content", {UiAnchor::Bottom, {0, 40}, {1500, 170}},
                                      UiColor(0x101520E0), 20);
  Text* label = UiBuilder::MakeLabel(panel, "Message", "", {UiAnchor::Center, {60, 20}, {1260, 90}}, 36);
  label->shrinkToFit = true;
  RectTransform* loading = UiBuilder::MakeRect(panel, "Loading", {UiAnchor::Left, {30, 20}, {100, 100}});
  Image* picture = UiBuilder::MakeImage(loading, "LoadingImage", "ui/loading_0.png", UiFill());
  auto* fitter = picture->gameObject()->AddComponent<AspectRatioFitter>();
  fitter->aspectMode = AspectRatioFitter::Mode::FitInParent;
  Slider* bar = UiBuilder::MakeSlider(panel, "LoadingBar", 0, 1, 0, {UiAnchor::Bottom, {0, 22}, {1420, 20}});
  // The bar only displays progress; a drag by the player would change the value that times the
  // hiding.
  bar->interactable = false;

  auto* toast = root->AddComponent<AdsToast>();
  toast->content = panel->gameObject();
  toast->message = label;
  toast->loadingObject = loading->gameObject();
  toast->loadingImage = picture;
  toast->aspectRatioFitter = fitter;
  toast->loadingSlider = bar;
  toast->loadingSpriteInReoucesFolder = {"ui/loading_0.png", "ui/loading_1.png"};
  // Activation runs Awake, so the fields above must be set by now. Call Create only when no toast
  // is alive, or Awake destroys the new object.
  root->SetActive(true);
  return toast;
}
