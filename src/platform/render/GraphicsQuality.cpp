#include "platform/render/GraphicsQuality.h"

namespace {

// The knobs every GPU shares: reach, effects and scenery grow with the level.
void SetWorldDetail(GraphicsQuality& q, QualityLevel level) {
  switch (level) {
    case QualityLevel::Low:
      q.drawDistance = 600, q.effectBudget = 0.4f, q.sceneryDensity = 0.5f;
      break;
    case QualityLevel::Medium:
      q.drawDistance = 800, q.effectBudget = 0.6f, q.sceneryDensity = 0.7f, q.sceneryShadows = true;
      break;
    case QualityLevel::High:
      q.drawDistance = 1000, q.effectBudget = 0.8f, q.sceneryDensity = 0.85f, q.detailedClouds = true;
      q.sceneryShadows = true;
      break;
    case QualityLevel::Ultra:
      q.drawDistance = 1500, q.effectBudget = 1, q.sceneryDensity = 1, q.detailedClouds = true;
      q.sceneryShadows = true;
      break;
  }
}

}  // namespace

GraphicsQuality GraphicsQuality::For(QualityLevel level, bool softwareGpu) {
  GraphicsQuality q;
  SetWorldDetail(q, level);
  if (!softwareGpu) {
    // A real GPU: multisampling costs little, and its early depth test makes the sky cheapest
    // behind the opaque pass. Low already has the full look.
    q.msaaSamples = level == QualityLevel::Ultra ? 8 : 4;
    q.fxaa = false;
    q.shadowMapSize = level >= QualityLevel::High ? 4096 : 2048;
    q.shadowTaps = 4;
    q.shadowDistance = 90;
    q.skyFirst = false;
    return q;
  }
  // A software rasteriser is bound by the pixels it fills: every full-screen pass, every
  // extra sample and every shadow lookup shows in the frame time.
  switch (level) {
    case QualityLevel::Low:
      break;
    case QualityLevel::Medium:
      q.shadowMapSize = 2048;
      q.shadowTaps = 4;
      q.shadowDistance = 90;
      break;
    case QualityLevel::High:
      q.shadowMapSize = 2048;
      q.shadowTaps = 4;
      q.shadowDistance = 90;
      q.fxaa = true;
      break;
    case QualityLevel::Ultra:
      q.shadowMapSize = 4096;
      q.shadowTaps = 4;
      q.shadowDistance = 90;
      q.msaaSamples = 4;
      break;
  }
  return q;
}

const char* GraphicsQuality::Name(QualityLevel level) {
  switch (level) {
    case QualityLevel::Low: return "Low";
    case QualityLevel::Medium: return "Medium";
    case QualityLevel::High: return "High";
    case QualityLevel::Ultra: return "Ultra";
  }
  return "?";
}
