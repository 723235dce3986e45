/*
 * Turns throttle, brake, steering and boost inputs into motion of a rigid body riding on Bullet's
 * raycast vehicle. FixedUpdate builds the vehicle if needed, refreshes its tuning and sets the
 * engine force, brake and steering of the wheels. The world's step then calls the action in
 * CarVehicleParts, which casts the wheel rays, lets Bullet apply the forces and hands over to
 * AfterStep, where contacts, spin and drift are copied back. Update reads the devices and draws
 * the wheels between steps. The wheel lists, Bullet's wheels and the ray hits share one index, so
 * they are rebuilt together.
 */
#include "platform/vehicle/CarController.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include "platform/camera/CameraMath.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/vehicle/WheelCollider.h"

namespace {

constexpr float kMsToKmh = 3.6f;
// Counted into the mount height and the spring's rest length, and taken off again in AfterStep
// when compression is worked out. These uses must stay in agreement, or the ride height and the
// reported compression shift.
constexpr float kRayHeadroom = 0.35f;  // m of wheel ray above the spring's top

// Wheel rays see solid colliders only, never the car itself or anything it carries.
struct CarRaycaster : btVehicleRaycaster {
  const btRigidBody* chassis = nullptr;
  // Bullet casts one ray per wheel in index order, so entry i belongs to wheel i as long as `next`
  // starts each step at zero.
  std::vector<Collider*> hits;  // per wheel, in cast order
  std::size_t next = 0;
  // What lies around the wheels, gathered once a step for all of them.
  PhysicsWorld::Nearby nearby;
  bool nearbyValid = false;

  // Takes in every wheel's ray as the vehicle will cast it in this step.
  void GatherAround(const btRaycastVehicle& vehicle) {
    const btTransform& pose = vehicle.getChassisWorldTransform();
    // The box starts inside out, so the first point sets both corners.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (int i = 0; i < vehicle.getNumWheels(); ++i) {
      const btWheelInfo& w = vehicle.getWheelInfo(i);
      btVector3 from = pose(w.m_chassisConnectionPointCS);
      // Same length as Bullet's own wheel ray: rest length plus radius. With 0.3 m of travel, 0.35
      // m of headroom and a 0.36 m wheel, the ray is 1.01 m long.
      btVector3 to = from + pose.getBasis() * w.m_wheelDirectionCS * (w.getSuspensionRestLength() + w.m_wheelsRadius);
      lo.setMin(from);
      lo.setMin(to);
      hi.setMax(from);
      hi.setMax(to);
    }
    const btVector3 margin(0.1f, 0.1f, 0.1f);
    PhysicsWorld::Get().GatherNear(lo - margin, hi + margin, nearby);
    nearbyValid = true;
  }

  // A non-null return is what tells Bullet the wheel touches something; on a miss it gets null and
  // leaves `result` unread.
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    struct Ray : btCollisionWorld::ClosestRayResultCallback {
      const btRigidBody* self;
      int child = -1;
      Ray(const btVector3& f, const btVector3& t, const btRigidBody* s) : ClosestRayResultCallback(f, t), self(s) {}
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self || !o->hasContactResponse()) return false;
        auto* info = static_cast<const ProxyInfo*>(o->getUserPointer());
        // Catches separate collision objects whose owning body is the chassis, which the plain
        // pointer test above lets through.
        if (info && info->body && info->body->btBody() == self) return false;
        return PhysicsWorld::PassesQuery(o, Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore);
      }
      btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // For a compound shape Bullet reports the child's index as the triangle index, with shape
        // part -1. A hit on a mesh triangle has a real part number and so gives no child. Bullet
        // reports only hits nearer than the last one, so overwriting `child` leaves it matching
        // the closest hit.
        child = r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1 ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
      }
    };
    Ray ray(from, to, chassis);
    // Outside updateAction the gathered set is marked invalid, so a ray cast then goes through the
    // whole world, as it also does when RayTestNear returns false.
    if (!nearbyValid || !PhysicsWorld::Get().RayTestNear(nearby, from, to, ray)) PhysicsWorld::Get().RayTest(from, to, ray);
    Collider* hit = nullptr;
    void* object = nullptr;
    if (ray.hasHit()) {
      result.m_hitPointInWorld = ray.m_hitPointWorld;
      result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
      result.m_distFraction = ray.m_closestHitFraction;
      hit = PhysicsWorld::Resolve(ray.m_collisionObject, ray.child);
      object = const_cast<btCollisionObject*>(ray.m_collisionObject);
    }
    // A miss is stored as null too, so a wheel that has left the ground does not keep its old
    // collider. The counter moves on either way to stay in line with the wheels.
    if (next < hits.size()) hits[next] = hit;
    ++next;
    return object;
  }
};

