/*
 * Turns a loaded LevelFile into the live object tree of a level. Build gathers what the steps
 * share in one LevelContext, then runs the builders one after another: sky, ground, track and
 * scenery first, then the level manager with its save points, then pickups, pads, props, zones and
 * cameras. Each builder makes a named root group and hangs one object per file entry below it,
 * with its collider and the controller that reacts to it. The context's visuals flag swaps or
 * drops the costly meshes in a headless run, while the colliders and triggers stay the same. The
 * manager is returned; the other groups are separate roots, not its children.
 */
#include "gameplay/level/LevelSceneBuilder.h"

#include <cstdint>
#include <map>
#include <memory>

#include <glm/gtc/quaternion.hpp>

#include "gameplay/effects/GlowEmitter.h"
#include "gameplay/level/BoostSpeedController.h"
#include "gameplay/level/CameraZoneControllers.h"
#include "gameplay/level/CollectableItemController.h"
#include "gameplay/level/CrashAbleItemController.h"
#include "gameplay/level/LevelWaypoints.h"
#include "gameplay/level/OutLevelController.h"
#include "gameplay/level/ParticleTrigger.h"
#include "gameplay/level/LevelTextures.h"
#include "gameplay/level/PreviewMapController.h"
#include "gameplay/level/RespawnableItemController.h"
#include "gameplay/level/Scenery.h"
#include "gameplay/level/SceneryMeshes.h"
#include "gameplay/level/Terrain.h"
#include "gameplay/level/TriggerActiveRigid.h"
#include "gameplay/missions/MissionSender.h"
#include "gameplay/ramp/FinishTrigger.h"
#include "gameplay/ramp/LevelRampManager.h"
#include "gameplay/ramp/SavePointController.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace {

// Turns pickups slowly so they catch the eye.
class LevelSpinner : public Component {
 public:
  // BuildPickups overwrites this for each kind: 180 for coins, 90 for nitros and 120 for ad coins.
  float degreesPerSecond = 90;
  // Scaled by the frame time, so the turning speed doesn't depend on the frame rate.
  void Update() override { transform().Rotate({0, degreesPerSecond * Time::deltaTime(), 0}); }
};

// Rotation about the vertical axis only; glm builds a quaternion from Euler angles in radians,
// hence the conversion.
glm::quat Yaw(float degrees) { return glm::quat(glm::radians(glm::vec3(0, degrees, 0))); }

// Delay between a crate breaking and its debris being destroyed.
constexpr float kDebrisSeconds = 4;

// Created without a parent, so each group is a root at the origin.
GameObject* Group(const char* name) { return GameObject::Create(name); }

// Makes a child object with a renderer. The offset is in the parent's space, and the mesh may be
// null when the caller fills it in afterwards, as BuildStreets does for the street paint.
GameObject* Visual(const std::string& name, Transform* parent, std::shared_ptr<Mesh> mesh, glm::vec3 color,
                   glm::vec3 localPosition = glm::vec3(0)) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform().SetLocalPosition(localPosition);
  auto* r = go->AddComponent<MeshRenderer>();
  r->mesh = std::move(mesh);
  r->color = glm::vec4(color, 1);
  return go;
}

// A trigger box standing on its position (the volume's floor is at the position's height).
BoxCollider* TriggerBox(GameObject* go, glm::vec3 size) {
  auto* box = go->AddComponent<BoxCollider>();
  box->SetSize(size);
  // Lifts the box by half its height: a volume 4 high is centred at 2 and spans 0 to 4 above the
  // object.
  box->SetCenter({0, size.y * 0.5f, 0});
  box->SetIsTrigger(true);
  // Keeps the invisible volume out of the way of raycasts that skip this layer.
  go->SetLayer(Physics::kIgnoreRaycastLayer);
  // Returned so that a caller can move the box afterwards, as BuildRestoringProps does.
  return box;
}

// Places a volume from the level file in world space. It turns by yaw alone, so the box always
// stands upright; the caller adds the component that gives it a meaning.
GameObject* VolumeObject(const std::string& name, Transform* parent, const LevelVolume& v) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform().SetPosition(v.position);
  go->transform().SetRotation(Yaw(v.yaw));
  TriggerBox(go, v.size);
  return go;
}

// The textures the blocks share, made on first use.
struct BlockTextures {
  std::shared_ptr<Texture> asphalt, facade, paving;
  // Returns the slot itself after filling it if it was empty, so later blocks share the first
  // one's texture. The maker is a plain function pointer, which only lambdas without captures
  // convert to.
  static std::shared_ptr<Texture>& Get(std::shared_ptr<Texture>& slot, std::shared_ptr<Texture> (*make)()) {
    if (!slot) slot = make();
    return slot;
  }
};

