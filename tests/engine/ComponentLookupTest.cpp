// GetComponent and its relatives remember, per type of component, what a cast gives; the answers
// stay those of dynamic_cast whatever the order of the questions: base classes, interfaces
// beside Component, and components whose Component part does not start the object.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "support/EngineTest.h"

namespace {

class Vehicle : public Component {};
class Truck : public Vehicle {};
class Lamp : public Component {};
struct Glowing {
  virtual ~Glowing() = default;
  float brightness = 1;
};
// Component second: the Component part sits past the Glowing part.
class NeonSign : public Glowing, public Component {};
class Beacon : public Component, public Glowing {};

class ComponentLookupTest : public EngineTest {};

template <typename T>
T* Expected(GameObject* go) {
  for (auto& c : go->components())
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

TEST_F(ComponentLookupTest, LookupsAnswerAsDynamicCastInAnyOrder) {
  GameObject* truck = GameObject::Create("truck");
  truck->AddComponent<Lamp>();
  truck->AddComponent<Truck>();
  GameObject* sign = GameObject::Create("sign");
  sign->AddComponent<NeonSign>();
  GameObject* beacon = GameObject::Create("beacon");
  beacon->AddComponent<Beacon>();
  GameObject* plain = GameObject::Create("plain");
  plain->AddComponent<Vehicle>();
  std::vector<GameObject*> objects = {truck, sign, beacon, plain};

  struct Query {
    const char* what;
    std::function<bool(GameObject*)> same;
  };
  auto query = [](auto tag) {
    using T = typename decltype(tag)::type;
    return [](GameObject* go) { return go->GetComponent<T>() == Expected<T>(go); };
  };
  std::vector<Query> queries = {
      {"Vehicle", query(std::type_identity<Vehicle>{})}, {"Truck", query(std::type_identity<Truck>{})},
      {"Lamp", query(std::type_identity<Lamp>{})},       {"Glowing", query(std::type_identity<Glowing>{})},
      {"NeonSign", query(std::type_identity<NeonSign>{})}, {"Beacon", query(std::type_identity<Beacon>{})},
  };
  // Every question twice over, objects first one way round and then the other, so that each
  // answer is given both fresh and remembered.
  for (int round = 0; round < 4; ++round) {
    for (std::size_t k = 0; k < objects.size(); ++k) {
      GameObject* go = objects[round % 2 ? objects.size() - 1 - k : k];
      for (const Query& q : queries) EXPECT_TRUE(q.same(go)) << q.what << " on " << go->name() << " round " << round;
    }
  }
  // The answers themselves, to be sure of what was compared.
  EXPECT_EQ(truck->GetComponent<Vehicle>(), truck->GetComponent<Truck>());
  EXPECT_EQ(plain->GetComponent<Truck>(), nullptr);
  ASSERT_NE(sign->GetComponent<Glowing>(), nullptr);
  EXPECT_EQ(sign->GetComponent<Glowing>()->brightness, 1);
  EXPECT_EQ(static_cast<Glowing*>(sign->GetComponent<NeonSign>()), sign->GetComponent<Glowing>());
  EXPECT_EQ(static_cast<Glowing*>(beacon->GetComponent<Beacon>()), beacon->GetComponent<Glowing>());
  EXPECT_EQ(truck->GetComponents<Component>().size(), 2u);
  EXPECT_EQ(truck->GetComponents<Vehicle>().size(), 1u);
  EXPECT_EQ(GameObject::FindObjectsOfType<Glowing>().size(), 2u);
  EXPECT_EQ(GameObject::FindObjectOfType<Truck>(), truck->GetComponent<Truck>());
}

TEST_F(ComponentLookupTest, ADestroyedComponentIsNoLongerFound) {
  GameObject* go = GameObject::Create("go");
  Lamp* lamp = go->AddComponent<Lamp>();
  EXPECT_EQ(go->GetComponent<Lamp>(), lamp);
  GameObject::Destroy(lamp);
  Frames(1);
  EXPECT_EQ(go->GetComponent<Lamp>(), nullptr);
  EXPECT_EQ(GameObject::FindObjectOfType<Lamp>(), nullptr);
}

}  // namespace