// The explosion: a fireball that swells and fades, then a column of smoke, on the car.
class ExplosionEffect : public Component {
 public:
  static constexpr float kLife = 2.4f;
  Ref<GameObject> fire, smoke;
  float age = 0;

  void Update() override {
    age += Time::deltaTime();
    // The fireball reaches full size in half a second, its scale going from 0.6 to 5.
    float k = std::clamp(age / 0.5f, 0.0f, 1.0f);
    if (GameObject* f = fire.get()) {
      f->transform().SetLocalScale(glm::vec3(0.6f + 4.4f * k));
      // Opacity stays at the 0.9 cap until 0.36 s and reaches zero at 0.9 s.
      if (auto* r = f->GetComponent<MeshRenderer>()) r->color.a = std::clamp(1.0f - (age - 0.3f) / 0.6f, 0.0f, 0.9f);
    }
    if (GameObject* s = smoke.get()) {
      // Runs from 0 at 0.25 s to 1 at the end of life, while the smoke climbs from 1.5 to 4.5,
      // grows from 1.5 to 5.5 and thins from 0.7 to nothing.
      float m = std::clamp((age - 0.25f) / (kLife - 0.25f), 0.0f, 1.0f);
      s->transform().SetLocalPosition({0, 1.5f + 3.0f * m, 0});
      s->transform().SetLocalScale(glm::vec3(1.5f + 4.0f * m));
      if (auto* r = s->GetComponent<MeshRenderer>()) r->color.a = age < 0.25f ? 0 : 0.7f * (1.0f - m);
    }
    if (age >= kLife) GameObject::Destroy(gameObject());
  }
  std::string_view TypeName() const override { return "ExplosionEffect"; }
};

// Builds the effect under the car, so it travels along. The smoke starts fully transparent and is
// brought in by ExplosionEffect::Update.
GameObject* MakeExplosion(Transform* parent) {
  GameObject* root = GameObject::Create("Explosion", parent);
  root->transform().SetLocalPosition({0, 0.8f, 0});
  auto* fx = root->AddComponent<ExplosionEffect>();
  GameObject* fire = GameObject::Create("Fire", &root->transform());
  auto* fr = fire->AddComponent<MeshRenderer>();
  fr->mesh = Mesh::Sphere(0.5f, 18);
  fr->color = {1.0f, 0.55f, 0.12f, 0.9f};
  fr->unlit = true;
  fr->castShadows = false;
  GameObject* smoke = GameObject::Create("Smoke", &root->transform());
  auto* sr = smoke->AddComponent<MeshRenderer>();
  sr->mesh = Mesh::Sphere(0.5f, 14);
  sr->color = {0.22f, 0.22f, 0.24f, 0};
  sr->castShadows = false;
  fx->fire = fire;
  fx->smoke = smoke;
  return root;
}

}  // namespace

// The Bullet side of the car: the raycast vehicle and the action that steps it and reports back.
struct CarVehicleParts : btActionInterface {
  // Plain back pointer: the controller owns this object through `parts_`, and its destructor takes
  // the action out of the world first.
  CarController* owner = nullptr;
  btRigidBody* chassis = nullptr;
  CarRaycaster raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;

  // Called by Bullet within each simulation step. The order matters: the counter is reset before
  // the rays are cast, and AfterStep comes last because it reads the hits and wheel states they
  // produced.
  void updateAction(btCollisionWorld* world, btScalar dt) override {
    raycaster.next = 0;
    // Nothing moves between here and the wheels' rays, so they can share what lies around them.
    raycaster.GatherAround(*vehicle);
    vehicle->updateAction(world, dt);
    // Bodies move once the step goes on, so the gathered set must not serve a later ray.
    raycaster.nearbyValid = false;
    owner->AfterStep(dt);
  }
  void debugDraw(btIDebugDraw*) override {}
};

// Constructor and destructor are defined here because the unique_ptr to CarVehicleParts needs the
// complete type, which the header only declares.
CarController::CarController() = default;

CarController::~CarController() { DropVehicle(); }

Rigidbody* CarController::rigidbody() const { return GetComponent<Rigidbody>(); }

// --- inputs --------------------------------------------------------------------------------------

void CarController::SetThrottleInput(float v) { throttle_ = std::clamp(v, 0.0f, 1.0f); }
void CarController::SetBrakeInput(float v) { brake_ = std::clamp(v, 0.0f, 1.0f); }
void CarController::SetSteerInput(float v) { steer_ = std::clamp(v, -1.0f, 1.0f); }
void CarController::SetBoostInput(float v) { boostInput_ = std::clamp(v, 0.0f, 1.0f); }
void CarController::SetHandbrakeInput(float v) { handbrake_ = std::clamp(v, 0.0f, 1.0f); }

