#pragma once
// Passes over a finished picture. Fxaa smooths its edges (fast approximate anti-aliasing: the
// few pixels where brightness jumps are blended along the edge) while copying it, scaled, into
// the bound framebuffer. Needs a current GL context; Renderer::Init sets it up.
#include <string>

class PostEffects {
 public:
  static bool Init(std::string& error);
  static void Shutdown();
  // Draws `texture` (sourceWidth x sourceHeight) over a target of width x height.
  static void Fxaa(unsigned texture, int sourceWidth, int sourceHeight, int width, int height);
};