// What the build of one level shares: its look, its course from above, whether anything is
// drawn (headless runs build the colliders and triggers only) and the textures made so far.
struct LevelContext {
  // A reference, not a copy: the context must not outlive the level passed to Build.
  const LevelFile& level;
  LevelLook look;
  CourseShape course;
  // Base for the variation in terrain, scenery and buildings, derived from the level's scene name
  // in Build.
  std::uint32_t seed;
  bool visuals;
  // Mutable because the builders receive the context as const yet fill the texture slots as they
  // go.
  mutable BlockTextures textures;
};

void BuildEnvironment(const LevelContext& c) {
  // A copy, so that a level's own sky colours don't change the look the other builders use.
  LevelLook look = c.look;
  // Has to come before ApplySky, which also takes the fog colour from the horizon.
  if (c.level.customSky) look.skyTop = c.level.skyTop, look.skyHorizon = c.level.skyHorizon;
  look.ApplySky();
  // The fog distances belong to the level, not to the theme, so ApplySky leaves them alone.
  RenderSettings::fogStart = c.level.fogStart;
  RenderSettings::fogEnd = c.level.fogEnd;
  GameObject* env = Group("Environment");
  GameObject* sun = GameObject::Create("Sun", &env->transform());
  // BuildGround derives its baked light from the same angles; change both together, or the terrain
  // will be lit from another side than the objects on it.
  sun->transform().SetRotation(glm::quat(glm::radians(look.sunEuler)));
  sun->AddComponent<Light>()->color = look.sunColor;
}

// The valley floor: solid, and a car that lands on it has left the level. Drawn with the hills
// around it in a window.
void BuildGround(const LevelContext& c) {
  GameObject* ground = GameObject::Create("Ground");
  // Widens the course's bounds by the flat radius on each side: a course 100 wide gets a floor of
  // 100 plus twice the radius.
  glm::vec2 lo = c.course.boundsMin - glm::vec2(Terrain::kFlatRadius), hi = c.course.boundsMax + glm::vec2(Terrain::kFlatRadius);
  glm::vec2 mid = (lo + hi) * 0.5f, size = hi - lo;
  // The box is 2 thick and centred 1 below the floor, which puts its top face exactly at floorY.
  // The course's 2D y is the world's z.
  ground->transform().SetPosition({mid.x, c.course.floorY - 1, mid.y});
  ground->AddComponent<BoxCollider>()->SetSize({size.x, 2, size.y});
  ground->AddComponent<OutLevelController>();
  // A headless run stops here, with the solid floor and its out-of-level controller already in
  // place.
  if (!c.visuals) return;
  GameObject* terrain = GameObject::Create("Terrain", &ground->transform());
  // Cancels the ground's offset, so the terrain stays at the world origin instead of being shifted
  // to the middle of the course and down.
  terrain->transform().SetPosition(glm::vec3(0));
  auto* r = terrain->AddComponent<MeshRenderer>();
  r->mesh = Terrain::BuildMesh(c.course, c.look, c.seed);
  // The direction the light travels: the forward axis turned by the sun's pitch and yaw.
  glm::vec3 sunDirection = glm::quat(glm::radians(c.look.sunEuler)) * glm::vec3(0, 0, 1);
  // The sun and ambient light are written into the mesh once, which is why the renderer below is
  // set to unlit with baked light.
  Terrain::BakeLight(*r->mesh, sunDirection, c.look.sunColor, c.look.ambient);
  r->color = glm::vec4(1);
  r->unlit = true;
  r->bakedLight = true;
  r->castShadows = false;
  r->receiveShadows = RenderSettings::sceneryShadows;  // where scenery casts them
  r->background = true;
  r->baseColorTexture = LevelTextures::Ground(c.look.theme);
}

