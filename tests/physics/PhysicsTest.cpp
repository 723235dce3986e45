/*
 * Builds small scenes out of colliders and rigid bodies, lets simulated time pass, and checks
 * where bodies end up, which contact callbacks arrive and what ray, sphere and closest-point
 * queries return. The fixture's helpers place a static floor, dynamic boxes and static trigger
 * zones, and a logging component put on an object records its callbacks as text. A test sets up
 * its objects and logs first, then advances time, then reads the results, since the log holds just
 * what arrived after it was attached. Expected numbers come from the scene's geometry or from
 * simple motion formulas, with tolerances for the solver.
 */
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Mesh.h"
#include "support/EngineTest.h"

namespace {

// Writes down every contact callback it receives, with the other side's tag.
class ContactLog : public Component {
 public:
  // Entries are kept in order of arrival, as kind, colon and the other object's tag, so tests can
  // check sequence as well as counts.
  std::vector<std::string> events;
  // Filled by OnCollisionEnter alone, so the first entry is the first impact. Stay and Exit add
  // text but no details.
  std::vector<Collision> collisions;
  // Matches the whole string, tag included: "TriggerEnter:Player" does not count an entry for
  // "Zone". A mistyped tag gives 0, which would make a check for no events pass.
  int Count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
  void OnTriggerEnter(Collider& o) override { events.push_back("TriggerEnter:" + o.gameObject()->tag()); }
  void OnTriggerStay(Collider& o) override { events.push_back("TriggerStay:" + o.gameObject()->tag()); }
  void OnTriggerExit(Collider& o) override { events.push_back("TriggerExit:" + o.gameObject()->tag()); }
  void OnCollisionEnter(const Collision& c) override {
    events.push_back("CollisionEnter:" + c.gameObject->tag());
    // Stored by value, because the reference belongs to the caller and the tests read the details
    // after the step has ended.
    collisions.push_back(c);
  }
  void OnCollisionStay(const Collision& c) override { events.push_back("CollisionStay:" + c.gameObject->tag()); }
  void OnCollisionExit(const Collision& c) override { events.push_back("CollisionExit:" + c.gameObject->tag()); }
};

// A component whose trigger callback fails, used to show that the failure stays within that one
// callback.
class Thrower : public Component {
 public:
  void OnTriggerEnter(Collider&) override { throw std::runtime_error("boom"); }
};

class PhysicsTest : public EngineTest {
 protected:
  // A static floor, as it has no Rigidbody. It is 1 high and centred at -0.5, so its top lies at y
  // = 0 and a unit box rests with its centre at 0.5.
  static GameObject* Ground(const std::string& tag = "Ground") {
    GameObject* g = GameObject::Create("ground");
    g->SetTag(tag);
    g->transform().SetPosition({0, -0.5f, 0});
    g->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    return g;
  }
  // A dynamic box with the collider's default size, 1 on each side. Gravity acts on it from the
  // start, so tests that need it to hover turn gravity off before time passes.
  static GameObject* Box(glm::vec3 at, float mass = 1, const std::string& tag = "Box") {
    GameObject* b = GameObject::Create("box");
    b->SetTag(tag);
    b->transform().SetPosition(at);
    b->AddComponent<BoxCollider>();
    b->AddComponent<Rigidbody>()->SetMass(mass);
    return b;
  }
  // A trigger volume without a Rigidbody: it reports what enters it but does not block it. Size is
  // the full extent, so 4 reaches 2 to either side of the centre.
  static GameObject* Zone(glm::vec3 at, glm::vec3 size, const std::string& tag = "Zone") {
    GameObject* z = GameObject::Create("zone");
    z->SetTag(tag);
    z->transform().SetPosition(at);
    auto* c = z->AddComponent<BoxCollider>();
    c->SetSize(size);
    c->SetIsTrigger(true);
    return z;
  }
};

TEST_F(PhysicsTest, BoxFallsAndComesToRestOnTheGround) {
  Ground();
  GameObject* box = Box({0, 5, 0});
  // Free fall for 0.5 s covers about 1.2 m (half of 9.81 times 0.25), so the box should be near
  // 3.8, well below the 4.5 limit.
  Seconds(0.5f);
  EXPECT_LT(box->transform().position().y, 4.5f) << "gravity pulls it down";
  Seconds(3);
  // Half the box's height above the floor's top at 0.
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.03f);
  auto* rb = box->GetComponent<Rigidbody>();
  EXPECT_LT(glm::length(rb->velocity()), 0.05f);
  // Coming to rest and falling asleep are separate: the body must stay slow for a while first, so
  // more time is given.
  Seconds(3);
  EXPECT_TRUE(rb->IsSleeping()) << "a resting body goes to sleep";
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, TimeScaleZeroFreezesTheWorld) {
  GameObject* box = Box({0, 10, 0});
  Seconds(0.2f);
  Time::SetTimeScale(0);
  // Taken after the scale is set to zero; the exact comparison below then allows no drift at all.
  glm::vec3 held = box->transform().position();
  Seconds(1);
  EXPECT_EQ(box->transform().position(), held);
  // Time is turned back on to show that the world was paused and that the body can still fall.
  Time::SetTimeScale(1);
  Seconds(0.2f);
  EXPECT_LT(box->transform().position().y, held.y);
}

