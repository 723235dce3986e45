#pragma once
// The small components every car template carries: paint, wheels, air stability, nitro, the
// coasting brake, the ground shadow, the wind effect and the try-car marker, and the random skin
// of decorative cars. Each finds the car's CarController on its own object when its reference
// is left empty.
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/render/MeshRenderer.h"
#include "platform/vehicle/CarController.h"

class CarChaseCamera;

// "#RRGGBB" (exactly: a '#' and six hexadecimal digits) as an opaque colour.
std::optional<glm::vec4> ParseHtmlColor(const std::string& text);
// "RRGGBB" of a colour, alpha dropped.
std::string ToHexRGB(const glm::vec4& color);

// The player's paint on the car's body.
class CarColorController : public Component {
 public:
  Ref<MeshRenderer> meshColor;  // the painted body part
  int carID = 0;

  void SetCarColor(glm::vec4 color);
  glm::vec4 GetCarColor() const;
  // The stored colour of this car, or the body's current colour when there is none or it does
  // not parse.
  glm::vec4 GetUserColor() const;
  void SaveUserColor(glm::vec4 color);

  void Awake() override;  // carID from the identifier, then the body gets the user's colour
  std::string_view TypeName() const override { return "CarColorController"; }
};

// The player's wheels on the car.
class CarWheelChangeController : public Component {
 public:
  int carID = 0;
  Ref<CarController> carController;

  // Fits wheel `wheelID` of the catalogue: its template's look, its radius and its grip.
  void SetWheels(int wheelID);
  void SetUserWheels(int wheelID);
  // The stored wheel of this car (0 when the car is not unlocked).
  int GetUserWheel() const;
  int currentWheel() const { return current_; }

  void Awake() override;  // carID from the identifier, then the user's wheels
  std::string_view TypeName() const override { return "CarWheelChangeController"; }

 private:
  int current_ = -1;
};

// Air stability: in the air the centre of mass moves forward and a push holds the car down.
class CarCOMController : public Component {
 public:
  Ref<CarController> carControllerV3;
  Ref<GameObject> carCOM;  // the centre-of-mass marker
  glm::vec3 originCOMPosition{0};
  float downForce = 300;
  static constexpr float kAirCOMForward = 0.6f;

  void Start() override;
  void FixedUpdate() override;
  std::string_view TypeName() const override { return "CarCOMController"; }
};

// Nitro: while the boost input is on, more top speed and torque, the mission's nitro meter and
// the camera's colour fringe.
class CarNitroController : public Component {
 public:
  static constexpr float kExtraSpeed = 30;
  static constexpr float kTorqueFactor = 3;
  static constexpr float kMeterPerSecond = 5;
  Ref<CarController> car;
  float defaultSpeed = 0;
  float defaultTorque = 0;

  void Start() override;
  void FixedUpdate() override;
  std::string_view TypeName() const override { return "CarNitroController"; }

 private:
  CarChaseCamera* Camera() const;
  bool boosting_ = false;
};

// Lets a coasting car slow down: no throttle and no brake while moving gives a light brake.
class CarBrake : public Component {
 public:
  static constexpr float kCoastBrake = 0.1f;
  Ref<CarController> carController;
  void Start() override;
  void LateUpdate() override;
  std::string_view TypeName() const override { return "CarBrake"; }
};

// The blob shadow under the car: shown exactly while the car is on the ground (outside the menu).
class CarShadowController : public Component {
 public:
  Ref<GameObject> shadow;
  Ref<CarController> carController;
  void Start() override;
  void Update() override;
  std::string_view TypeName() const override { return "CarShadowController"; }
};

// Wind streaks around a boosting car. Full boost shows them, no boost hides them, anything
// between leaves them as they are.
class WindVfxController : public Component {
 public:
  Ref<CarController> car;
  Ref<GameObject> windVfx;
  void SetTarget(CarController* target) { car = target; }
  void FixedUpdate() override;
  std::string_view TypeName() const override { return "WindVfxController"; }
};

// The marker over a locked car that can be driven after watching an ad.
class CarAdsController : public Component {
 public:
  Ref<GameObject> adsGO;
  void Show(bool show) {
    if (GameObject* go = adsGO.get()) go->SetActive(show);
  }
  bool shown() const { return adsGO && adsGO->activeSelf(); }
  std::string_view TypeName() const override { return "CarAdsController"; }
};

// A decorative car's random paint. Skin textures are not drawn yet: a texture pick keeps the
// body's colour and a colour pick paints every part in `carParts` (the car's painted body when
// the list is empty).
class CarSkin : public Component {
 public:
  std::vector<Ref<MeshRenderer>> carParts;
  std::vector<std::string> carTextures;
  std::vector<glm::vec4> carColors;
  bool randomCarSkin = true;
  unsigned seed = 0;  // 0: a fresh random pick

  void Start() override;
  std::string_view TypeName() const override { return "CarSkin"; }
};