void BuildScenery(const LevelContext& c) {
  // Scenery is decoration without colliders, so leaving it out headless or at zero density doesn't
  // change what a car can hit.
  if (!c.visuals || RenderSettings::sceneryDensity <= 0) return;
  GameObject* group = Group("Scenery");
  std::vector<SceneryItem> items = Scenery::Place(c.level, c.look, c.course, RenderSettings::sceneryDensity);
  // One mesh per kind and variant, shared by every renderer that shows it.
  std::map<std::pair<int, int>, std::shared_ptr<Mesh>> meshes;
  // Picked by variant modulo 3, so variant 4 gives the second colour, blue.
  static const glm::vec3 flagColors[] = {{0.9f, 0.15f, 0.1f}, {0.15f, 0.4f, 0.9f}, {0.98f, 0.8f, 0.1f}};
  // Finds or builds the mesh for an item. The map lookup inserts an empty pointer for a new pair
  // of kind and variant, and the reference lets the switch fill that entry in place.
  auto meshFor = [&](const SceneryItem& item) {
    auto& mesh = meshes[{static_cast<int>(item.kind), item.variant}];
    if (mesh) return mesh;
    // Each variant gets its own seed, a fixed step apart: variant 2 adds 15838 to the level's
    // seed. The unsigned sum wraps on overflow. Pines, cacti, flags, barriers and lamps don't use
    // it.
    std::uint32_t seed = c.seed + static_cast<std::uint32_t>(item.variant) * 7919U;
    switch (item.kind) {
      case SceneryKind::Tree: mesh = SceneryMeshes::Tree(c.look, seed); break;
      case SceneryKind::Pine: mesh = SceneryMeshes::Pine(c.look); break;
      case SceneryKind::Rock: mesh = SceneryMeshes::Rock(c.look, seed); break;
      case SceneryKind::Cactus: mesh = SceneryMeshes::Cactus(c.look); break;
      case SceneryKind::Building: mesh = SceneryMeshes::Building(c.look, seed); break;
      case SceneryKind::Flag: mesh = SceneryMeshes::Flag(flagColors[item.variant % 3]); break;
      case SceneryKind::Barrier: mesh = SceneryMeshes::Barrier(c.look); break;
      case SceneryKind::CrowdStand: mesh = SceneryMeshes::CrowdStand(seed); break;
      case SceneryKind::Lamp: mesh = SceneryMeshes::StreetLamp(); break;
    }
    return mesh;
  };
  std::shared_ptr<Texture> facade;
  int index = 0;
  for (const SceneryItem& item : items) {
    GameObject* go = GameObject::Create("Scenery " + std::to_string(index++), &group->transform());
    go->transform().SetPosition(item.position);
    go->transform().SetRotation(Yaw(item.yaw));
    // A uniform scale on the object lets items of different sizes share one mesh.
    go->transform().SetLocalScale(glm::vec3(item.scale));
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = meshFor(item);
    r->color = glm::vec4(1);
    r->castShadows = RenderSettings::sceneryShadows;
    r->isStatic = true;  // merged with its neighbours into a few draws
    if (item.kind == SceneryKind::Building) {
      // Made when the first building turns up, then shared by the rest; a level without any never
      // asks for it.
      if (!facade) facade = LevelTextures::Facade();
      r->baseColorTexture = facade;
    }
  }
}

// The city's streets: their paint, and the lamps and trees a car can hit (built headless too).
void BuildStreets(const LevelContext& c) {
  // Placed from the level file alone, without the density setting, so the obstacles on the streets
  // don't vary with the graphics quality.
  std::vector<SceneryItem> furniture = Scenery::StreetFurniture(c.level);
  // Avoids an empty group in levels with neither streets nor furniture.
  if (furniture.empty() && c.level.streets.empty()) return;
  GameObject* group = Group("Streets");
  // The paint, the lamps and the trees sample one bare slab of the paving, so they merge with
  // the pavements into the same few draws.
  auto onPaving = [&](std::shared_ptr<Mesh> mesh, MeshRenderer& r) {
    // Gives every vertex the same texture coordinate. This changes the mesh itself, so a shared
    // lamp or tree is rewritten on each use, with the same values. It must come before the move
    // below, which empties the pointer.
    mesh->uvs.assign(mesh->vertices.size(), glm::vec2(LevelTextures::kPavingPlainU, LevelTextures::kPavingPlainV));
    r.mesh = std::move(mesh);
    r.baseColorTexture = BlockTextures::Get(c.textures.paving, [] { return LevelTextures::Paving(); });
    r.castShadows = false;
    r.isStatic = true;
  };
  if (c.visuals && !c.level.streets.empty()) {
    // Starts without a mesh; onPaving supplies it together with the paving texture.
    GameObject* paint = Visual("Markings", &group->transform(), nullptr, glm::vec3(1));
    onPaving(SceneryMeshes::StreetMarkings(c.level.streets, c.level.blocks, c.look), *paint->GetComponent<MeshRenderer>());
  }
  // One lamp mesh serves all the lamps; headless it stays null and is not reached.
  std::shared_ptr<Mesh> lamp = c.visuals ? SceneryMeshes::StreetLamp() : nullptr;
  std::map<int, std::shared_ptr<Mesh>> trees;
  int index = 0;
  for (const SceneryItem& item : furniture) {
    GameObject* go = GameObject::Create("Street " + std::to_string(index++), &group->transform());
    go->transform().SetPosition(item.position);
    go->transform().SetRotation(Yaw(item.yaw));
    // The collider covers what the kind's trunk size gives, not the whole crown or lamp head, and
    // ignores the item's scale.
    glm::vec3 trunk = Scenery::TrunkSize(item.kind);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(trunk);
    box->SetCenter({0, trunk.y * 0.5f, 0});
    // The collider is complete at this point, so only the drawing is skipped.
    if (!c.visuals) continue;
    // The scale goes on a child, because on the parent it would resize the collider too.
    GameObject* look = GameObject::Create("Look", &go->transform());
    look->transform().SetLocalScale(glm::vec3(item.scale));
    auto* r = look->AddComponent<MeshRenderer>();
    // Whatever isn't a tree is drawn as a lamp.
    std::shared_ptr<Mesh> mesh = lamp;
    if (item.kind == SceneryKind::Tree) {
      auto& tree = trees[item.variant];
      // Same seed formula as in BuildScenery, so a variant has the same shape in both places.
      if (!tree) tree = SceneryMeshes::Tree(c.look, c.seed + static_cast<std::uint32_t>(item.variant) * 7919U);
      mesh = tree;
    }
    onPaving(mesh, *r);
    r->color = glm::vec4(1);
  }
}