TEST_F(PhysicsTest, TriggerEnterAndExitFireOnceEachOnBothSidesWithTheOthersTag) {
  GameObject* zone = Zone({0, 0, 10}, {4, 4, 4});
  auto* zoneLog = zone->AddComponent<ContactLog>();
  GameObject* car = Box({0, 0, 0}, 1, "Player");
  auto* carLog = car->AddComponent<ContactLog>();
  auto* rb = car->GetComponent<Rigidbody>();
  // Without this the box would drop out of the zone's height before reaching it.
  rb->SetUseGravity(false);
  rb->SetVelocity({0, 0, 10});
  // At 10 m/s the box ends near z = 25. The zone covers 8 to 12 and the box reaches 0.5 ahead and
  // behind, so they overlap from z = 7.5 to 12.5, about half a second.
  Seconds(2.5f);  // passes through the whole zone
  EXPECT_EQ(zoneLog->Count("TriggerEnter:Player"), 1);
  EXPECT_EQ(zoneLog->Count("TriggerExit:Player"), 1);
  EXPECT_GT(zoneLog->Count("TriggerStay:Player"), 3);
  EXPECT_EQ(carLog->Count("TriggerEnter:Zone"), 1);
  EXPECT_EQ(carLog->Count("TriggerExit:Zone"), 1);
  // An exact comparison: neither the trigger nor any default damping may change the speed.
  EXPECT_EQ(rb->velocity().z, 10) << "a trigger does not stop the body";
  // Enter comes first and exit last.
  EXPECT_EQ(zoneLog->events.front(), "TriggerEnter:Player");
  // With the counts above, this rules out a Stay before the Enter or after the Exit.
  EXPECT_EQ(zoneLog->events.back(), "TriggerExit:Player");
}

// The two colliders overlap at the origin, but neither has a Rigidbody, so no pair is reported.
TEST_F(PhysicsTest, StaticCollidersDoNotTriggerEachOther) {
  GameObject* zone = Zone({0, 0, 0}, {4, 4, 4});
  auto* log = zone->AddComponent<ContactLog>();
  GameObject* wall = GameObject::Create("wall");
  wall->AddComponent<BoxCollider>();
  Seconds(0.5f);
  EXPECT_TRUE(log->events.empty());
}

