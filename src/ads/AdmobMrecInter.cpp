/*
 * Presents the rectangle as a timed full-screen panel. CheckToShow stores the caller and starts
 * IEShow, which fades the panel in, loads the rectangle if needed, pauses the app and starts the
 * countdown. The end of the countdown reveals the close button, whose click runs Close and then
 * IEClose, where the pause ends and the caller is answered. `_status` carries the outcome from the
 * countdown to Close.
 */
#include "ads/AdmobMrecInter.h"

#include <algorithm>
#include <cmath>

#include "ads/AdsManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widgets.h"

void AdmobMrecInter::Start() {
  if (content) content->gameObject()->SetActive(false);
  ShowCloseButton(false);
  if (closeButton) closeButton->onClick.Add([this] { Close(); });
}

void AdmobMrecInter::SetText(const std::string& text) {
  if (timeEnableCloseStatus) timeEnableCloseStatus->text = text;
}

void AdmobMrecInter::ShowCloseButton(bool show) {
  if (closeButton) closeButton->gameObject()->SetActive(show);
}

void AdmobMrecInter::CheckToShow(AdResult onSuccess, std::string placement, std::string item, int timeClose) {
  placementName = placement.empty() ? "default" : placement;
  itemName = item.empty() ? "default" : item;
  timeEnableClose = timeClose;
  SetText("AD is loading...");
  ShowCloseButton(false);
  onShowSuccess = std::move(onSuccess);
  // Lets Close work again after an earlier showing set the flag.
  closing_ = false;
  StartCoroutine(IEShow());
}

// Starts from the current alpha, so a fade can take over from one that was stopped halfway. Going
// from 0 to 1 in 0.25 seconds gives 0.5 at t = 0.125, and the cap at 1.0 keeps a long frame from
// overshooting.
Routine AdmobMrecInter::IEFade(float to, float seconds) {
  if (!content) co_return;
  float from = content->alpha;
  double t = 0;
  while (t < seconds) {
    co_await NextFrame();
    t += Time::unscaledDeltaTime();
    content->alpha = from + (to - from) * static_cast<float>(std::min(1.0, t / seconds));
  }
  content->alpha = to;
}

Routine AdmobMrecInter::IEShow() {
  if (fade_) StopCoroutine(fade_);
  if (content) {
    content->alpha = 0;
    content->gameObject()->SetActive(true);
    fade_ = StartCoroutine(IEFade(1, 0.25f));
  }
  if (isCanShowAd()) {
    co_await WaitForSecondsRealtime(0.25);
  } else {
    Routine load = IELoadAd(nullptr, "", "default", "default", 5);
    co_await std::move(load);
  }
  SetText("AD is loading...");
  ShowAd(adPosition, adPositionOffset);
  if (countdown_) StopCoroutine(countdown_);
  countdown_ = StartCoroutine(IECountdown(timeEnableClose));
  SetStatus(AdEvent::Show);
  showing_ = true;
  AdsManager::PauseApp(true);
}

// Counts from `seconds` down to 0 over `seconds` of real time.
Routine AdmobMrecInter::IECountdown(int seconds) {
  double t = 0;
  int shown = -1;
  while (t < seconds) {
    // The tiny subtraction stops rounding noise from holding a number for an extra frame. With 5
    // seconds, t = 0 gives 5, t = 3.5 gives 2, and from t = 4 the value is 1 and the thanks text
    // appears.
    int value = static_cast<int>(std::ceil(seconds - t - 1e-9));
    if (value != shown) {
      shown = value;
      SetText(value <= 1 ? std::string("Thanks for watching") : std::to_string(value) + " seconds remaining");
    }
    co_await NextFrame();
    t += Time::unscaledDeltaTime();
  }
  SetText("Thanks for watching");
  SetStatus(AdEvent::ShowSuccess);
  ShowCloseButton(true);
}

void AdmobMrecInter::Close() {
  if (closing_) return;
  closing_ = true;
  // Read before HideAd, which sets the status to Close.
  bool success = _status == AdEvent::ShowSuccess;
  HideAd();
  StartCoroutine(IEClose(success));
}

Routine AdmobMrecInter::IEClose(bool success) {
  // A fade or countdown still running would go on changing the alpha, the text or the button
  // during the close.
  if (fade_) StopCoroutine(fade_);
  if (countdown_) StopCoroutine(countdown_);
  co_await IEFade(0, 0.125f);
  showing_ = false;
  AdsManager::PauseApp(false);
  // Moved out and cleared before the call, so the stored callback is not answered twice.
  AdResult call = std::move(onShowSuccess);
  onShowSuccess = nullptr;
  if (call) call(success ? AdEvent::ShowSuccess : AdEvent::Close, adType);
  if (content) content->gameObject()->SetActive(false);
}

void AdmobMrecInter::OnDestroy() {
  // Releases the pause if the object goes away before IEClose has done so.
  if (showing_) AdsManager::PauseApp(false);
  showing_ = false;
  AdmobMrec::OnDestroy();
}