// A block's drawn mesh and texture by its look: a road deck or ramp, a building, a pavement
// or a square. The collider is the plain box or wedge whatever the look.
void DressBlock(const LevelContext& c, const LevelBlock& b, std::uint32_t seed, MeshRenderer& r) {
  BlockTextures& t = c.textures;
  // The floor's height measured from the block: with the floor at 0 and a deck at 12 it is -12.
  // Only the position is taken into account, not the block's rotation.
  const float floor = c.course.floorY - b.position.y;  // the supports reach it in the deck's own space
  r.color = glm::vec4(1);
  // The shape is tested before the look, so a ramp gets a ramp deck whatever look it names.
  if (b.shape == LevelBlock::Shape::Ramp) {
    r.mesh = SceneryMeshes::RampDeck(b.size, floor, c.look, b.color);
    r.baseColorTexture = BlockTextures::Get(t.asphalt, [] { return LevelTextures::Asphalt(); });
    return;
  }
  switch (b.look) {
    case LevelBlock::Look::Deck:
      r.mesh = SceneryMeshes::RoadDeck(b.size, floor, c.look, b.color);
      r.baseColorTexture = BlockTextures::Get(t.asphalt, [] { return LevelTextures::Asphalt(); });
      break;
    case LevelBlock::Look::Building:
      r.mesh = SceneryMeshes::BuildingBlock(b.size, b.color, seed);
      r.baseColorTexture = BlockTextures::Get(t.facade, [] { return LevelTextures::Facade(); });
      break;
    case LevelBlock::Look::Pavement:
    case LevelBlock::Look::Square:
      // Pavements and squares share one mesh builder; the last argument tells them apart.
      r.mesh = SceneryMeshes::Pavement(b.size, b.color, b.look == LevelBlock::Look::Square);
      r.baseColorTexture = BlockTextures::Get(t.paving, [] { return LevelTextures::Paving(); });
      r.castShadows = false;  // a kerb's shadow is too small to see
      break;
  }
}

// Makes one static object per block with a collider from the block's size. The drawn mesh is
// chosen separately, so a change to the dressing leaves the driving surface as it is.
void BuildTrack(const LevelContext& c) {
  GameObject* track = Group("Track");
  int index = 0;
  for (const LevelBlock& b : c.level.blocks) {
    bool ramp = b.shape == LevelBlock::Shape::Ramp;
    // Ramps and blocks share one counter, so the number is the entry's place in the file: a ramp
    // listed third is "Ramp 2".
    GameObject* go = GameObject::Create((ramp ? "Ramp " : "Block ") + std::to_string(index++), &track->transform());
    go->transform().SetPosition(b.position);
    go->transform().SetRotation(glm::quat(glm::radians(b.rotation)));
    auto* r = go->AddComponent<MeshRenderer>();
    r->isStatic = true;
    std::shared_ptr<Mesh> wedge;
    if (ramp) {
      // Wedges stand on their origin; the collider is the plain wedge.
      wedge = Mesh::Wedge(b.size);
      // The collider shares the wedge that a headless run also gives to the renderer, so no second
      // mesh is made.
      go->AddComponent<MeshCollider>()->SetSharedMesh(wedge);
    } else {
      go->AddComponent<BoxCollider>()->SetSize(b.size);
    }
    if (c.visuals) {
      // The name above has already advanced the index, so the first block uses the seed plus 7919.
      // Inserting a block in the file shifts the seed, and so the building variation, of those
      // after it.
      DressBlock(c, b, c.seed + static_cast<std::uint32_t>(index) * 7919U, *r);
    } else {
      // Plain shapes in the block's own colour stand in for the dressed meshes, with the same size
      // as the collider.
      r->mesh = ramp ? wedge : Mesh::Box(b.size);
      r->color = glm::vec4(b.color, 1);
    }
  }
}