TEST_F(PhysicsTest, CollisionEnterReportsTheImpactOnBothObjects) {
  GameObject* ground = Ground();
  auto* groundLog = ground->AddComponent<ContactLog>();
  GameObject* box = Box({0, 3, 0});
  auto* boxLog = box->AddComponent<ContactLog>();
  // The fall takes about 0.7 s, which leaves over a second of resting contact for the Stay count.
  Seconds(2);
  // Fatal on failure, because the next lines read the first stored collision and the list would be
  // empty.
  ASSERT_EQ(boxLog->Count("CollisionEnter:Ground"), 1);
  EXPECT_EQ(groundLog->Count("CollisionEnter:Box"), 1);
  const Collision& hit = boxLog->collisions.front();
  EXPECT_EQ(hit.gameObject, ground);
  // The floor is a bare collider, so there is no body to name.
  EXPECT_EQ(hit.rigidbody, nullptr);
  // The box fell about 2.5 m: it met the ground at about 7 m/s; the other side moves up relative to it.
  EXPECT_GT(hit.relativeVelocity.y, 5.0f);
  ASSERT_FALSE(hit.contacts.empty());
  EXPECT_GT(hit.contacts[0].normal.y, 0.9f) << "normal points from the ground towards the box";
  // Both sides get the same contact with the normal turned round, each pointing towards the object
  // that receives the callback.
  EXPECT_LT(groundLog->collisions.front().contacts[0].normal.y, -0.9f);
  EXPECT_EQ(boxLog->Count("CollisionExit:Ground"), 0) << "resting keeps the contact";
  EXPECT_GT(boxLog->Count("CollisionStay:Ground"), 10);
}

TEST_F(PhysicsTest, CollisionExitWhenTheBodyLeaves) {
  Ground();
  // Placed exactly on the floor, so contact begins without a fall.
  GameObject* box = Box({0, 0.5f, 0});
  auto* log = box->AddComponent<ContactLog>();
  Seconds(0.5f);
  ASSERT_EQ(log->Count("CollisionEnter:Ground"), 1);
  box->GetComponent<Rigidbody>()->SetVelocity({0, 8, 0});
  // At 8 m/s upwards the box is about 2 m up after 0.3 s, still clear of the floor, so it has not
  // landed again.
  Seconds(0.3f);
  EXPECT_EQ(log->Count("CollisionExit:Ground"), 1);
}

TEST_F(PhysicsTest, DestroyedOrDeactivatedObjectsLeaveTheWorldWithoutExitEvents) {
  GameObject* zone = Zone({0, 0, 0}, {4, 4, 4});
  auto* log = zone->AddComponent<ContactLog>();
  GameObject* a = Box({0, 0, 0}, 1, "Player");
  a->GetComponent<Rigidbody>()->SetUseGravity(false);
  // Both unit boxes fit in the zone, which spans -2 to 2, and they stay there as gravity is off.
  GameObject* b = Box({1, 0, 0}, 1, "Other");
  b->GetComponent<Rigidbody>()->SetUseGravity(false);
  Seconds(0.1f);
  ASSERT_EQ(log->Count("TriggerEnter:Player"), 1);
  ASSERT_EQ(log->Count("TriggerEnter:Other"), 1);
  // The two ways of leaving are tested together: one object is destroyed, the other is switched
  // off and can return.
  GameObject::Destroy(a);
  b->SetActive(false);
  Seconds(0.2f);
  EXPECT_EQ(log->Count("TriggerExit:Player"), 0);
  EXPECT_EQ(log->Count("TriggerExit:Other"), 0);
  // The zone also lies on this ray, so triggers must be ignored for a miss to say something about
  // the box.
  EXPECT_FALSE(Physics::Raycast({1, 10, 0}, {0, -1, 0}, 20, Physics::kDefaultRaycastLayers,
                                QueryTriggerInteraction::Ignore))
      << "the deactivated box is gone from queries";
  b->SetActive(true);
  Seconds(0.1f);
  // The second Enter comes without an Exit between them, so the pair must have been forgotten when
  // the box was switched off.
  EXPECT_EQ(log->Count("TriggerEnter:Other"), 2) << "coming back enters again";
}

TEST_F(PhysicsTest, AnExceptionInOneCallbackIsLoggedAndOthersStillRun) {
  GameObject* zone = Zone({0, 0, 0}, {4, 4, 4});
  // On the same object as the log, so an exception that escaped the callback could keep the log
  // from hearing of the same contact.
  zone->AddComponent<Thrower>();
  auto* log = zone->AddComponent<ContactLog>();
  // Started before the contact happens, so the message is caught when it is written.
  LogCapture capture;
  GameObject* a = Box({0, 0, 0});
  a->GetComponent<Rigidbody>()->SetUseGravity(false);
  Seconds(0.1f);
  EXPECT_EQ(log->Count("TriggerEnter:Box"), 1);
  // The message has to name the failing component as well as the exception's text.
  EXPECT_TRUE(capture.Contains("Thrower"));
  EXPECT_TRUE(capture.Contains("boom"));
}

