// Layouts follow a label whose text changes.
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "presentation/ContentFitterRefresh.h"
#include "support/EngineTest.h"

namespace {

class ContentFitterRefreshTest : public EngineTest {};

// Adding the component is enough to connect it: contentText must already point at the label below
// the box, before a single frame has run. The label therefore has to exist before
// ContentFitterRefresh is added.
TEST_F(ContentFitterRefreshTest, ANewTextResizesTheFittedBox) {
  GameObject* root = GameObject::Create("Canvas");
  root->AddComponent<Canvas>();
  root->AddComponent<RectTransform>()->Stretch();
  GameObject* box = GameObject::Create("Box", &root->transform());
  box->AddComponent<RectTransform>();
  auto* group = box->AddComponent<LayoutGroup>();
  group->kind = LayoutGroup::Kind::Horizontal;
  auto* fitter = box->AddComponent<ContentSizeFitter>();
  fitter->horizontalFit = true;
  GameObject* labelObject = GameObject::Create("Label", &box->transform());
  auto* labelRect = labelObject->AddComponent<RectTransform>();
  auto* label = labelObject->AddComponent<Text>();
  label->text = "Hi";
  auto* labelFitter = labelObject->AddComponent<ContentSizeFitter>();
  labelFitter->horizontalFit = true;
  auto* refresh = box->AddComponent<ContentFitterRefresh>();
  EXPECT_EQ(refresh->contentText, label);
  // The first frame lays out the short text. Its widths serve as the baseline, so the test depends
  // on growth and not on fixed text measurements.
  Frames(1);
  float shortWidth = box->GetComponent<RectTransform>()->size().x;
  float shortLabel = labelRect->size().x;

  // Assigning text is the whole change, with no layout call, so one frame must carry it to both
  // rects.
  label->text = "A much longer line of text";
  Frames(1);
  EXPECT_GT(labelRect->size().x, shortLabel);
  EXPECT_GT(box->GetComponent<RectTransform>()->size().x, shortWidth);
}

}  // namespace