void CarController::SetCanControl(bool can) { canControl_ = can; }
void CarController::SetEngineRunning(bool on) { engineRunning_ = on; }
// The clamp lets AddNitro overfill and Drive overspend without leaving 0..100.
void CarController::SetNitro(float amount) { nitro_ = std::clamp(amount, 0.0f, 100.0f); }

// --- state ---------------------------------------------------------------------------------------

float CarController::speed() const {
  Rigidbody* rb = rigidbody();
  // Length of the whole velocity, falling included; 10 m/s gives 36 km/h.
  return rb ? glm::length(rb->velocity()) * kMsToKmh : 0;
}

float CarController::forwardSpeed() const {
  Rigidbody* rb = rigidbody();
  return rb ? glm::dot(rb->velocity(), transform().forward()) : 0;
}

bool CarController::allWheelsGrounded() const {
  // A car with no wheels does not count as grounded on all of them.
  return !wheels_.empty() && groundedWheels_ == static_cast<int>(wheels_.size());
}

// The dot product is the cosine of the tilt, so 0.25 means tipped by more than about 75 degrees:
// lying on its side counts as well as on its roof.
bool CarController::isFlipped() const { return glm::dot(transform().up(), glm::vec3(0, 1, 0)) < 0.25f; }

// --- the Bullet vehicle --------------------------------------------------------------------------

bool CarController::EnsureVehicle() {
  Rigidbody* rb = rigidbody();
  btRigidBody* body = rb ? rb->btBody() : nullptr;
  if (!body) return false;
  // The vehicle is kept while the chassis is the same Bullet body and the known wheels still
  // exist. A wheel added to the car later is not noticed here and joins at the next rebuild.
  if (parts_ && parts_->chassis == body && WheelsIntact()) return true;
  DropVehicle();

  wheels_.clear();
  wheelRefs_.clear();
  wheelRest_.clear();
  baseRadius_.clear();
  for (WheelCollider* w : GetComponentsInChildren<WheelCollider>(true)) {
    wheels_.push_back(w);
    wheelRefs_.emplace_back(w);
    // Multiplying by the scale gives the offset in world-sized units along the car's axes, which
    // Bullet needs because a rigid body's transform carries no scale.
    wheelRest_.push_back(transform().InverseTransformPoint(w->transform().position()) * transform().lossyScale());
    baseRadius_.push_back(w->radius);
  }

  parts_ = std::make_unique<CarVehicleParts>();
  parts_->owner = this;
  parts_->chassis = body;
  parts_->raycaster.chassis = body;
  parts_->raycaster.hits.assign(wheels_.size(), nullptr);
  btRaycastVehicle::btVehicleTuning tuning;
  parts_->vehicle = std::make_unique<btRaycastVehicle>(tuning, body, &parts_->raycaster);
  // Right, up and forward are the X, Y and Z axes.
  parts_->vehicle->setCoordinateSystem(0, 1, 2);
  com_ = rb->centerOfMass();
  mounts_.clear();
  const float share = wheels_.empty() ? 1.0f : 1.0f / static_cast<float>(wheels_.size());
  for (std::size_t i = 0; i < wheels_.size(); ++i) {
    WheelCollider* w = wheels_[i];
    // The mount sits above the loaded wheel centre by the spring length under the wheel's share
    // of the weight, so the car rests with its wheels exactly where the template put them.
    float k = std::max(w->suspensionStiffness, 1.0f);
    // Bullet multiplies the spring force by the chassis mass, so mass drops out of the balance.
    // With four wheels and a stiffness of 30 the sag is 9.81 * 0.25 / 30, about 0.08 m. The cap
    // keeps a soft spring from using more than 80% of its travel just standing.
    float sag = std::min(9.81f * share / k, 0.8f * w->suspensionDistance);
    // The ray starts `kRayHeadroom` higher still, inside the body: a car that has come down hard
    // on its belly keeps its rays above the ground and springs back up.
    mounts_.push_back(wheelRest_[i] + glm::vec3(0, w->suspensionDistance - sag + kRayHeadroom, 0));
    // Bullet places a body's origin at its centre of mass, so the connection points are taken
    // relative to that and not to the car's own origin.
    parts_->vehicle->addWheel(ToBt(mounts_[i] - com_), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                              w->suspensionDistance + kRayHeadroom, w->radius, tuning, w->steer);
    w->car_ = this;
    // Ties the collider to its Bullet wheel; ForgetWheels sets it back to -1 when the vehicle
    // goes.
    w->index_ = static_cast<int>(i);
  }
  ApplyWheelTuning();
  // Bullet would otherwise put a parked car to sleep, and the wheel forces would no longer move
  // it.
  body->setActivationState(DISABLE_DEACTIVATION);
  PhysicsWorld::Get().AddAction(rb, parts_.get(), [this] {
    // The chassis left the world: the vehicle goes with it and is rebuilt when it is back.
    ForgetWheels();
    parts_.reset();
  });
  return true;
}