TEST_F(PhysicsTest, RaycastFindsTheNearestColliderAndHonoursMasksAndTriggers) {
  GameObject* ground = Ground();
  GameObject* zone = Zone({0, 2, 0}, {2, 2, 2});
  GameObject* high = GameObject::Create("high");
  high->transform().SetPosition({0, 5, 0});
  high->AddComponent<BoxCollider>();
  high->SetLayer(8);

  RaycastHit hit;
  // The direction has length 3, yet the distance must come out in world units: from y = 10 to the
  // box's top at 5.5 is 4.5. No time has passed either, so queries must already know objects that
  // were just created.
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -3, 0}, hit));
  EXPECT_EQ(hit.collider->gameObject(), high);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.y, 5.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1, 1e-4f);

  // Every layer bit except 8, the layer given to the high box.
  int notHigh = ~(1 << 8);
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 100, notHigh));
  // With the high box masked out, the zone's top at y = 3 is the next surface down.
  EXPECT_EQ(hit.collider->gameObject(), zone) << "triggers are hit by default";
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 100, notHigh, QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider->gameObject(), ground);
  // The floor is 10 below the start, beyond the reach of 4.
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 4, notHigh, QueryTriggerInteraction::Ignore))
      << "out of reach";
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, 1, 0}, hit)) << "nothing above";

  auto all = Physics::RaycastAll({0, 10, 0}, {0, -1, 0}, 100);
  // Results must run from near to far: the high box at 4.5, the zone at 7 and the floor at 10.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].collider->gameObject(), high);
  EXPECT_EQ(all[1].collider->gameObject(), zone);
  EXPECT_EQ(all[2].collider->gameObject(), ground);
}

// Ground boxes are often hundreds of metres wide; rays must stay exact on them anywhere.
TEST_F(PhysicsTest, RaycastIsExactOnHugeAndTurnedBoxes) {
  GameObject* ground = GameObject::Create("ground");
  ground->transform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->SetSize({4000, 1, 4000});
  GameObject* tilted = GameObject::Create("tilted");
  tilted->transform().SetPosition({500, 10, 500});
  tilted->transform().SetLocalEulerAngles({0, 0, 30});
  tilted->AddComponent<BoxCollider>()->SetSize({20, 2, 20});
  struct Case {
    glm::vec3 from;
    float expected;
  } cases[] = {{{0, 0.2f, 0}, 0.2f}, {{0.3f, 0.6f, -1500}, 0.6f}, {{1900, 3, 1900}, 3}, {{-1234.5f, 0.05f, 777}, 0.05f}};
  for (const Case& c : cases) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(c.from, {0, -1, 0}, hit, 5)) << c.from.x << "," << c.from.z;
    EXPECT_NEAR(hit.distance, c.expected, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-5f);
    EXPECT_EQ(hit.collider->gameObject(), ground);
  }
  RaycastHit hit;
  // The floor fills y from -1 to 0, so the start at -0.3 is within it.
  EXPECT_FALSE(Physics::Raycast({0, -0.3f, 0}, {0, -1, 0}, hit, 5)) << "a ray starting inside reports nothing";
  // The turned box: its top face, tilted 30 degrees, seen from straight above its centre.
  ASSERT_TRUE(Physics::Raycast({500, 20, 500}, {0, -1, 0}, hit, 20));
  EXPECT_EQ(hit.collider->gameObject(), tilted);
  // The half thickness of 1 is measured along the tilted normal. Straight up it becomes 1 / cos
  // 30, about 1.155, so the hit is near y = 11.155.
  EXPECT_NEAR(hit.point.y, 10 + 1 / std::cos(glm::radians(30.0f)), 1e-3f);
  // Turning the up direction by 30 degrees about z gives x = -sin 30 = -0.5.
  EXPECT_NEAR(hit.normal.x, -0.5f, 1e-4f);
  // A reach of 40 lets the ray go on through the tilted box to the floor, 20 below the start.
  auto all = Physics::RaycastAll({500, 20, 500}, {0, -1, 0}, 40);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].collider->gameObject(), ground);
  EXPECT_NEAR(all[1].distance, 20, 1e-3f);
}

