/*
 * Polls the interface rectangle in LateUpdate and passes a changed, non-empty one to Recompute.
 * That updates the shared orientation and screen data, asks Pick for the canvas match, then raises
 * one ratio event followed by onSizeChanged, so listeners to either see the new values.
 */
#include "platform/core/GameObject.h"
#include "presentation/ScreenUtils.h"

#include <cstdio>
#include <numeric>

#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/ui/Canvas.h"

namespace {

// A float as the engine console writes one: up to seven significant digits, no trailing zeros.
std::string Number(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
  return buf;
}

float SquaredDistance(glm::vec2 a, glm::vec2 b) {
  glm::vec2 d = a - b;
  return d.x * d.x + d.y * d.y;
}

}  // namespace

const char* ToString(ScreenOrientation o) { return o == ScreenOrientation::Landscape ? "Landscape" : "Portrait"; }

DeviceScreenRatioScale DeviceScreenRatioScale::Make(int x, int y, float scale) {
  return {std::to_string(x) + ":" + std::to_string(y), {x, y}, scale};
}

std::vector<DeviceScreenRatioScale> ScreenUtils::DefaultRatioScales() {
  return {DeviceScreenRatioScale::Make(12, 9, 0.0f), DeviceScreenRatioScale::Make(15, 9, 0.4f),
          DeviceScreenRatioScale::Make(18, 9, 0.6f), DeviceScreenRatioScale::Make(21, 9, 0.8f)};
}

void ScreenUtils::Awake() {
  if (!uiRectTransform) uiRectTransform = GetComponent<RectTransform>();
  if (!uiRectTransform) {
    for (auto* rect : GetComponentsInChildren<RectTransform>(true))
      if (rect->gameObject() != gameObject()) {
        uiRectTransform = rect;
        break;
      }
  }
  if (!canvasScaler) canvasScaler = GetComponentInParent<Canvas>();
}

void ScreenUtils::LateUpdate() {
  if (!uiRectTransform) return;
  UiRect r = uiRectTransform->rect();
  glm::vec2 size{r.width, r.height}, position{r.x, r.y};
  // The distances are squared, so the limit of 1e-10 stands for a change of 0.00001 units.
  bool moved = SquaredDistance(size, {uiRect.width, uiRect.height}) > 1e-10f ||
               SquaredDistance(position, {uiRect.x, uiRect.y}) > 1e-10f;
  if (!moved) return;
  // Stored even when a side is zero, so an empty rectangle is not examined again until it changes;
  // the size test below keeps it from the division in Recompute.
  uiRect = r;
  if (size.x > 0 && size.y > 0) Recompute(size, position);
}

// Both searches expect the list in ascending order. With the default list a ratio of 1.78 picks
// 15:9 (match 0.4) in portrait, the last entry below it, but 18:9 (0.6) in landscape, the first at
// or above it. When nothing matches, as for 2.4 in landscape, the last entry is used.
const DeviceScreenRatioScale* ScreenUtils::Pick(float ratio, ScreenOrientation orientation) const {
  if (deviceScreenRatioScales.empty()) return nullptr;
  const DeviceScreenRatioScale* picked = nullptr;
  if (orientation == ScreenOrientation::Portrait) {
    for (const auto& e : deviceScreenRatioScales)
      if (e.ratioScale() < ratio) picked = &e;  // the last one below
  } else {
    for (const auto& e : deviceScreenRatioScales)
      if (e.ratioScale() >= ratio) {
        picked = &e;  // the first one at or above
        break;
      }
  }
  return picked ? picked : &deviceScreenRatioScales.back();
}

void ScreenUtils::Recompute(glm::vec2 size, glm::vec2 position) {
  uiScreenRect.size = size;
  uiScreenRect.position = position;
  int w = Screen::width(), h = Screen::height();
  // Reduces the pixel size: 1080 by 2400 has the divisor 120 and gives 20:9 in portrait. The
  // divisor is 0 only when both sides are 0, hence the guard.
  int g = std::gcd(w, h);
  if (g == 0) g = 1;
  // A square counts as portrait with ratio 1. The ratio is measured on the interface rectangle and
  // the reduced aspect on the screen, so the two can differ.
  if (size.x > size.y) {
    currentOrientation = ScreenOrientation::Landscape;
    screenRatio = size.x / size.y;
    uiScreenRect.ratio = {w / g, h / g};
  } else {
    currentOrientation = ScreenOrientation::Portrait;
    screenRatio = size.y / size.x;
    uiScreenRect.ratio = {h / g, w / g};
  }
  const DeviceScreenRatioScale* entry = Pick(screenRatio, currentOrientation);
  // An empty list skips only the canvas match; the ratio event and onSizeChanged are still raised.
  if (!entry) {
    Log::Error("ScreenUtils: the ratio list is empty; the interface scale is left as it is");
  } else {
    if (canvasScaler) canvasScaler->matchWidthOrHeight = entry->scale;
    Log::Info(std::string("Screen ") + ToString(currentOrientation) + " scaleRatio " + Number(entry->ratioScale()) +
              " screenRatio " + Number(screenRatio));
  }
  if (screenRatio <= 1.44f) is129(1.12f);
  else if (screenRatio <= 1.79f) is159(1.0f);
  else if (screenRatio <= 2.07f) is189(0.95f);
  else is219(0.9f);
  onSizeChanged(size);
}