void CarController::DropVehicle() {
  if (!parts_) return;
  // The world holds a plain pointer to the action, so it has to be removed before the parts are
  // freed. The wheel lists are kept, and EnsureVehicle clears them at the next build.
  PhysicsWorld::Get().RemoveAction(parts_.get());
  ForgetWheels();
  parts_.reset();
}

void CarController::OnDisable() { DropVehicle(); }

// Runs at every physics step, so a change to a WheelCollider or to the grip scale takes effect
// without a rebuild. Needs `parts_` to exist.
void CarController::ApplyWheelTuning() {
  Rigidbody* rb = rigidbody();
  float mass = rb ? rb->mass() : 1200;
  for (std::size_t i = 0; i < wheels_.size(); ++i) {
    WheelCollider* w = wheels_[i];
    btWheelInfo& info = parts_->vehicle->getWheelInfo(static_cast<int>(i));
    info.m_suspensionStiffness = w->suspensionStiffness;
    info.m_wheelsDampingCompression = w->dampingCompression;
    info.m_wheelsDampingRelaxation = w->dampingRelaxation;
    float grip = w->frictionSlip * std::max(tyreGripScale, 0.05f);
    // A full handbrake leaves a wheel flagged for it 45% of its grip, which lets that end slide;
    // at half it keeps 72.5%.
    if (w->handbrake && handbrake_ > 0.1f) grip *= 1.0f - 0.55f * handbrake_;
    info.m_frictionSlip = grip;
    info.m_rollInfluence = w->rollInfluence;
    // Bullet's shortest spring length is this minus the travel limit below, which comes out as
    // exactly the headroom. With 0.3 m of travel a wheel on the ground has a spring length between
    // 0.35 and 0.65 m.
    info.m_suspensionRestLength1 = w->suspensionDistance + kRayHeadroom;
    info.m_maxSuspensionTravelCm = w->suspensionDistance * 100;  // compressed, the wheel stops under the headroom
    // For a 1200 kg car this is 144,000 N per wheel, about twelve times the car's weight.
    info.m_maxSuspensionForce = 120.0f * mass;  // hard landings stay on the springs
    info.m_wheelsRadius = w->radius;
  }
}

// `mounts_` stays fixed in the car's frame and only the offsets from the centre of mass are
// rewritten. If the centre drops by 0.1 m, the connection points move up 0.1 m relative to it and
// the wheels stay in place on the car.
void CarController::SyncCenterOfMass() {
  Rigidbody* rb = rigidbody();
  glm::vec3 com = rb->centerOfMass();
  if (com == com_) return;
  com_ = com;
  for (std::size_t i = 0; i < wheels_.size(); ++i)
    parts_->vehicle->getWheelInfo(static_cast<int>(i)).m_chassisConnectionPointCS = ToBt(mounts_[i] - com_);
}

// --- every frame ---------------------------------------------------------------------------------

void CarController::ReadDeviceInput(float dt) {
  float steerTarget = Input::GetAxis("Horizontal");
  // The vertical axis serves both pedals, its positive half as throttle and its negative half as
  // brake; a separate pedal axis wins when it is pressed further.
  float throttle = std::max(Input::GetAxis("Throttle"), std::max(Input::GetAxis("Vertical"), 0.0f));
  float brake = std::max(Input::GetAxis("Brake"), std::max(-Input::GetAxis("Vertical"), 0.0f));
  // Keys give hard steps; the wheel swings towards them so a tap does not jerk the car.
  float step = steerSpeed * dt;
  if (std::abs(steerTarget) < 0.01f) step *= 1.6f;  // letting go centres faster
  // Moves at most one step towards the target without overshooting. At the default speed of 5,
  // centre to full lock takes 0.2 s and letting go from full lock 0.125 s.
  steer_ += std::clamp(steerTarget - steer_, -step, step);
  // The pedals are ramped as well, taking 0.1 s from nothing to full.
  throttle_ = std::clamp(throttle_ + std::clamp(throttle - throttle_, -10 * dt, 10 * dt), 0.0f, 1.0f);
  brake_ = std::clamp(brake_ + std::clamp(brake - brake_, -10 * dt, 10 * dt), 0.0f, 1.0f);
  handbrake_ = Input::GetKey(KeyCode::Space) ? 1.0f : 0.0f;
  // While the boost flag is set, Drive holds this input at 1, so the key must not write over it.
  if (!boostFlag_) boostInput_ = Input::GetAxis("Nitro") > 0.5f ? 1.0f : 0.0f;
}

