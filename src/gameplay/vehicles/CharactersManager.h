#pragma once
// The drivers of a mode scene. On its first update it creates every unlocked catalogue driver
// from its template ("Character/char_" + id) on the character slots, in catalogue order; they
// stand still until one is chosen (`EnableControls`, which also makes the chosen driver the
// player: the tag "Player" sits on it while it is on foot).
//
// The special city's version creates only the selected driver, gives it its controls, starts
// the run and seats it in the city's car.
//
// `PlayerDriverController` (on every driver template) follows the driver in and out of cars:
// the tag "Player" (every level trigger reacts to it) moves onto the car it drives and back to
// the driver when it gets out, so a car left empty is nobody's; the car it drives is the mode
// manager's player car; the HUD switches between on-foot and in-car controls. E keeps out of
// try cars whose ad has not paid (`CarsManager::IsLockedTryCar`).
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class CarController;
class FreeLookCamera;

class CharactersManager : public Component {
 public:
  static CharactersManager* instance();
  // "Character/char_{id}"
  static std::string CharacterTemplatePath(int id);
  // Turns on a driver's walking, user control and getting in and out.
  static void EnableControls(GameObject* character, bool enable = true);

  std::vector<Ref<GameObject>> playableCharacters;
  Ref<GameObject> selectedCharacter;
  std::vector<Ref<GameObject>> characterSlots;

  virtual void SpawnCharacter();
  // playableCharacters[index], or null out of range.
  GameObject* GetCharacter(int index) const;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  std::string_view TypeName() const override { return "CharactersManager"; }

 protected:
  GameObject* CreateCharacter(int id, GameObject* slot);

 private:
  static inline Ref<CharactersManager> instance_;
};

class CharacterSpecialCityManager : public CharactersManager {
 public:
  void SpawnCharacter() override;
  // HUD ActivePlayer(first driver), state Play, the mode manager's driver name.
  void Play();
  std::string_view TypeName() const override { return "CharacterSpecialCityManager"; }
};

class PlayerDriverController : public Component {
 public:
  void Awake() override;
  void OnDestroy() override;
  std::string_view TypeName() const override { return "PlayerDriverController"; }

 private:
  int enterToken_ = 0, exitToken_ = 0;
};

// The menu showcase: a copy of the selected driver stands here, watched by the player camera.
class CharGenerate : public Component {
 public:
  Ref<FreeLookCamera> playerCamera;
  std::vector<Ref<GameObject>> characters;  // one object per driver, named "char_{id}"
  GameObject* shown() const { return shown_.get(); }

  void Start() override;
  std::string_view TypeName() const override { return "CharGenerate"; }

 private:
  Ref<GameObject> shown_;
};

// Picks the first driver of the scene and seats it in the first playable car (the bot player's
// way in); returns that car, or null when there is no driver or no car.
CarController* ChooseFirstDriverAndGetIn();
