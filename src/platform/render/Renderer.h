#pragma once
// Draws the 3D scene with OpenGL 3.3 in passes: the sun's shadow map, the opaque meshes nearest
// first, the sky (gradient, sun and clouds) behind them or first, the blended meshes farthest
// first, then the effects' particles. Static renderers are merged per look (StaticBatch), and
// nothing beyond the quality's draw distance is drawn. Textures go to the GPU on first use and
// again when their revision changes, with mipmaps and sRGB decoding as the texture asks. Every listed
// MeshRenderer is drawn from a camera, lit by the sun (the first active Light, else
// RenderSettings' default sun) with a sky/ground ambient, optional sun shadows and distance
// fog. Meshes go to the GPU on first draw (one vertex array per mesh) and again when their
// revision changes. The graphics quality sets the costs (shadow map, filtering); the window
// applies the rest of it (multisampling, edge smoothing, resolution scale).
//
// Everything here needs a current GL context: only the desktop host calls it, after its window
// opened. Headless runs never reach this file.
#include <string>

#include "platform/render/GraphicsQuality.h"

class Camera;

class Renderer {
 public:
  // Compiles the shaders and makes the shadow map. False (with a reason) when the context
  // cannot run them.
  static bool Init(std::string& error);
  // Frees every GPU object; meshes upload again after a later Init.
  static void Shutdown();
  static bool ready();

  // Draws into the bound framebuffer, whose size is `width` x `height`. With no camera the
  // picture is cleared to black, as when nothing looks at the world.
  static void DrawScene(Camera* camera, int width, int height);

  struct Stats {
    int drawn = 0;         // mesh draws in the camera pass
    int culled = 0;        // renderers outside the view
    int shadowCasters = 0; // mesh draws in the shadow pass
    int triangles = 0;     // triangles drawn in the camera pass
    int shadowTriangles = 0;
    int meshesOnGpu = 0;
    int texturesOnGpu = 0;
    int batches = 0;       // merged static meshes (each one draw when seen)
    int particles = 0;     // particles drawn
    int effectDraws = 0;   // one per particle kind with particles alive
  };
  static Stats lastStats();

  // Takes effect from the next frame; works with or without a context.
  static void SetQuality(const GraphicsQuality& quality);
  static const GraphicsQuality& quality();

  // Static geometry merged per look (on by default); off draws every renderer on its own, the
  // same picture at more draws.
  static void SetStaticBatching(bool on);
  static bool staticBatching();
};