void CarController::Update() {
  if (canControl_ && !externalInput) ReadDeviceInput(Time::deltaTime());
  PoseWheels();
}

bool CarController::WheelsIntact() const {
  // A wheel marked for destruction counts as gone although its object can still be reached. An
  // empty list counts as intact.
  for (const auto& w : wheelRefs_)
    if (!w || w->IsDestroyRequested()) return false;
  return true;
}

void CarController::ForgetWheels() {
  // Wheel objects may be gone already (children are destroyed before their parent).
  for (const auto& ref : wheelRefs_)
    if (WheelCollider* w = ref.get()) w->index_ = -1;
}

void CarController::PoseWheels() {
  if (!parts_ || !WheelsIntact()) return;
  // Wheels are drawn on the chassis where it stands now, with the last step's springs, spin and
  // steering. Posing clears Bullet's contact flag; the next step casts the rays again anyway.
  btRaycastVehicle* vehicle = parts_->vehicle.get();
  for (std::size_t i = 0; i < wheels_.size(); ++i) {
    WheelCollider* w = wheels_[i];
    const int idx = static_cast<int>(i);
    // False makes Bullet take the body's own transform instead of asking its motion state. As the
    // call clears the contact flag, grounded state has to come from the copy AfterStep made.
    vehicle->updateWheelTransform(idx, false);
    const btTransform& pose = vehicle->getWheelInfo(idx).m_worldTransform;
    w->posePosition_ = ToGlm(pose.getOrigin());
    w->poseRotation_ = glm::normalize(ToGlm(pose.getRotation()));
    if (GameObject* v = w->visual.get()) v->transform().SetPositionAndRotation(w->posePosition_, w->poseRotation_);
  }
}

// --- every physics step --------------------------------------------------------------------------

void CarController::FixedUpdate() {
  // Without a body in the physics world there is nothing to drive, and the methods below rely on
  // both the body and `parts_`.
  if (!EnsureVehicle()) return;
  float dt = Time::fixedDeltaTime();
  if (GameObject* marker = COM.get()) {
    Rigidbody* rb = rigidbody();
    glm::vec3 local = transform().InverseTransformPoint(marker->transform().position()) * transform().lossyScale();
    glm::vec3 d = local - rb->centerOfMass();
    // Differences under a hundredth of a millimetre are taken as rounding, so a marker at rest
    // does not set the centre of mass at every step. The move comes before SyncCenterOfMass so
    // that the connection points follow in the same step.
    if (glm::dot(d, d) > 1e-10f) rb->SetCenterOfMass(local);
  }
  SyncCenterOfMass();
  ApplyWheelTuning();
  Drive(dt);
  AirControl(dt);
  CheckFlip(dt);
}

