// The graphics-quality presets: what each level turns on for a software rasteriser and for a
// real GPU, and that the renderer takes a preset as a whole.
#include <gtest/gtest.h>

#include "platform/render/GraphicsQuality.h"
#include "platform/render/Renderer.h"

namespace {

// Checks the presets as plain data: GraphicsQuality::For takes a level and a flag that is true for
// a software rasteriser, and the tests read the fields it returns. Levels are compared pairwise in
// the order of this array, so it has to run from lowest to highest. The last test hands a preset
// to Renderer, whose quality is static state, and puts the old value back.
constexpr QualityLevel kLevels[] = {QualityLevel::Low, QualityLevel::Medium, QualityLevel::High, QualityLevel::Ultra};

TEST(GraphicsQualityTest, SoftwareLowLeavesOutWhatItCannotAffordAndHigherLevelsAddItBack) {
  GraphicsQuality low = GraphicsQuality::For(QualityLevel::Low, true);
  EXPECT_EQ(low.msaaSamples, 1);
  EXPECT_FALSE(low.fxaa);
  EXPECT_EQ(low.shadowMapSize, 1024);
  EXPECT_EQ(low.shadowTaps, 1);
  EXPECT_TRUE(low.skyFirst);
  EXPECT_FLOAT_EQ(low.renderScale, 1.0f) << "the picture keeps the window's sharpness";
  EXPECT_GT(low.shadowDistance, 0.0f) << "shadows stay on";

  // Null on the first pass, as Low has no level beneath it. Later it points into presets, which is
  // declared outside the loop so that the pointer stays valid.
  const GraphicsQuality* previous = nullptr;
  GraphicsQuality presets[4];
  for (int i = 0; i < 4; ++i) {
    presets[i] = GraphicsQuality::For(kLevels[i], true);
    if (previous) {
      EXPECT_GE(presets[i].shadowMapSize, previous->shadowMapSize) << GraphicsQuality::Name(kLevels[i]);
      EXPECT_GE(presets[i].shadowTaps, previous->shadowTaps) << GraphicsQuality::Name(kLevels[i]);
      // The checks above would also pass for two identical presets. This one demands that some
      // field differs.
      EXPECT_FALSE(presets[i] == *previous) << GraphicsQuality::Name(kLevels[i]) << " differs from the level below";
    }
    previous = &presets[i];
  }
  // Indices follow kLevels: 2 is High, 3 is Ultra.
  EXPECT_TRUE(presets[2].fxaa) << "High smooths edges";
  EXPECT_GT(presets[3].msaaSamples, 1) << "Ultra multisamples";
}

TEST(GraphicsQualityTest, ARealGpuGetsTheFullLookAtEveryLevel) {
  for (QualityLevel level : kLevels) {
    GraphicsQuality q = GraphicsQuality::For(level, false);
    EXPECT_GE(q.msaaSamples, 4) << GraphicsQuality::Name(level);
    EXPECT_FALSE(q.fxaa) << GraphicsQuality::Name(level);
    EXPECT_GE(q.shadowMapSize, 2048) << GraphicsQuality::Name(level);
    EXPECT_EQ(q.shadowTaps, 4) << GraphicsQuality::Name(level);
    EXPECT_FALSE(q.skyFirst) << GraphicsQuality::Name(level) << ": early depth tests make the sky cheapest last";
  }
}

TEST(GraphicsQualityTest, EveryKnobGrowsOrHoldsFromLowToUltraOnBothKindsOfGpu) {
  for (bool software : {true, false}) {
    // Starts at 1 because each step reads kLevels[i - 1], giving three neighbouring pairs.
    for (int i = 1; i < 4; ++i) {
      GraphicsQuality lo = GraphicsQuality::For(kLevels[i - 1], software), hi = GraphicsQuality::For(kLevels[i], software);
      std::string at = std::string(GraphicsQuality::Name(kLevels[i])) + (software ? " (software)" : " (GPU)");
      EXPECT_GE(hi.msaaSamples, lo.msaaSamples) << at;
      // Tests both kinds of smoothing together, so a level may swap fxaa for multisampling without
      // failing. Bools compare as 0 and 1.
      EXPECT_GE(hi.fxaa || hi.msaaSamples > 1, lo.fxaa || lo.msaaSamples > 1) << at << ": smoothing stays once on";
      EXPECT_GE(hi.renderScale, lo.renderScale) << at;
      EXPECT_GE(hi.shadowMapSize, lo.shadowMapSize) << at;
      EXPECT_GE(hi.shadowTaps, lo.shadowTaps) << at;
      // The interval runs the other way: a higher level must have an equal or smaller one.
      EXPECT_LE(hi.shadowInterval, lo.shadowInterval) << at;
      EXPECT_GE(hi.shadowDistance, lo.shadowDistance) << at;
      // Distance, effects and scenery must strictly grow at each step, where the other knobs may
      // hold.
      EXPECT_GT(hi.drawDistance, lo.drawDistance) << at;
      EXPECT_GT(hi.effectBudget, lo.effectBudget) << at;
      EXPECT_GT(hi.sceneryDensity, lo.sceneryDensity) << at;
      EXPECT_GE(hi.detailedClouds, lo.detailedClouds) << at;
      EXPECT_GE(hi.sceneryShadows, lo.sceneryShadows) << at;
    }
    GraphicsQuality low = GraphicsQuality::For(QualityLevel::Low, software);
    GraphicsQuality ultra = GraphicsQuality::For(QualityLevel::Ultra, software);
    EXPECT_GT(low.effectBudget, 0.0f) << "effects show at every level";
    EXPECT_GT(low.sceneryDensity, 0.0f) << "every level has scenery";
    EXPECT_FLOAT_EQ(ultra.effectBudget, 1.0f);
    EXPECT_FLOAT_EQ(ultra.sceneryDensity, 1.0f);
    EXPECT_GE(low.drawDistance, 300.0f) << "the course ahead stays in view";
    EXPECT_FALSE(low.sceneryShadows) << "Low keeps its frame rate";
    // With the pairwise check above, true at Medium forces true at High and Ultra.
    EXPECT_TRUE(GraphicsQuality::For(QualityLevel::Medium, software).sceneryShadows) << "the first step up shows them";
  }
}

TEST(GraphicsQualityTest, TheRendererTakesAPresetWholeWithoutAContext) {
  // A copy, taken before the change, so the quality other tests run with can be restored.
  GraphicsQuality keep = Renderer::quality();
  GraphicsQuality ultra = GraphicsQuality::For(QualityLevel::Ultra, true);
  Renderer::SetQuality(ultra);
  EXPECT_TRUE(Renderer::quality() == ultra);
  Renderer::SetQuality(keep);
  EXPECT_TRUE(Renderer::quality() == keep);
}

}  // namespace
