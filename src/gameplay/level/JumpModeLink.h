#pragma once
// What the jump mode's gates and landing grounds ask of the jump mode. `JumpGameManager`
// (a GameManager) implements JumpGameLink and `LevelJumpManager` (a LevelManager) implements
// LevelJumpLink; the level objects find them through the running managers.
#include <glm/glm.hpp>

class GameObject;

class JumpGameLink {
 public:
  virtual ~JumpGameLink() = default;
  virtual bool IsStart() const = 0;
  virtual bool IsJumping() const = 0;
  virtual bool IsTriggered() const = 0;
  virtual void SetTriggered(bool triggered) = 0;
  // The closing camera at `position`, aimed at the car.
  virtual void SpawnCamera(const glm::vec3& position) = 0;
  virtual void PlayExplosion(bool play) = 0;

  // The running mode manager when it is the jump mode's, else null.
  static JumpGameLink* Current();
};

class LevelJumpLink {
 public:
  virtual ~LevelJumpLink() = default;
  virtual void OnTriggerStartEnter() = 0;
  virtual void OnTriggerEndEnter(GameObject* endTrigger) = 0;
  // The end gate passed, or null.
  virtual GameObject* TriggerEnd() const = 0;

  // The loaded level's manager when it is a jump level's, else null.
  static LevelJumpLink* Current();
};