// Settles on one engine force and one braking share for the whole car, then splits them over the
// wheels. Everything is set again at each call, since Bullet keeps the last values it was given.
void CarController::Drive(float dt) {
  Rigidbody* rb = rigidbody();
  btRaycastVehicle* vehicle = parts_->vehicle.get();
  const int n = static_cast<int>(wheels_.size());
  float vF = forwardSpeed();
  float kmh = speed();
  bool control = canControl_;
  float throttle = control ? throttle_ : 0;
  float brake = control ? brake_ : 0;
  float steer = control ? steer_ : 0;
  // Ends the hold that Stop set. The values are already zeroed when control is off, so a pedal
  // held then does not release the car.
  if (throttle > 0.01f || brake > 0.01f) stopped_ = false;

  // Boost: pads (the boost flag) hold the input and boost for free; with the nitro used up the
  // input drops, so nothing reading it boosts on an empty tank.
  if (boostFlag_) {
    boostInput_ = 1;
    padHeld_ = true;
  } else if (padHeld_) {
    boostInput_ = 0;
    // Remembering that the flag raised the input lets it be cleared once when the flag drops.
    // After that, values set by the devices or by code stand.
    padHeld_ = false;
  }
  if (!boostFlag_ && nitro_ <= 0) boostInput_ = 0;
  boosting_ = control && engineRunning_ && boostInput_ > 0.05f && (boostFlag_ || nitro_ > 0);
  // At 12.5 per second a full tank of 100 lasts 8 s of full boost.
  if (boosting_ && !boostFlag_) SetNitro(nitro_ - nitroConsumption * boostInput_ * dt);

  // Full damage of 100 costs a quarter of the top speed: 170 km/h becomes 127.5, or 162.5 while
  // boosting.
  float damageFactor = 1.0f - damage_ / 400.0f;
  float top = maxSpeed * damageFactor + (boosting_ ? boostTopSpeed : 0);
  auto engineForce = [&](float limitKmh) {
    float radius = wheels_.empty() ? 0.36f : wheels_.front()->radius;
    float x = limitKmh > 0 ? kmh / limitKmh : 1;
    // Full force up to 70% of the limit, then a straight fall to zero at the limit. With 3600 N m
    // and a 0.36 m wheel that is 10,000 N, and 5,000 N at 85%. A limit of zero gives no force.
    float taper = x < 0.7f ? 1.0f : std::clamp((1.0f - x) / 0.3f, 0.0f, 1.0f);
    return engineTorque / radius * taper;
  };

  float force = 0;    // engine force shared by the driven wheels
  float braking = 0;  // share of the full brakes
  if (engineRunning_ && throttle > 0.01f) {
    // Between -1.5 and 1.5 m/s the car counts as nearly still, so either pedal may drive it
    // without first braking to an exact stop.
    if (vF < -1.5f) braking = throttle;  // rolling backwards: the throttle brakes first
    else force = engineForce(top) * throttle;
  }
  // With both pedals down the stronger one wins, so a light coasting brake left on does not
  // hold back a driver who opens the throttle.
  if (brake > 0.01f && brake >= throttle) {
    force = 0;
    if (vF > 1.5f) braking = std::max(braking, brake);
    // A light touch (a coasting brake) only holds; a firm one reverses.
    else if (engineRunning_ && throttle <= 0.01f && brake > 0.2f) force = -engineForce(reverseSpeed) * 0.6f * brake;
    else braking = std::max(braking, brake);
  }
  // With control off, a moving car coasts on rolling drag until it is under 3 km/h; only then do
  // the full brakes hold it.
  if (stopped_ || (!control && kmh < 3)) braking = 1;

  int driven = 0;
  for (WheelCollider* w : wheels_) driven += w->motor ? 1 : 0;
  // Bullet takes braking as an impulse per step, hence the factor dt here and below. With four
  // wheels and a 0.02 s step this is 1.25 N s per wheel, against 75 N s for the default full
  // brakes.
  float rolling = 250.0f * dt / std::max(n, 1);  // tyres and air slow a coasting car
  for (int i = 0; i < n; ++i) {
    WheelCollider* w = wheels_[i];
    float f = (w->motor && driven > 0 && braking <= 0) ? force / static_cast<float>(driven) : 0;
    vehicle->applyEngineForce(f, i);
    float b = braking * brakeForce * dt / static_cast<float>(n);
    if (w->handbrake && handbrake_ > 0.1f && control) b = std::max(b, handbrake_ * brakeForce * dt / n);
    // A wheel with engine force gets no brake. With the throttle open, the handbrake therefore
    // reaches a driven wheel only through the grip it loses in ApplyWheelTuning.
    vehicle->setBrake(f != 0 ? 0 : std::max(b, rolling), i);
  }

  // Steering narrows with speed so the car stays calm at the top end.
  float k = std::clamp(kmh / std::max(maxSpeed, 1.0f), 0.0f, 1.0f);
  // The square root takes most of the lock away early: at a quarter of top speed the default
  // angles are already halfway, 21 degrees between 34 and 8.
  float angle = steer * glm::mix(maxSteerAngle, highSpeedSteerAngle, std::sqrt(k));
  for (int i = 0; i < n; ++i) {
    float a = wheels_[i]->steer ? angle : 0;
    vehicle->setSteeringValue(glm::radians(a), i);
    wheels_[i]->steerAngle_ = a;
  }

  glm::vec3 v = rb->velocity();
  float speed2 = glm::dot(v, v);
  // Pushes along the car's own down, not the world's, so it also presses the car onto a slope or
  // loop. At 30 m/s the default adds 1,260 N.
  if (isGrounded()) rb->AddForce(-transform().up() * downForce * speed2);
  // Past the raised top speed the push stops but nothing slows the car. Given as an acceleration,
  // it does not depend on the car's mass.
  if (boosting_ && kmh < top) {
    float push = boostAcceleration * boostInput_ * (isGrounded() ? 1.0f : 0.5f);
    rb->AddForce(transform().forward() * push, ForceMode::Acceleration);
  }
}

void CarController::AirControl(float dt) {
  // The short wait keeps bumps and small hops free of the levelling.
  if (isGrounded() || airTime_ < 0.15f) return;
  Rigidbody* rb = rigidbody();
  glm::vec3 w = rb->angularVelocity();
  // Held at zero so that a large damping or a long step can stop the spin but not reverse it.
  w *= std::max(0.0f, 1.0f - airAngularDamping * dt);
  // Pull the roof back up: about the axis that turns the car's up onto the world's up.
  glm::vec3 up = transform().up();
  glm::vec3 axis = glm::cross(up, glm::vec3(0, 1, 0));
  // The arctangent of both parts gives the tilt over the full range from 0 to 180 degrees, so the
  // pull keeps growing beyond 90 degrees, where the sine alone would shrink.
  float tilt = std::atan2(glm::length(axis), glm::dot(up, glm::vec3(0, 1, 0)));
  // The cross product vanishes when the car is upright or exactly upside down; there is no axis to
  // normalise then, so levelling is skipped.
  if (glm::length(axis) > 1e-4f) w += glm::normalize(axis) * (airStability * tilt / glm::half_pi<float>()) * dt;
  if (canControl_) w += up * (steer_ * airSteer * dt);
  rb->SetAngularVelocity(w);
}