TEST_F(PhysicsTest, RaycastNamesTheChildColliderOfACompoundBody) {
  GameObject* body = GameObject::Create("body");
  body->AddComponent<Rigidbody>()->SetUseGravity(false);
  body->AddComponent<BoxCollider>();
  // The arm has no Rigidbody of its own, so its collider becomes part of the parent's body.
  GameObject* arm = GameObject::Create("arm", &body->transform());
  arm->transform().SetLocalPosition({3, 0, 0});
  auto* armCollider = arm->AddComponent<SphereCollider>();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({3, 10, 0}, {0, -1, 0}, hit));
  // The hit names the part that was struck, while the rigidbody field names the body that owns it.
  EXPECT_EQ(hit.collider, armCollider);
  EXPECT_EQ(hit.rigidbody, body->GetComponent<Rigidbody>());
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider, body->GetComponent<BoxCollider>());
  // The tolerance accepts 0.9 to 2.1. That covers equal weights, giving 1.5, and weights by
  // volume, giving about 1.03 for a unit cube and a sphere of radius 0.5.
  EXPECT_NEAR(body->GetComponent<Rigidbody>()->centerOfMass().x, 1.5f, 0.6f) << "the centre sits between the parts";
}

TEST_F(PhysicsTest, ClosestPointOnEachShape) {
  struct Case {
    const char* name;
    // Adds the collider under test to the given object and returns it; the object keeps it.
    std::function<Collider*(GameObject*)> make;
    // Query and expected point are relative to the object's centre; the loop shifts both to its
    // place in the world.
    glm::vec3 query;
    glm::vec3 expected;
  };
  // Outside points land on the surface, and a point inside the box comes back unchanged. The
  // capsule is 2 high with radius 0.5, so its side is at x = 0.5 and its cap ends at y = 1.
  std::vector<Case> cases = {
      {"box outside", [](GameObject* g) { return g->AddComponent<BoxCollider>(); }, {3, 0.2f, 0}, {0.5f, 0.2f, 0}},
      {"box inside", [](GameObject* g) { return g->AddComponent<BoxCollider>(); }, {0.1f, 0.1f, 0}, {0.1f, 0.1f, 0}},
      {"sphere", [](GameObject* g) { return g->AddComponent<SphereCollider>(); }, {0, 4, 0}, {0, 0.5f, 0}},
      {"capsule side", [](GameObject* g) { return g->AddComponent<CapsuleCollider>(); }, {2, 0.2f, 0}, {0.5f, 0.2f, 0}},
      {"capsule cap", [](GameObject* g) { return g->AddComponent<CapsuleCollider>(); }, {0, 5, 0}, {0, 1, 0}},
      {"mesh", [](GameObject* g) {
         auto* m = g->AddComponent<MeshCollider>();
         m->SetSharedMesh(Mesh::Box());
         return m;
       }, {0, 0, -3}, {0, 0, -0.5f}},
  };
  for (auto& c : cases) {
    GameObject* g = GameObject::Create(c.name);
    // Away from the origin, so an answer left in local coordinates would be 10 off.
    g->transform().SetPosition({10, 0, 0});
    Collider* col = c.make(g);
    glm::vec3 got = Physics::ClosestPoint(c.query + glm::vec3(10, 0, 0), *col);
    EXPECT_NEAR(glm::distance(got, c.expected + glm::vec3(10, 0, 0)), 0, 1e-3f) << c.name;
    GameObject::Destroy(g);
    // A frame passes after the destroy, so the old object is gone before the next one takes the
    // same place.
    Frames(1);
  }
  // Rotation and scale count.
  GameObject* g = GameObject::Create("turned");
  g->transform().SetEulerAngles({0, 90, 0});
  // The box is 4 long in its own x. After the quarter turn it reaches 2 each way along world z and
  // 0.5 along world x, which also catches scale applied along world axes.
  g->transform().SetLocalScale({4, 1, 1});
  auto* box = g->AddComponent<BoxCollider>();
  // Turned a quarter to the right, the long local x lies along world -z.
  EXPECT_NEAR(box->ClosestPoint({0, 0, 10}).z, 2, 1e-3f);
  EXPECT_NEAR(box->ClosestPoint({0, 0, -10}).z, -2, 1e-3f);
  EXPECT_NEAR(box->ClosestPoint({10, 0, 0}).x, 0.5f, 1e-3f);
  EXPECT_NEAR(box->ClosestPoint({-10, 0, 0}).x, -0.5f, 1e-3f);
  EXPECT_NEAR(box->bounds().size().z, 4, 0.05f);
  EXPECT_NEAR(box->bounds().size().x, 1, 0.05f);
}