// The flash a pickup leaves: small and brief.
GameObject* Burst(Transform* parent, std::shared_ptr<Mesh> sparkle) {
  GameObject* burst = Visual("Particle", parent, std::move(sparkle), glm::vec3(1));
  burst->GetComponent<MeshRenderer>()->unlit = true;
  burst->GetComponent<MeshRenderer>()->castShadows = false;
  burst->AddComponent<PickupFlash>();
  // Starts hidden; the pickup holds it as its particle.
  burst->SetActive(false);
  return burst;
}

// Builds a row of pickups of one kind. T is the controller to attach and needs the fields item,
// collider and particle. The item and sparkle meshes are made once and shared by the row; an empty
// list returns before the sparkle is built.
template <typename T>
void BuildPickups(GameObject* group, const std::vector<glm::vec3>& points, const char* name,
                  std::shared_ptr<Mesh> mesh, glm::vec3 flashColor, float spin) {
  if (points.empty()) return;
  auto sparkle = SceneryMeshes::Sparkle(flashColor);
  int index = 0;
  for (const glm::vec3& p : points) {
    GameObject* go = GameObject::Create(std::string(name) + " " + std::to_string(index++), &group->transform());
    go->transform().SetPosition(p);
    auto* sphere = go->AddComponent<SphereCollider>();
    // A fixed reach for every kind of pickup, independent of the mesh drawn inside it.
    sphere->SetRadius(1.6f);
    sphere->SetIsTrigger(true);
    go->SetLayer(Physics::kIgnoreRaycastLayer);
    // The visible part is a child of its own, so it can spin while the trigger and the flash
    // beside it stay still.
    GameObject* item = Visual("Item", &go->transform(), mesh, glm::vec3(1));
    item->GetComponent<MeshRenderer>()->metallic = 0.8f;
    item->GetComponent<MeshRenderer>()->roughness = 0.3f;
    item->AddComponent<LevelSpinner>()->degreesPerSecond = spin;
    // Neighbours turn out of step, so a row of them glints.
    item->transform().SetLocalRotation(Yaw(static_cast<float>(index) * 37.0f));
    auto* pickup = go->AddComponent<T>();
    pickup->item = item;
    pickup->collider = sphere;
    pickup->particle = Burst(&go->transform(), sparkle);
  }
}

