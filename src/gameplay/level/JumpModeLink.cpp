/*
 * Reaches the jump interfaces by casting across from the running managers; failed casts give null.
 */
#include "gameplay/level/JumpModeLink.h"

#include "gameplay/GameplayManagerBase.h"

JumpGameLink* JumpGameLink::Current() { return dynamic_cast<JumpGameLink*>(GameManager::Instance()); }

LevelJumpLink* LevelJumpLink::Current() { return dynamic_cast<LevelJumpLink*>(LevelManager::Instance()); }