TEST_F(PhysicsTest, ForceModesChangeVelocityAsDocumented) {
  struct Case {
    ForceMode mode;
    // Force and Acceleration are spread over the step, and Impulse and Force are divided by mass:
    // 10 / 2 = 5, 10 unchanged, 10 * 0.02 / 2 = 0.1 and 10 * 0.02 = 0.2.
    float expectedDv;  // for a 2 kg body, 10 units along x, one 0.02 s step
  };
  for (Case c : {Case{ForceMode::Impulse, 5}, Case{ForceMode::VelocityChange, 10}, Case{ForceMode::Force, 0.1f},
                 Case{ForceMode::Acceleration, 0.2f}}) {
    GameObject* b = Box({0, 0, 0}, 2);
    auto* rb = b->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    Frames(1);
    rb->AddForce({10, 0, 0}, c.mode);
    // Steps the physics directly by one known length, because the results for Force and
    // Acceleration depend on exactly how long the push lasts.
    Physics::Simulate(0.02f);
    EXPECT_NEAR(rb->velocity().x, c.expectedDv, 1e-3f) << static_cast<int>(c.mode);
    GameObject::Destroy(b);
    Frames(1);
  }
}

TEST_F(PhysicsTest, FrozenRotationIgnoresTorque) {
  GameObject* b = Box({0, 0, 0});
  auto* rb = b->GetComponent<Rigidbody>();
  rb->SetUseGravity(false);
  rb->SetConstraints(RigidbodyConstraints::FreezeRotation);
  rb->AddTorque({0, 50, 0}, ForceMode::Impulse);
  Seconds(0.5f);
  // The dot product with the identity rotation is the cosine of half the angle, so 0.9999 allows
  // about 1.6 degrees in all. The absolute value is needed because q and -q are the same rotation.
  EXPECT_GT(std::abs(glm::dot(b->transform().rotation(), glm::quat(1, 0, 0, 0))), 0.9999f);
}

