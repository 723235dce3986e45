/*
 * Destroys the whole object it sits on, not just itself.
 */
#include "services/AdvertyGO.h"

#include "platform/core/GameObject.h"

void AdvertyGO::OnEnable() { GameObject::Destroy(gameObject()); }
