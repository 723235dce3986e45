#pragma once
// The main mission's read-out on the HUD, beside its progress bar (MissionProgressController on
// the same object). A mission is judged "progress <= bound", with the 3-star bound first, so
// both kinds read as a budget to stay under, with the stars still in reach:
//   Time    "00:41:250"  and "★★★ under 01:00"
//   Point   "Crashes 2 / 4"  and "★★★"
// Once the last bound is passed the value turns red and no star is left.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class MissionProgressController;
class Text;

class MainMissionWidget : public Component {
 public:
  Ref<MissionProgressController> bar;
  Ref<Text> valueTxt;
  Ref<Text> targetTxt;

  // The texts for a progress against the bounds (exposed for tests).
  struct Texts {
    std::string value;
    std::string target;
    int stars = 0;       // stars still in reach
    bool over = false;   // every bound passed
  };
  static Texts TimeTexts(float progress, const std::vector<float>& bounds);
  static Texts PointTexts(float progress, const std::vector<float>& bounds);

  void LateUpdate() override;
  std::string_view TypeName() const override { return "MainMissionWidget"; }
};