// Builds breakable crates: a trigger with an intact crate and a hidden set of pieces, swapped when
// the crash event fires. The crate has no solid collider here, only the trigger around it.
void BuildObstacles(const LevelFile& level) {
  GameObject* group = Group("Obstacles");
  int index = 0;
  for (const LevelProp& p : level.obstacles) {
    GameObject* go = GameObject::Create("Obstacle " + std::to_string(index++), &group->transform());
    go->transform().SetPosition(p.position);
    // The trigger is 0.4 larger than the crate: 0.2 on each side, and the full 0.4 on top because
    // its base stays on the ground.
    TriggerBox(go, p.size + glm::vec3(0.4f));
    GameObject* crate = Visual("Crate", &go->transform(), Mesh::Box(p.size), p.color, {0, p.size.y * 0.5f, 0});
    GameObject* debris = GameObject::Create("Debris", &go->transform());
    // Switched off before the pieces get their bodies, so they don't fall or collide while the
    // crate is whole.
    debris->SetActive(false);
    for (int i = 0; i < 3; ++i) {
      glm::vec3 piece = p.size * 0.45f;
      // Pieces are 0.45 of the crate's size, side by side at half its height: a crate 2 wide gives
      // pieces 0.9 wide at x = -0.9, 0 and 0.9.
      GameObject* d = Visual("Piece", &debris->transform(), Mesh::Box(piece), p.color,
                             {(i - 1) * piece.x, p.size.y * 0.5f, 0});
      d->AddComponent<BoxCollider>()->SetSize(piece);
      auto* body = d->AddComponent<Rigidbody>();
      body->SetMass(2);
      d->SetLayer(Physics::kIgnoreRaycastLayer);
    }
    auto* crash = go->AddComponent<CrashAbleItemController>();
    // The callback stores handles and tests them when it runs, since the crate or the debris may
    // be gone by then; the debris is destroyed a few seconds after a crash.
    Ref<GameObject> crateRef(crate), debrisRef(debris);
    crash->OnCrash.Add("Crate.Shatter", [crateRef, debrisRef] {
      if (crateRef) crateRef->SetActive(false);
      if (!debrisRef) return;
      // The pieces must be active before they are looked up and thrown.
      debrisRef->SetActive(true);
      int i = 0;
      // The three pieces leave at sideways speeds of -3, 0 and 3, each with 6 upward and 4 along
      // z.
      for (auto* body : debrisRef->GetComponentsInChildren<Rigidbody>())
        body->SetVelocity({(i++ - 1) * 3.0f, 6, 4});
      // Pieces that flew off the track would fall for the rest of the run.
      GameObject::Destroy(debrisRef.get(), kDebrisSeconds);
    });
    auto* sender = go->AddComponent<ObstacleMissionSender>();
    // What breaking this crate reports to the missions comes from the level file, entry by entry.
    sender->obstacleValue = p.obstacleValue;
    sender->pointValue = p.pointValue;
  }
}

// Builds stacks of loose pieces that a controller can put back, each with a trigger zone of its
// own.
void BuildRestoringProps(const LevelFile& level) {
  GameObject* group = Group("RestoringProps");
  int index = 0;
  for (const LevelProp& p : level.restoringProps) {
    GameObject* go = GameObject::Create("RestoringProp " + std::to_string(index++), &group->transform());
    go->transform().SetPosition(p.position);
    // A zone beside the stack keeps the resting pieces out of the trigger, so they cost no
    // contacts while nobody is near.
    glm::vec3 zone(p.size.x * 3, p.size.y * (p.count + 1), p.size.z * 3);
    // Replaces the centre TriggerBox has set, moving the zone by the file's offset while its base
    // stays level with that offset.
    TriggerBox(go, zone)->SetCenter(p.triggerOffset + glm::vec3(0, zone.y * 0.5f, 0));
    auto* restore = go->AddComponent<RespawnableItemController>();
    for (int i = 0; i < p.count; ++i) {
      // Piece centres lie half a piece above their base, so the pieces touch without overlapping:
      // for a height of 0.5 they sit at 0.25, 0.75, 1.25. Odd pieces are near white, which gives
      // the stack its stripes.
      GameObject* piece = Visual("Piece " + std::to_string(i), &go->transform(), Mesh::Box(p.size),
                                 i % 2 ? glm::vec3(0.95f) : p.color, {0, p.size.y * (i + 0.5f), 0});
      piece->AddComponent<BoxCollider>()->SetSize(p.size);
      piece->AddComponent<Rigidbody>()->SetMass(8);
      // Bottom piece first, and each piece must be listed for the controller to know it.
      restore->viewObjects.emplace_back(piece);
    }
  }
}

// Builds standing props as pairs, a prop and a nearby trigger, which are siblings under one group.
void BuildRigidProps(const LevelFile& level) {
  GameObject* group = Group("RigidProps");
  group->AddComponent<GroupActiveRigid>();
  int index = 0;
  for (const LevelProp& p : level.rigidProps) {
    std::string n = std::to_string(index++);
    GameObject* prop = Visual("RigidProp " + n, &group->transform(), Mesh::Cylinder(p.size.x * 0.5f, p.size.y), p.color);
    // The mesh and the box are centred on the object, so it is raised by half its height to stand
    // on the file's position.
    prop->transform().SetPosition(p.position + glm::vec3(0, p.size.y * 0.5f, 0));
    // The collider is a box around the drawn cylinder, whose diameter is the width of the prop.
    prop->AddComponent<BoxCollider>()->SetSize(p.size);
    // The near-by trigger sits beside the prop, so the prop's body never carries it.
    GameObject* trigger = GameObject::Create("RigidTrigger " + n, &group->transform());
    trigger->transform().SetPosition(p.position);
    auto* sphere = trigger->AddComponent<SphereCollider>();
    sphere->SetRadius(p.radius);
    trigger->SetLayer(Physics::kIgnoreRaycastLayer);
    // The prop gets no Rigidbody here; its mass is handed to the trigger's component instead.
    TriggerActiveRigid::Author(trigger, prop)->mass = p.mass;
  }
}

