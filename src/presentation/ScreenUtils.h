#pragma once
// Fits the interface to the screen's shape. After every frame's updates it looks at the
// interface rectangle; when that moved or changed size it works out the orientation, the
// screen ratio (long side / short side) and the screen's reduced aspect (e.g. 20:9), sets the
// canvas's width-or-height match from the ratio list, and tells the ratio class actions
// (<= 1.44 -> is129(1.12), <= 1.79 -> is159(1.0), <= 2.07 -> is189(0.95), else is219(0.9))
// and the size-changed actions.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/ui/RectTransform.h"

class Canvas;

enum class ScreenOrientation { Portrait = 0, Landscape = 1 };
const char* ToString(ScreenOrientation orientation);

struct DeviceScreenRatioScale {
  std::string name;        // "x:y"
  glm::ivec2 ratio{16, 9};
  float scale = 0;         // the canvas match for this ratio
  float ratioScale() const { return static_cast<float>(ratio.x) / static_cast<float>(ratio.y); }

  static DeviceScreenRatioScale Make(int x, int y, float scale);
};

struct UIScreenRect {
  glm::vec2 size{0};
  glm::vec2 position{0};
  glm::ivec2 ratio{0};  // long : short side of the screen, reduced
};

class ScreenUtils : public Component {
 public:
  RectTransform* uiRectTransform = nullptr;  // else this object's, else the first below it
  Canvas* canvasScaler = nullptr;
  // Filled with 12:9 -> 0, 15:9 -> 0.4, 18:9 -> 0.6, 21:9 -> 0.8 until a scene sets its own.
  std::vector<DeviceScreenRatioScale> deviceScreenRatioScales = DefaultRatioScales();
  Event<glm::vec2> onSizeChanged;
  Event<float> is129, is159, is189, is219;
  UiRect uiRect;
  float screenRatio = 1.78f;

  static inline ScreenOrientation currentOrientation = ScreenOrientation::Portrait;
  static inline UIScreenRect uiScreenRect;

  static std::vector<DeviceScreenRatioScale> DefaultRatioScales();

  // The ratio class actions and the canvas match for a size (also what LateUpdate runs).
  void Recompute(glm::vec2 size, glm::vec2 position);
  // The entry the list picks for a ratio (null for an empty list).
  const DeviceScreenRatioScale* Pick(float ratio, ScreenOrientation orientation) const;

  void Awake() override;
  void LateUpdate() override;

  std::string_view TypeName() const override { return "ScreenUtils"; }
};
