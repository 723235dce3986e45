/*
 * Wraps transform reads and writes in small helpers. The single-axis setters read the whole
 * vector, replace one component and write it back, so the other two axes keep their values. The
 * tweened scale runs on after its call returns and therefore tests its owner at each access, while
 * the other helpers finish at once.
 */
#include "Base/TransformExtend.h"

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/core/Tween.h"

namespace {

// The vector is a copy, so the caller's value is untouched. The axis must be 0, 1 or 2 for x, y or
// z.
glm::vec3 With(glm::vec3 v, int axis, float value) {
  v[axis] = value;
  return v;
}

}  // namespace

void TransformExtend::SetPositionX(Transform& t, float x) { t.SetPosition(With(t.position(), 0, x)); }
void TransformExtend::SetPositionY(Transform& t, float y) { t.SetPosition(With(t.position(), 1, y)); }
void TransformExtend::SetPositionZ(Transform& t, float z) { t.SetPosition(With(t.position(), 2, z)); }
void TransformExtend::SetLocalPositionX(Transform& t, float x) { t.SetLocalPosition(With(t.localPosition(), 0, x)); }
void TransformExtend::SetLocalPositionY(Transform& t, float y) { t.SetLocalPosition(With(t.localPosition(), 1, y)); }
void TransformExtend::SetLocalPositionZ(Transform& t, float z) { t.SetLocalPosition(With(t.localPosition(), 2, z)); }
void TransformExtend::SetPosition(Transform& t, glm::vec3 position) { t.SetPosition(position); }
float TransformExtend::GetPositionX(const Transform& t) { return t.position().x; }
float TransformExtend::GetPositionY(const Transform& t) { return t.position().y; }
float TransformExtend::GetPositionZ(const Transform& t) { return t.position().z; }

void TransformExtend::SetScale(Transform& t, float scale) { t.SetLocalScale(glm::vec3(scale)); }
void TransformExtend::SetScale(Transform& t, float x, float y, float z) { t.SetLocalScale({x, y, z}); }

void TransformExtend::DOScale(Transform& t, float scale, float duration, std::function<void()> onDone) {
  DOScale(t, glm::vec3(scale), duration, std::move(onDone));
}

void TransformExtend::DOScale(Transform& t, glm::vec3 scale, float duration, std::function<void()> onDone) {
  // The callbacks use the raw transform pointer only while this reference to its object holds.
  // `onDone` gets no such test, so whatever it captures must stay valid until the tween ends.
  Ref<GameObject> owner(t.gameObject());
  Transform* target = &t;
  // The target is the transform, as for the label pop in TextExtension, so a DONumber on the same
  // label also finishes a scale tween started here.
  Tweens::To([owner, target] { return owner ? target->localScale() : glm::vec3(1); },
             [owner, target](const glm::vec3& s) {
               if (owner) target->SetLocalScale(s);
             },
             scale, duration)
      .SetTarget(target)
      .SetLink(owner.get())
      .OnComplete(std::move(onDone));
}

void TransformExtend::SetRotation(Transform& t, glm::vec3 eulerDegrees) { t.SetLocalEulerAngles(eulerDegrees); }

float TransformExtend::GetAngle2D(const Transform& t) { return t.localEulerAngles().z; }

void TransformExtend::SetAngle2D(Transform& t, float degrees) {
  // Only z is replaced; the x and y angles are written back as read.
  glm::vec3 e = t.localEulerAngles();
  t.SetLocalEulerAngles({e.x, e.y, degrees});
}

void TransformExtend::SetLayer(GameObject* object, int layer) {
  if (!object) return;
  object->SetLayer(layer);
  // Goes depth first, the parent before its children, and overwrites layers the descendants had of
  // their own.
  for (Transform* child : object->transform().children()) SetLayer(child->gameObject(), layer);
}

// The list is returned by value, so changing it does not alter the hierarchy.
std::vector<Transform*> TransformExtend::GetChilds(const Transform& t) { return t.children(); }