// Builds fixed cameras with a volume to enter and one to leave. The camera sits in a container
// that starts inactive, and both volumes refer to that container, so one switch covers everything
// inside it.
void BuildCameraZones(const LevelFile& level) {
  GameObject* group = Group("CameraZones");
  int index = 0;
  for (const LevelCameraZone& z : level.cameraZones) {
    std::string n = std::to_string(index++);
    GameObject* container = GameObject::Create("CameraContainer " + n, &group->transform());
    GameObject* camGo = GameObject::Create("LevelCamera " + n, &container->transform());
    camGo->transform().SetPosition(z.camera);
    auto* cam = camGo->AddComponent<VirtualCamera>();
    // Far above the preview camera's 5, so that the two don't compete on equal terms.
    cam->SetPriority(50);
    auto* target = camGo->AddComponent<GetTargetCamera>();
    target->virtualCamera = cam;
    target->isLookAt = z.lookAt;
    target->isFollow = z.follow;
    // The container is switched off rather than the camera, and it is the container that the
    // controllers are given.
    container->SetActive(false);
    auto* enter = VolumeObject("CameraEnter " + n, &group->transform(), z.enter)->AddComponent<ActiveCameraController>();
    enter->virtualCameraContainer = container;
    GameObject* exit = VolumeObject("CameraExit " + n, &group->transform(), z.exit);
    exit->AddComponent<DeactiveCameraController>()->virtualCameraContainer = container;
    // The enter zone also needs its exit, which can only be linked once that object exists.
    enter->exitZone = exit;
  }
}

void BuildEffects(const LevelFile& level) {
  GameObject* group = Group("Effects");
  int index = 0;
  for (const LevelProp& e : level.effects) {
    GameObject* go = GameObject::Create("Effect " + std::to_string(index++), &group->transform());
    go->transform().SetPosition(e.position);
    TriggerBox(go, e.size);
    auto* trigger = go->AddComponent<ParticleTrigger>();
    for (int i = 0; i < 5; ++i) {
      // Spreads five sparks over 0.8 of the width, centred: for a width of 10 they stand at -4,
      // -2, 0, 2 and 4, alternately 1 and 2 above the top of the volume.
      float x = (i - 2) * e.size.x * 0.2f;
      GameObject* spark = Visual("Spark " + std::to_string(i), &go->transform(), Mesh::Sphere(0.5f, 8), e.color,
                                 {x, e.size.y + 1 + (i % 2), 0});
      spark->GetComponent<MeshRenderer>()->unlit = true;
      // Hidden until shown through the trigger, which holds each spark in its list.
      spark->SetActive(false);
      trigger->vfxs.emplace_back(spark);
    }
  }
}

void BuildPreview(const LevelFile& level) {
  GameObject* preview = Group("Preview");
  GameObject* camGo = GameObject::Create("PreviewCamera", &preview->transform());
  // Starts the camera at the first point. The test is needed because front() on an empty vector is
  // undefined; without points the camera stays at the origin.
  if (!level.previewPoints.empty()) camGo->transform().SetPosition(level.previewPoints.front());
  auto* cam = camGo->AddComponent<VirtualCamera>();
  // A low priority next to the 50 of the level's camera zones.
  cam->SetPriority(5);
  auto* controller = preview->AddComponent<PreviewMapController>();
  controller->previewCamera = camGo;
  controller->points = level.previewPoints;
  controller->duration = level.previewDuration;
}

}  // namespace

GameObject* LevelSceneBuilder::Build(const LevelFile& level) {
  // The empty braces make an empty function, which selects the standard manager and the finish
  // below.
  return Build(level, {});
}

