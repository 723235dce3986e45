#pragma once
// The save file's graph for GameData (ToNrbf and FromNrbf, declared with GameData), laid out
// as Mono's BinaryFormatter writes the game's records: each record's own fields in declaration
// order, then the public fields inherited from its bases (nearest base first), then each
// base's private fields as "<Base>+name".
//
// Reading matches members by name in either naming, ignores members it does not know and keeps
// the constructor default of a member that is missing or null. A member of another type, or a
// record of another type where one of ours belongs, makes the graph unreadable.
#include <string>

#include "data/GameData.h"
#include "platform/serial/Nrbf.h"

namespace GameDataNrbf {
// The library every game record is declared in.
inline const std::string kGameAssembly = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
}  // namespace GameDataNrbf
