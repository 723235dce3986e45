#pragma once
// A catalogue item's picture: its model seen from in front and to the side (a three-quarter
// view; a wheel from its outer face), framed to fill the picture (a driver from the thighs up),
// lit by a soft key light, a fill light and the sky, on a transparent background. The model is
// read in the game's axes (+X right, +Y up, +Z forward: a car's nose and a driver's face point
// to +Z).
#include <vector>

class GltfModel;

enum class ShotKind { Car, Driver, Wheel };

struct ShotOptions {
  int size = 256;   // pixels square
  int samples = 4;  // per pixel side (4: sixteen samples a pixel, smooth edges)
};

// RGBA8, `size` x `size`, top row first; empty when the model has no triangles.
std::vector<unsigned char> RenderItem(const GltfModel& model, ShotKind kind, const ShotOptions& options = {});