void CarController::CheckFlip(float dt) {
  if (!autoReset) return;
  // The time must be unbroken: a moment upright or above 8 km/h starts it again. ResetCar clears
  // the timer through Transport.
  if (isFlipped() && speed() < 8) flipTimer_ += dt;
  else flipTimer_ = 0;
  if (flipTimer_ >= autoResetDelay) ResetCar();
}

void CarController::AfterStep(float dt) {
  // Copies what the step produced into the WheelColliders while Bullet's contact flags are still
  // set, before PoseWheels clears them.
  btRaycastVehicle* vehicle = parts_->vehicle.get();
  int grounded = 0;
  for (std::size_t i = 0; i < wheels_.size(); ++i) {
    WheelCollider* w = wheels_[i];
    const int idx = static_cast<int>(i);
    const btWheelInfo& info = vehicle->getWheelInfo(idx);
    w->grounded_ = info.m_raycastInfo.m_isInContact;
    // Bullet's figure is radians turned in this step: 0.5 rad in 0.02 s is 25 rad/s, about 239
    // rpm.
    w->rpm_ = dt > 0 ? info.m_deltaRotation / dt * 60.0f / glm::two_pi<float>() : 0;
    float travel = std::max(w->suspensionDistance, 1e-4f);
    float length = info.m_raycastInfo.m_suspensionLength - kRayHeadroom;
    // Runs from 0 with the spring fully out to 1 fully pressed. A spring length of 0.5 m less the
    // headroom is 0.15 m, which over 0.3 m of travel gives 0.5.
    w->compression_ = w->grounded_ ? std::clamp(1.0f - length / travel, 0.0f, 1.0f) : 0;
    // In the air the contact fields keep their last values, apart from the sideways slip that is
    // zeroed below, so readers should check `grounded_` first.
    if (w->grounded_) {
      ++grounded;
      w->hit_.point = ToGlm(info.m_raycastInfo.m_contactPointWS);
      w->hit_.normal = ToGlm(info.m_raycastInfo.m_contactNormalWS);
      w->hit_.collider = i < parts_->raycaster.hits.size() ? parts_->raycaster.hits[i] : nullptr;
      w->hit_.force = info.m_wheelsSuspensionForce;
      // Bullet's skid value is 1 at full grip, so it is turned round to make 0 mean no slip.
      w->hit_.forwardSlip = 1.0f - std::clamp(info.m_skidInfo, 0.0f, 1.0f);
    }
  }
  groundedWheels_ = grounded;
  airTime_ = grounded > 0 ? 0 : airTime_ + dt;

  // Drift: the angle between where the car points and where it travels.
  const btRigidBody* body = parts_->chassis;
  btVector3 v = body->getLinearVelocity();
  // The transpose of a rotation is its inverse, so this gives the velocity along the car's own
  // axes.
  btVector3 local = body->getWorldTransform().getBasis().transpose() * v;
  float kmh = v.length() * kMsToKmh;
  // The absolute forward part makes reversing in a straight line count as zero. Moving 3 m/s
  // sideways and 10 m/s ahead gives about 0.29 rad, enough to be a drift. Below 5 km/h the
  // direction is too unsteady to use.
  driftAngle_ = kmh > 5 ? std::atan2(local.x(), std::abs(local.z())) : 0;
  drifting_ = grounded > 0 && kmh > 20 && std::abs(driftAngle_) > 0.2f;
  for (WheelCollider* w : wheels_) {
    // The floor of 1 m/s keeps a nearly still car from showing a large slip.
    float vlen = std::max(v.length(), 1.0f);
    w->hit_.sidewaysSlip = w->grounded_ ? std::clamp(local.x() / vlen, -1.0f, 1.0f) : 0;
  }
}

// --- actions -------------------------------------------------------------------------------------