// Builds the whole level and returns its manager object. A caller that passes addManager puts its
// own manager component on that object, and then neither LevelRampManager nor the finish is
// created. The function runs before the save points exist, so it can't look them up yet.
GameObject* LevelSceneBuilder::Build(const LevelFile& level, const std::function<void(GameObject*)>& addManager) {
  // The values follow the order of the struct's fields; the texture slots start empty.
  LevelContext c{level, LevelLook::For(level.theme), CourseShape::Of(level), Scenery::SeedOf(level.scene),
                 !Application::isHeadless()};
  BuildEnvironment(c);
  BuildGround(c);
  BuildTrack(c);
  BuildScenery(c);
  BuildStreets(c);

  // The level manager numbers its save points in child order: 0 is the start line.
  GameObject* manager = GameObject::Create("LevelManager");
  if (addManager)
    addManager(manager);
  else
    manager->AddComponent<LevelRampManager>();
  int index = 0;
  // Added in file order, and ahead of the finish and the waypoints, so the numbering starts with
  // the first save point in the file.
  for (const LevelVolume& v : level.savePoints) {
    GameObject* go = VolumeObject("SavePoint " + std::to_string(index++), &manager->transform(), v);
    // A thin strip as wide as the volume: 0.15 high and centred at 0.08, it floats 0.005 above the
    // base, clear of the road surface.
    GameObject* cube = Visual("Cube", &go->transform(), Mesh::Box({v.size.x, 0.15f, 0.6f}), {0.2f, 0.9f, 0.4f},
                              {0, 0.08f, 0});
    go->AddComponent<SavePointController>()->cube = cube;
  }
  // The finish goes with the standard manager only; a caller with its own manager has to end the
  // run in its own way.
  if (!addManager) {
    GameObject* finish = VolumeObject("Finish", &manager->transform(), level.finish);
    if (c.visuals)
      Visual("Banner", &finish->transform(), SceneryMeshes::FinishGantry(level.finish.size.x, level.finish.size.y),
             glm::vec3(1));
    else
      Visual("Banner", &finish->transform(), Mesh::Box({level.finish.size.x, 0.6f, 0.4f}), {0.95f, 0.95f, 0.95f},
             {0, level.finish.size.y, 0});
    finish->AddComponent<FinishTrigger>();
  }
  LevelWaypoints::Build(&manager->transform(), level.waypoints);

  GameObject* pickups = Group("Pickups");
  const glm::vec3 gold{1, 0.78f, 0.12f};
  BuildPickups<ItemCollectableCoinController>(pickups, level.coins, "Coin", SceneryMeshes::Coin(0.6f, gold),
                                              {1, 0.9f, 0.4f}, 180);
  BuildPickups<ItemCollectableNitroController>(pickups, level.nitros, "Nitro", SceneryMeshes::NitroBottle(),
                                               {0.4f, 0.7f, 1}, 90);
  BuildPickups<AdsItemCollectableCoinController>(pickups, level.adCoins, "AdCoin",
                                                 SceneryMeshes::Coin(0.9f, {1, 0.55f, 0.1f}), {1, 0.7f, 0.3f}, 120);
  // Runs after the nitros are built, since it finds them by searching the group; one created later
  // would get no mission sender.
  for (auto* nitro : pickups->GetComponentsInChildren<ItemCollectableNitroController>(true))
    nitro->gameObject()->AddComponent<NitroPickupMissionSender>();

  GameObject* pads = Group("BoostPads");
  index = 0;
  for (const LevelVolume& v : level.boostPads) {
    GameObject* go = VolumeObject("BoostPad " + std::to_string(index++), &pads->transform(), v);
    // Raised by 0.01 so the plate doesn't lie in the same plane as the road and flicker.
    GameObject* plate = Visual("Pad", &go->transform(), SceneryMeshes::BoostPad({v.size.x, v.size.z}), glm::vec3(1),
                               {0, 0.01f, 0});
    auto* r = plate->GetComponent<MeshRenderer>();
    r->unlit = true;
    r->castShadows = false;
    auto* boost = go->AddComponent<BoostSpeedController>();
    // The glow is only for show, while the boost controller above is added in every run.
    if (c.visuals) {
      GlowEmitter::Attach(go, v.size, {1, 0.55f, 0.15f});
      auto* glow = go->AddComponent<BoostPadGlow>();
      glow->renderer = r;
      glow->pad = boost;
    }
  }

  // From here on the builders take the level alone, without the visuals flag, so they make the
  // same objects headless and in a window.
  BuildObstacles(level);
  BuildRestoringProps(level);
  BuildRigidProps(level);

  GameObject* zones = Group("OutZones");
  index = 0;
  // These volumes carry the same controller as the valley floor, so entering one counts as leaving
  // the level just as landing there does.
  for (const LevelVolume& v : level.outZones)
    VolumeObject("OutZone " + std::to_string(index++), &zones->transform(), v)->AddComponent<OutLevelController>();

  BuildCameraZones(level);
  BuildEffects(level);
  BuildPreview(level);
  return manager;
}

// The scene's name selects the level file. The manager that Build returns isn't needed here, as
// the objects already exist in the scene.
void LevelSceneBuilder::BuildScene(Scene& scene) { Build(LevelLoader::Load(scene.name())); }
