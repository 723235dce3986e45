/*
 * Turns a parsed jump level into scene objects. The shared level builder makes the level first and
 * returns the manager object, which then becomes the parent of both gates; the landing grounds go
 * into a group of their own. The gates and grounds carry the controllers that react to the car,
 * while the shapes made by Visual are only for show.
 */
#include "gameplay/jump/JumpLevelBuilder.h"

#include <string>

#include <glm/gtc/quaternion.hpp>

#include "gameplay/jump/JumpLevelFile.h"
#include "gameplay/jump/LevelJumpManager.h"
#include "gameplay/level/JumpGateControllers.h"
#include "gameplay/level/LevelSceneBuilder.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace {

// Adds a mesh but no collider, so a car can pass through posts and banners without being stopped.
void Visual(const std::string& name, Transform* parent, glm::vec3 size, glm::vec3 localPosition, glm::vec3 color) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform().SetLocalPosition(localPosition);
  auto* r = go->AddComponent<MeshRenderer>();
  r->mesh = Mesh::Box(size);
  r->color = glm::vec4(color, 1);
}

// A gate: a trigger volume standing on its position, framed by two posts and a banner.
template <typename Gate>
void BuildGate(const std::string& name, Transform* parent, const LevelVolume& v, glm::vec3 color) {
  GameObject* go = GameObject::Create(name, parent);
  // Position and turn are set in world space, so the file's coordinates hold wherever the parent
  // stands. The yaw is in degrees and turns the gate about the vertical axis only.
  go->transform().SetPosition(v.position);
  go->transform().SetRotation(glm::quat(glm::radians(glm::vec3(0, v.yaw, 0))));
  auto* box = go->AddComponent<BoxCollider>();
  box->SetSize(v.size);
  // Lifts the box by half its height so that the gate's position is the middle of its foot: a gate
  // 8 high has its centre at 4.
  box->SetCenter({0, v.size.y * 0.5f, 0});
  box->SetIsTrigger(true);
  go->SetLayer(Physics::kIgnoreRaycastLayer);
  go->AddComponent<Gate>();
  // For a width of 16, half is 8.4. The posts are 0.6 thick, so their inner faces stand at 8.1,
  // just outside the trigger's edge at 8, and the banner's 17.4 reaches exactly to their outer
  // faces at 8.7.
  const float half = v.size.x * 0.5f + 0.4f;
  Visual("PostLeft", &go->transform(), {0.6f, v.size.y, 0.6f}, {-half, v.size.y * 0.5f, 0}, color);
  Visual("PostRight", &go->transform(), {0.6f, v.size.y, 0.6f}, {half, v.size.y * 0.5f, 0}, color);
  Visual("Banner", &go->transform(), {half * 2 + 0.6f, 1.0f, 0.4f}, {0, v.size.y, 0}, color);
}

void BuildGrounds(const JumpLevelFile& level) {
  GameObject* group = GameObject::Create("Grounds");
  int index = 0;
  for (const JumpGround& g : level.grounds) {
    GameObject* go = GameObject::Create("Ground " + std::to_string(index++), &group->transform());
    // The file gives the middle of the top face, while the box is built around its centre. A
    // ground at y 0 with a height of 4 therefore has its centre at -2, and cars land at y 0.
    go->transform().SetPosition(g.position - glm::vec3(0, g.size.y * 0.5f, 0));
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Box(g.size);
    r->color = glm::vec4(g.color, 1);
    r->gridSpacing = 10;
    go->AddComponent<BoxCollider>()->SetSize(g.size);
    // The controller is all that differs between the kinds; mesh and collider are made the same
    // way.
    if (g.kind == JumpGround::Kind::City)
      go->AddComponent<CityGroundController>();
    else
      go->AddComponent<TerrainGroundController>();
  }
}

}  // namespace

GameObject* JumpLevelBuilder::Build(const JumpLevelFile& level) {
  GameObject* manager =
      LevelSceneBuilder::Build(level.level, [](GameObject* go) { go->AddComponent<LevelJumpManager>(); });
  BuildGate<TriggerStartController>("StartGate", &manager->transform(), level.startGate, {0.2f, 0.85f, 0.35f});
  BuildGate<TriggerEndController>("EndGate", &manager->transform(), level.endGate, {0.95f, 0.3f, 0.2f});
  BuildGrounds(level);
  return manager;
}

void JumpLevelBuilder::BuildScene(Scene& scene) { Build(JumpLevelLoader::Load(scene.name())); }
