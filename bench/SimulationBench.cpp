// The hot paths of a headless level frame, one at a time:
//   - world poses and their inverses in a deep hierarchy, after the root moves (as a car's
//     wheels and parts are read every frame after the physics moved the car);
//   - a car's wheel rays on a shipped level: each through the whole world, and all four among
//     the objects gathered around the car once;
//   - GetComponent on an object with many components, the type asked for present and absent;
//   - a frame pass over many components of which few have anything to do.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "LevelBenchSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/store/Storage.h"
#include "platform/vehicle/CarController.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// --- transforms ----------------------------------------------------------------------------------

void BM_DeepHierarchyPoses(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Engine::Reset();
  const int depth = static_cast<int>(state.range(0));
  GameObject* root = GameObject::Create("root");
  Transform* t = &root->transform();
  std::vector<Transform*> chain;
  for (int i = 0; i < depth; ++i) {
    GameObject* child = GameObject::Create("part", t);
    child->transform().SetLocalPosition({0.1f, 0.2f, 0.3f});
    child->transform().SetLocalEulerAngles({0, 10, 0});
    t = &child->transform();
    chain.push_back(t);
  }
  const bool freshInverse = state.range(1) != 0;
  auto inverseTransform = [freshInverse](const Transform* x, glm::vec3 p) {
    if (freshInverse) return glm::vec3(glm::inverse(x->localToWorldMatrix()) * glm::vec4(p, 1));  // for comparison
    return x->InverseTransformPoint(p);
  };
  float x = 0;
  for (auto _ : state) {
    root->transform().SetPosition({x += 0.01f, 0, 0});
    // A follower reads the deepest parts several times a frame: pose, points in and out.
    for (int k = 0; k < 4; ++k) {
      benchmark::DoNotOptimize(t->position());
      benchmark::DoNotOptimize(t->rotation());
      benchmark::DoNotOptimize(inverseTransform(t, {1, 2, 3}));
      benchmark::DoNotOptimize(inverseTransform(chain[chain.size() / 2], {1, 2, 3}));
    }
  }
  if (freshInverse) state.SetLabel("inverse made afresh on every call");
  Engine::Reset();
}
BENCHMARK(BM_DeepHierarchyPoses)->ArgNames({"depth", "fresh_inverse"})->Args({4, 0})->Args({4, 1})->Args({16, 0})->Args({16, 1});

// --- wheel rays ----------------------------------------------------------------------------------

// The player's car on SS0_LV0, resting on its wheels after the level has started.
CarController* LevelCar() {
  Log::SetConsoleEnabled(false);
  Resources::SetContentDir({});
  Storage::OpenInMemory();
  OpenRampLevel(0, 0);
  for (int i = 0; i < 120; ++i) Engine::Tick(kFrame);
  for (CarController* car : GameObject::FindObjectsOfType<CarController>())
    if (!car->wheels().empty()) return car;
  return nullptr;
}

// The four wheel rays of a car at rest: from each mount straight down past the tyre.
std::vector<std::pair<btVector3, btVector3>> WheelRays(CarController* car) {
  std::vector<std::pair<btVector3, btVector3>> rays;
  for (WheelCollider* w : car->wheels()) {
    glm::vec3 top = w->transform().position() + car->transform().up() * (w->suspensionDistance + 0.35f);
    glm::vec3 bottom = top - car->transform().up() * (w->suspensionDistance + 0.35f + w->radius);
    rays.emplace_back(btVector3(top.x, top.y, top.z), btVector3(bottom.x, bottom.y, bottom.z));
  }
  return rays;
}

void BM_WheelRays(benchmark::State& state) {
  CarController* car = LevelCar();
  if (!car) {
    state.SkipWithError("no car with wheels on the level");
    return;
  }
  const bool gathered = state.range(0) != 0;
  auto rays = WheelRays(car);
  btVector3 lo = rays.front().first, hi = lo;
  for (auto& [from, to] : rays) {
    lo.setMin(from);
    lo.setMin(to);
    hi.setMax(from);
    hi.setMax(to);
  }
  const btVector3 margin(0.1f, 0.1f, 0.1f);
  PhysicsWorld& physics = PhysicsWorld::Get();
  PhysicsWorld::Nearby nearby;
  int hits = 0;
  for (auto _ : state) {
    if (gathered) physics.GatherNear(lo - margin, hi + margin, nearby);
    for (auto& [from, to] : rays) {
      btCollisionWorld::ClosestRayResultCallback ray(from, to);
      if (!gathered || !physics.RayTestNear(nearby, from, to, ray)) physics.RayTest(from, to, ray);
      hits += ray.hasHit() ? 1 : 0;
    }
  }
  state.counters["hits_per_ray"] =
      benchmark::Counter(hits / std::max(1.0, static_cast<double>(state.iterations()) * rays.size()));
  state.SetLabel(gathered ? "four rays among the gathered objects" : "four rays through the whole world");
  Engine::Reset();
  Storage::Close();
}
BENCHMARK(BM_WheelRays)->Arg(0)->Arg(1);

// --- components ----------------------------------------------------------------------------------

template <int N>
class Part : public Component {};
class Wanted : public Component {};

void BM_GetComponent(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Engine::Reset();
  GameObject* go = GameObject::Create("car");
  go->AddComponent<Part<0>>();
  go->AddComponent<Part<1>>();
  go->AddComponent<Part<2>>();
  go->AddComponent<Part<3>>();
  go->AddComponent<Part<4>>();
  go->AddComponent<Part<5>>();
  go->AddComponent<Part<6>>();
  go->AddComponent<Part<7>>();
  const bool present = state.range(0) & 1, plainCasts = state.range(0) & 2;
  if (present) go->AddComponent<Wanted>();  // last, as components added later are
  if (plainCasts) {
    // The same walk casting every component afresh, for comparison.
    for (auto _ : state) {
      Wanted* found = nullptr;
      for (auto& c : go->components())
        if ((found = dynamic_cast<Wanted*>(c.get()))) break;
      benchmark::DoNotOptimize(found);
    }
  } else {
    for (auto _ : state) benchmark::DoNotOptimize(go->GetComponent<Wanted>());
  }
  state.SetLabel(std::string(present ? "found after 8 others" : "absent among 8") +
                 (plainCasts ? ", plain dynamic_cast" : ""));
  Engine::Reset();
}
BENCHMARK(BM_GetComponent)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

class Busy : public Component {
 public:
  int frames = 0;
  void Update() override { ++frames; }
};

void BM_UpdatePassMostlyIdle(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Engine::Reset();
  // A level's worth: many components with empty callbacks or on hidden objects, a few busy.
  GameObject* hidden = GameObject::Create("hidden panels");
  for (int i = 0; i < 1000; ++i) {
    GameObject* go = GameObject::Create("part", i % 2 ? &hidden->transform() : nullptr);
    go->AddComponent<Part<0>>();
    if (i % 40 == 0) go->AddComponent<Busy>();
  }
  hidden->SetActive(false);
  for (auto _ : state) Engine::Tick(kFrame);
  Engine::Reset();
}
BENCHMARK(BM_UpdatePassMostlyIdle)->Unit(benchmark::kMicrosecond);

}  // namespace