void CarController::Transport(const glm::vec3& position, const glm::quat& rotation) {
  Rigidbody* rb = rigidbody();
  transform().SetPositionAndRotation(position, rotation);
  if (rb) {
    rb->SetPosition(position);
    rb->SetRotation(rotation);
    rb->SetVelocity(glm::vec3(0));
    rb->SetAngularVelocity(glm::vec3(0));
  }
  if (parts_) {
    parts_->vehicle->resetSuspension();
    for (int i = 0; i < parts_->vehicle->getNumWheels(); ++i) parts_->vehicle->getWheelInfo(i).m_deltaRotation = 0;
    // Draws the wheels at the new place at once. It has to follow the body's move, as the wheel
    // poses are worked out from the chassis.
    PoseWheels();
  }
  airTime_ = 0;
  flipTimer_ = 0;
  drifting_ = false;
  driftAngle_ = 0;
  // Raised last, so listeners find the car already moved and its drift and timers cleared.
  onTransported();
}

void CarController::ResetCar() {
  glm::vec3 pos = transform().position() + glm::vec3(0, 1.2f, 0);
  // Only the heading is kept, which removes roll and pitch; the lift gives the car room to drop
  // onto its wheels.
  Transport(pos, YawOf(transform().rotation()));
}

void CarController::Stop() {
  if (Rigidbody* rb = rigidbody()) {
    rb->SetVelocity(glm::vec3(0));
    rb->SetAngularVelocity(glm::vec3(0));
  }
  // A throttle left open would end the hold at the next Drive. The brake input is not cleared, so
  // one still pressed releases the hold in the same way.
  throttle_ = 0;
  boostInput_ = 0;
  stopped_ = true;
}

void CarController::SetWheelRadius(float radius) {
  radius = std::max(radius, 0.05f);
  // With a wheel gone the raw pointers can't be used, so the lists are emptied and the children
  // are searched instead.
  if (!WheelsIntact()) {
    DropVehicle();
    wheels_.clear();
    wheelRefs_.clear();
  }
  for (std::size_t i = 0; i < wheels_.size(); ++i) {
    WheelCollider* w = wheels_[i];
    w->radius = radius;
    // The scale is worked out from the radius the visual was made for, so repeated calls do not
    // add up: 0.45 on a visual made for 0.36 gives 1.25. Bullet gets the new radius from
    // ApplyWheelTuning at the next physics step.
    if (GameObject* v = w->visual.get(); v && i < baseRadius_.size() && baseRadius_[i] > 0)
      v->transform().SetLocalScale(glm::vec3(radius / baseRadius_[i]));
  }
  if (wheels_.empty())
    for (WheelCollider* w : GetComponentsInChildren<WheelCollider>(true)) w->radius = radius;
}

void CarController::ChangeWheels(const std::function<GameObject*()>& make, float radius) {
  if (wheels_.empty() || !WheelsIntact()) EnsureVehicle();
  std::vector<WheelCollider*> list = wheels_.empty() ? GetComponentsInChildren<WheelCollider>(true) : wheels_;
  for (std::size_t i = 0; i < list.size(); ++i) {
    WheelCollider* w = list[i];
    glm::vec3 pos;
    glm::quat rot;
    w->GetWorldPose(pos, rot);
    if (GameObject* old = w->visual.get()) GameObject::Destroy(old);
    GameObject* fresh = make ? make() : nullptr;
    if (fresh) {
      fresh->transform().SetParent(&transform(), false);
      fresh->transform().SetPositionAndRotation(pos, rot);
    }
    w->visual = fresh;
    // The fresh visual is taken as made for this radius, so the SetWheelRadius call below gives it
    // a scale of 1. This has to be recorded before that call.
    if (i < baseRadius_.size()) baseRadius_[i] = radius;
  }
  SetWheelRadius(radius);
}

void CarController::PlayExplosion(bool play) {
  if (GameObject* old = explosion_.get()) GameObject::Destroy(old);
  explosion_ = nullptr;
  if (!play) return;
  explosion_ = MakeExplosion(&transform());
  if (Rigidbody* rb = rigidbody(); rb && explosionKick > 0) {
    // A change of velocity acts regardless of mass, so light and heavy cars jump alike. A kick of
    // zero leaves out the roll as well.
    rb->AddForce(glm::vec3(0, explosionKick, 0), ForceMode::VelocityChange);
    rb->AddTorque(transform().forward() * 1.2f, ForceMode::VelocityChange);
  }
}

bool CarController::isExploding() const {
  GameObject* fx = explosion_.get();
  // The effect destroys itself when its life is over, so this turns false without a call to
  // PlayExplosion.
  return fx && !fx->IsDestroyRequested();
}

void CarController::OnCollisionEnter(const Collision& collision) {
  if (collision.contacts.empty()) return;
  // Only the speed along the contact normal counts, so scraping along a wall at speed does little
  // harm.
  float along = std::abs(glm::dot(collision.relativeVelocity, collision.contacts.front().normal));
  if (along < 9) return;
  // Four points for each m/s above 9: a 14 m/s hit adds 20. It is added before the event, so
  // listeners read the new total.
  damage_ = std::min(100.0f, damage_ + (along - 9) * 4);
  onImpact(along);
}
