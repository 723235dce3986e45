#pragma once
// The knobs of the graphics-quality setting, applied together by the renderer and the window.
// `For` gives the preset of each level for the kind of GPU present. A real GPU gets the full
// look (multisampling, large soft shadow map) at every level. A software rasteriser (Mesa
// llvmpipe and the like) pays for every pixel it fills, so its Low, the default, leaves out
// edge smoothing and uses a smaller shadow map with one filtered lookup; the higher levels
// add them back (High: the post-pass smoothing, Ultra: multisampling). On every GPU the levels
// also set how far the world is drawn, how many particles effects use and how dense the scenery
// is, each never less at a higher level.
#include <string>

enum class QualityLevel { Low = 1, Medium = 2, High = 3, Ultra = 4 };

struct GraphicsQuality {
  int msaaSamples = 1;          // samples per pixel; 1 = no multisampling
  bool fxaa = false;            // edge smoothing as a post pass over the finished picture
  float renderScale = 1;        // the 3D picture's size against the window's (0.5 .. 1)
  int shadowMapSize = 1024;     // texels a side; 0 = no sun shadows
  int shadowTaps = 1;           // filtered lookups per pixel: 1 or 4 (softer edges)
  int shadowInterval = 1;       // the shadow map is redrawn every this many frames
  // Metres in front of the camera that get shadows (at most the scene's own distance): a
  // shorter reach spreads the same map over less ground, so nearby shadows come out sharper.
  float shadowDistance = 50;
  // The sky is drawn first as the background, tested against nothing: cheaper on a software
  // rasteriser than testing every pixel after the opaque pass, which is what a GPU prefers.
  bool skyFirst = true;
  // Metres from the camera beyond which nothing is drawn; the fog closes in before it.
  float drawDistance = 600;
  // Share (0..1) of each effect's particle pool in use: smoke, sparks, confetti thin out below 1.
  float effectBudget = 0.4f;
  // Share (0..1) of the optional scenery (trees, rocks, crowds) a level places; what it leaves
  // out is decoration only, never something the car can hit.
  float sceneryDensity = 0.5f;
  // Scenery (trees, rocks, buildings) casts sun shadows onto the ground around the course.
  bool sceneryShadows = false;
  // Clouds worked out at each pixel instead of interpolated from a coarse grid (sharper edges).
  bool detailedClouds = false;

  static GraphicsQuality For(QualityLevel level, bool softwareGpu);
  static const char* Name(QualityLevel level);

  bool operator==(const GraphicsQuality&) const = default;
};
