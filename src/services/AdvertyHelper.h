#pragma once
// Hooks for in-game (3D surface) ads. In-game ads are switched off: the start-up step only waits
// for the saved data, no ad service is contacted, and the camera updates have no effect. The
// keys are settings of the services.
#include <string>

#include "Base/GameStateManager.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

class Camera;

class AdvertyHelper : public Component {
 public:
  static inline const std::string TAG = "[ADVERTY] ";
  static inline std::string apiKey = "YOUR_KEY";  // placeholder until the settings give a key
  static inline Camera* gameCamera = nullptr;
  static inline bool IsInit = false;

  std::string androidKey;
  std::string iphoneKey;

  static AdvertyHelper* instance() { return instance_; }
  // Ends at once without an instance or once initialised; otherwise waits for the saved data.
  static Routine DOInit();
  static void UpdateCamera(Camera* camera);

  void Awake() override;
  void OnDestroy() override;
  std::string_view TypeName() const override { return "AdvertyHelper"; }

 private:
  void OnGameStateChanged(GameState current, GameState last, const std::any& data);

  GameStateManager::Listeners::Token token_ = 0;
  static inline AdvertyHelper* instance_ = nullptr;
};
