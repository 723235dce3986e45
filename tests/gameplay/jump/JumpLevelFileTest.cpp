// Jump level files: the shipped ones keep their conventions (one per catalogue jump level, a
// landing ground below the lip, the theme), and a file with a broken jump member is refused
// with the field named.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "data/CatalogLoader.h"
#include "gameplay/jump/JumpLevelFile.h"
#include "platform/core/Resources.h"

namespace {

TEST(JumpLevelFiles, EveryCatalogueJumpLevelShipsAGiantRampOverAJudgingGround) {
  Resources::SetContentDir({});
  Catalog catalog = CatalogLoader::Load().catalog;
  ASSERT_TRUE(catalog.jumpModeDatas);
  ASSERT_GE(catalog.jumpModeDatas->levelDatas.size(), 6u);
  EXPECT_EQ(JumpLevelLoader::ShippedLevels().size(), catalog.jumpModeDatas->levelDatas.size());
  for (const auto& entry : catalog.jumpModeDatas->levelDatas) {
    std::string scene = "JUMP_LV" + std::to_string(entry.levelID);
    JumpLevelFile level = JumpLevelLoader::Load(scene);
    EXPECT_EQ(level.theme, "desert") << scene;
    EXPECT_EQ(level.level.name, entry.name) << scene;
    // The start gate comes before the end gate along +Z, and the landing ground lies far below.
    EXPECT_LT(level.startGate.position.z, level.endGate.position.z) << scene;
    ASSERT_FALSE(level.grounds.empty());
    const JumpGround& ground = level.grounds.front();
    EXPECT_EQ(ground.kind, JumpGround::Kind::Terrain);
    EXPECT_GT(level.endGate.position.y - ground.position.y, 100) << scene << ": a giant ramp";
    EXPECT_GT(ground.position.z + ground.size.z / 2, level.endGate.position.z + 500) << scene << ": room to land";
    EXPECT_FALSE(level.level.boostPads.empty()) << scene;
  }
}

struct BrokenCase {
  const char* member;
  nlohmann::json value;  // null: the member is removed
  const char* field;
};

TEST(JumpLevelFiles, ABrokenJumpMemberIsRefusedWithItsField) {
  Resources::SetContentDir({});
  const std::string text = *Resources::ReadText("levels/jump/JUMP_LV0.json");
  const BrokenCase cases[] = {
      {"endGate", nullptr, "endGate"},
      {"startGate", nlohmann::json{{"position", {0, 0}}}, "startGate.position"},
      {"grounds", nlohmann::json::array(), "grounds"},
      {"grounds", nlohmann::json::array({{{"position", {0, -160, 600}}, {"kind", "lava"}}}), "grounds[0].kind"},
      {"grounds", nlohmann::json::array({{{"position", {0, -160, 600}}, {"size", {10, 0, 10}}}}), "grounds[0].size"},
      {"theme", 7, "theme"},
  };
  for (const BrokenCase& c : cases) {
    nlohmann::json root = nlohmann::json::parse(text);
    if (c.value.is_null())
      root.erase(c.member);
    else
      root[c.member] = c.value;
    try {
      JumpLevelLoader::Parse(root.dump(), "JUMP_LV0.json", "JUMP_LV0");
      ADD_FAILURE() << c.member << " was accepted";
    } catch (const LevelFileError& e) {
      EXPECT_NE(e.field().find(c.field), std::string::npos) << e.what();
    }
  }
}

}  // namespace
