#pragma once
// The proportions of the catalogue's cars, shared by the car templates (the chassis collider and
// the wheel places) and the model generator (the body drawn around them), so the drawn car and
// the driven one always agree. Index: catalogue id modulo the table's size.
#include <array>
#include <cstddef>

#include <glm/glm.hpp>

struct CarShape {
  glm::vec3 body;   // the chassis box: width, height, length (m)
  float wheelBase;  // front to rear axle (m)
  float track;      // left to right wheel centres (m)
};

inline constexpr std::array<CarShape, 9> kCarShapes = {{{{1.75f, 0.6f, 3.8f}, 2.4f, 1.55f},
                                                        {{1.85f, 0.5f, 4.3f}, 2.65f, 1.62f},
                                                        {{1.9f, 0.45f, 3.4f}, 2.3f, 1.75f},
                                                        {{1.95f, 0.6f, 4.6f}, 2.8f, 1.66f},
                                                        {{1.8f, 0.55f, 4.1f}, 2.55f, 1.6f},
                                                        {{2.1f, 0.8f, 5.0f}, 3.1f, 1.85f},
                                                        {{1.95f, 0.55f, 4.7f}, 2.85f, 1.66f},
                                                        {{1.95f, 0.45f, 4.4f}, 2.7f, 1.68f},
                                                        {{2.0f, 0.75f, 4.4f}, 2.75f, 1.75f}}};

// The factory paint of each car (display colours).
inline constexpr std::array<glm::vec4, 9> kCarPaints = {{{0.85f, 0.12f, 0.10f, 1}, {0.10f, 0.35f, 0.85f, 1},
                                                         {0.95f, 0.65f, 0.10f, 1}, {0.10f, 0.10f, 0.12f, 1},
                                                         {0.15f, 0.65f, 0.25f, 1}, {0.55f, 0.20f, 0.65f, 1},
                                                         {0.92f, 0.92f, 0.95f, 1}, {0.95f, 0.35f, 0.05f, 1},
                                                         {0.35f, 0.40f, 0.30f, 1}}};

template <typename T, std::size_t N>
constexpr const T& PickById(const std::array<T, N>& table, int id) {
  return table[static_cast<std::size_t>((id % static_cast<int>(N) + static_cast<int>(N)) % static_cast<int>(N))];
}
