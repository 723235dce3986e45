#pragma once
// A camera that travels a path of key views (a position and a point to look at) over `duration`
// seconds, on a smooth curve through the positions. The level preview flies it over the track.
#include <vector>

#include "platform/camera/VirtualCamera.h"
#include "platform/core/Event.h"

struct DollyKey {
  glm::vec3 position{0};
  glm::vec3 lookAt{0, 0, 1};
};

class DollyCamera : public VirtualCamera {
 public:
  std::vector<DollyKey> keys;
  float duration = 8;
  bool loop = false;
  Event<> onFinished;  // raised once when a play that does not loop reaches the end

  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  float progress() const { return progress_; }  // 0..1 along the path
  // The view at `t` in 0..1.
  DollyKey Evaluate(float t) const;

  void Update() override;

 protected:
  CameraState Desired() override;

 private:
  bool playing_ = false;
  float progress_ = 0;
};
