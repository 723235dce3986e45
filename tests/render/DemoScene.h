/*
 * Builds a fixed world out of primitive meshes and returns plain pointers to the few objects
 * callers need afterwards. Build makes its visible objects through Piece, which pairs a GameObject
 * with a MeshRenderer, then adds the camera and the sun directly. The struct destroys nothing, so
 * its pointers hold only while the objects live. The render tests project points of this scene and
 * read the pixels there, so moving a piece can change what they see.
 */
#pragma once
// A small stunt yard for looking at the renderer: ground, a road, ramps, crates, a car-shaped
// stack of boxes, a camera behind the car and the sun.
#include <glm/glm.hpp>

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

struct DemoScene {
  Camera* camera = nullptr;
  Light* sun = nullptr;
  GameObject* car = nullptr;
  glm::vec3 carBodyCentre{0};
  GameObject* behindCamera = nullptr;

  // Without a parent the local position is also the world position. The colour gets alpha 1, so a
  // piece starts opaque.
  static MeshRenderer* Piece(const char* name, std::shared_ptr<Mesh> mesh, glm::vec3 position, glm::vec3 color,
                             Transform* parent = nullptr) {
    GameObject* go = parent ? GameObject::Create(name, parent) : GameObject::Create(name);
    go->transform().SetLocalPosition(position);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->color = glm::vec4(color, 1);
    return r;
  }

  static DemoScene Build() {
    DemoScene s;
    auto* ground = Piece("Ground", Mesh::Plane(glm::vec2(600)), {0, 0, 0}, {0.42f, 0.66f, 0.33f});
    ground->gridSpacing = 10;
    ground->castShadows = false;
    auto* road = Piece("Road", Mesh::Box({10, 0.1f, 300}), {0, 0.05f, 100}, {0.36f, 0.37f, 0.4f});
    road->castShadows = false;
    // Stripes are 0.02 thick and centred at 0.11, so they rest on the road's top at 0.1. Their
    // centres run from z -6 to 98.
    for (int i = 0; i < 14; ++i)
      Piece("Stripe", Mesh::Box({0.35f, 0.02f, 3}), {0, 0.11f, -6.0f + 8.0f * static_cast<float>(i)}, {0.95f, 0.95f, 0.9f});

    // Ramps: a big orange kicker on the road, a blue side ramp, and a landing deck.
    Piece("Ramp", Mesh::Wedge({8, 3, 12}), {0, 0.1f, 34}, {0.96f, 0.55f, 0.16f});
    Piece("Deck", Mesh::Box({8, 3, 10}), {0, 1.6f, 45}, {0.9f, 0.85f, 0.75f});
    GameObject* side = Piece("SideRamp", Mesh::Wedge({6, 2, 9}), {-14, 0, 18}, {0.25f, 0.5f, 0.95f})->gameObject();
    side->transform().SetEulerAngles({0, 25, 0});

    // Crates and a tower to jump past.
    const glm::vec3 crate(0.8f, 0.58f, 0.3f);
    // Rows of 3, 2 and 1 crates. Each row shifts by 0.95, half the 1.9 spacing, so the second
    // starts at x 9.95, centred at height 2.7.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3 - y; ++x) {
        float fx = static_cast<float>(x), fy = static_cast<float>(y);
        Piece("Crate", Mesh::Box({1.8f, 1.8f, 1.8f}), {9.0f + 1.9f * fx + 0.95f * fy, 0.9f + 1.8f * fy, 14}, crate);
      }
    Piece("Tower", Mesh::Box({4, 14, 4}), {-16, 7, 48}, {0.85f, 0.3f, 0.35f});
    Piece("Ball", Mesh::Sphere(1.5f, 24), {7, 1.5f, 26}, {0.95f, 0.85f, 0.2f});
    Piece("Pillar", Mesh::Cylinder(0.8f, 5, 20), {-7, 2.5f, 28}, {0.7f, 0.72f, 0.78f});
    Piece("Barrel", Mesh::Capsule(0.6f, 2.2f, 16), {6, 1.1f, 6}, {0.2f, 0.75f, 0.55f});

    // The car: a red body, a cabin and four wheels.
    s.car = GameObject::Create("Car");
    s.car->transform().SetPosition({0, 0, 2});
    Piece("Body", Mesh::Box({2, 0.8f, 4.2f}), {0, 0.85f, 0}, {0.88f, 0.12f, 0.1f}, &s.car->transform());
    Piece("Cabin", Mesh::Box({1.7f, 0.7f, 2}), {0, 1.6f, -0.3f}, {0.2f, 0.25f, 0.35f}, &s.car->transform());
    for (float x : {-1.05f, 1.05f})
      for (float z : {-1.4f, 1.4f}) {
        auto* wheel = Piece("Wheel", Mesh::Cylinder(0.45f, 0.4f, 20), {x, 0.45f, z}, {0.12f, 0.12f, 0.13f},
                            &s.car->transform());
        // The cylinder stands along Y; a quarter turn about Z lays its axle along X.
        wheel->transform().SetLocalEulerAngles({0, 0, 90});
      }
    // World position: the car at (0, 0, 2) plus the body's local (0, 0.85, 0). It is a copy and
    // does not follow a moved car.
    s.carBodyCentre = glm::vec3(0, 0.85f, 2);

    // The camera stands at z -9 and looks towards +Z, so this box gives culling something to drop.
    s.behindCamera = Piece("BehindCamera", Mesh::Box(), {0, 1, -60}, {1, 0, 1})->gameObject();

    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({3.5f, 4.2f, -9});
    cam->transform().LookAt({0, 1.2f, 10});
    s.camera = cam->AddComponent<Camera>();

    GameObject* light = GameObject::Create("Sun");
    light->transform().SetEulerAngles({50, -60, 0});
    s.sun = light->AddComponent<Light>();
    return s;
  }
};