TEST_F(PhysicsTest, SettingTheTransformTeleportsADynamicBodyAndKeepsItsVelocity) {
  GameObject* b = Box({0, 0, 0});
  auto* rb = b->GetComponent<Rigidbody>();
  rb->SetUseGravity(false);
  rb->SetVelocity({1, 0, 0});
  Seconds(0.5f);
  b->transform().SetPosition({100, 0, 0});
  Frames(3);
  // The box had reached about 0.5 before the jump. The set position replaces that, and three more
  // frames at 1 m/s add about 0.05; an added offset would give 100.5.
  EXPECT_NEAR(b->transform().position().x, 100.05f, 0.02f);
  EXPECT_NEAR(rb->velocity().x, 1, 1e-4f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndPushesDynamicBodies) {
  Ground();
  GameObject* pusher = Box({-3, 0.5f, 0});
  auto* prb = pusher->GetComponent<Rigidbody>();
  prb->SetIsKinematic(true);
  GameObject* box = Box({0, 0.5f, 0});
  Seconds(0.5f);
  for (int i = 0; i < 60; ++i) {
    // The target is measured from the current position, so a frame in which the body does not move
    // repeats the same target. Sixty moves cover 3 units at most, hence the loose limit below.
    prb->MovePosition(pusher->transform().position() + glm::vec3(0.05f, 0, 0));
    Frames(1);
  }
  EXPECT_GT(pusher->transform().position().x, -1.0f) << "the kinematic body moved to its targets";
  // The boxes first touch with the pusher at x = -1, so the pusher must go on past that for the
  // box to reach 0.3.
  EXPECT_GT(box->transform().position().x, 0.3f) << "and shoved the dynamic box";
  EXPECT_NEAR(pusher->transform().position().y, 0.5f, 1e-4f) << "gravity leaves a kinematic body alone";
}

TEST_F(PhysicsTest, BoxRestsOnAStaticTriangleMesh) {
  GameObject* floor = GameObject::Create("floor");
  auto* mc = floor->AddComponent<MeshCollider>();
  // A flat sheet without thickness at y = 0, so the box has nothing but the triangles to hold it
  // up.
  mc->SetSharedMesh(Mesh::Plane({20, 20}));
  GameObject* box = Box({0, 3, 0});
  Seconds(3);
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.05f);
  RaycastHit hit;
  // Cast at x = 2, z = 2, clear of the resting box, so the ray meets the mesh itself.
  ASSERT_TRUE(Physics::Raycast({2, 5, 2}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider, mc);
}

TEST_F(PhysicsTest, OverlapSphereAndSphereCast) {
  Ground();
  GameObject* a = GameObject::Create("a");
  a->transform().SetPosition({3, 1, 0});
  a->AddComponent<SphereCollider>();
  // The query sphere reaches down to y = 0.7, so it touches the small sphere but not the floor.
  auto near = Physics::OverlapSphere({3, 1.2f, 0}, 0.5f, Physics::kAllLayers, QueryTriggerInteraction::Ignore);
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0]->gameObject(), a);
  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast({-5, 1, 0}, 0.5f, {1, 0, 0}, hit, 20));
  EXPECT_EQ(hit.collider->gameObject(), a);
  // Both radii are 0.5, so the moving sphere stops with its centre at x = 2 and touches at 2.5,
  // the near side of the target. Its lowest point stays at y = 0.5, above the floor.
  EXPECT_NEAR(hit.point.x, 2.5f, 0.05f);
}

TEST_F(PhysicsTest, ChangingASizeRebuildsTheShape) {
  Ground();
  GameObject* box = Box({0, 3, 0});
  Seconds(3);
  // The resting box grows around its centre, which puts its bottom at -0.5 inside the floor. The
  // solver must lift it until the centre is at 1, half the new height.
  box->GetComponent<BoxCollider>()->SetSize({2, 2, 2});
  Seconds(2);
  EXPECT_NEAR(box->transform().position().y, 1.0f, 0.05f);
}

TEST_F(PhysicsTest, GravityCanBeChanged) {
  // Gravity is a global setting, not one of the box or the scene, so it would outlast this test
  // without a reset.
  Physics::SetGravity({0, 0, 0});
  GameObject* box = Box({0, 3, 0});
  Seconds(1);
  EXPECT_FLOAT_EQ(box->transform().position().y, 3);
  Engine::Reset();
  EXPECT_FLOAT_EQ(Physics::gravity().y, -9.81f) << "a reset restores the default";
}

// Static colliders are re-placed only when their transform changed; a moved parent counts.
TEST_F(PhysicsTest, StaticCollidersFollowTheirParentsMoves) {
  GameObject* holder = GameObject::Create("holder");
  GameObject* box = GameObject::Create("box", &holder->transform());
  box->AddComponent<BoxCollider>();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
  // Lets the collider be placed once at its first position, so the later move has to be noticed as
  // a change.
  Seconds(0.05f);
  holder->transform().SetPosition({0, 3, 0});
  Seconds(0.05f);
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
  // The box has no offset of its own, so the holder's height of 3 plus half the box gives 3.5.
  EXPECT_NEAR(hit.point.y, 3.5f, 1e-3f) << "the box moved with its parent";
  holder->transform().SetPosition({20, 3, 0});
  Seconds(0.05f);
  // The box now spans x from 19.5 to 20.5. A miss at x = 0 also shows that no copy stayed behind
  // at the old places.
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit)) << "and away";
}

}  // namespace
