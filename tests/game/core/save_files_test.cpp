/*
 * Covers the save files from record to disk and back: the JSON text, its encryption, a save
 * followed by a continue, and the refusal of damaged files. Some tests let the game write its
 * files; others put hand-made contents in place and start with Begin(true), which returns false
 * when the save is refused. A refusal has to be complete, with neither record applied and both
 * files left byte for byte as they were. The cipher test at the end fixes the rule the loader
 * builds on: text that cannot be decrypted comes back unchanged.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/services/files.h"
#include "game/core/game_config.h"
#include "game/core/ore_item.h"
#include "game/core/save_records.h"
#include "game_fixture.h"

namespace {

using game::GameConfig;
using game::OreType;

// A file that cannot be read becomes a visible marker, so a comparison fails with a clear message
// instead of throwing.
std::string Slurp(const std::string& path) { return engine::ReadFile(path).value_or("<missing>"); }

void Put(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The stream is a temporary, so the file is flushed and closed when the statement ends and can
  // be read straight away. Binary mode keeps the bytes as given.
  std::ofstream(path, std::ios::binary) << text;
}

class SaveTest : public testsupport::GameFixture {};

TEST_F(SaveTest, RoleRecordListsItsMembersInOrderWithTheFileSpelling) {
  ASSERT_TRUE(Begin(false));
  // A fixed capacity keeps the expected CurrentBattery at 100.0 whatever the game's own table
  // says; Init() then applies it.
  Role().m_BatteryCapacities.fill(100);
  Role().Init();
  // Compared as text, so member order, the spelling "InventroyLevel" and the ".0" of whole floats
  // are all part of the format. Renaming a member would leave existing saves unreadable.
  EXPECT_EQ(game::ToJson(Role().MakeSaveRecord()),
            R"({"ShovelLevel":1,"InventroyLevel":1,"BatteryLevel":1,"JetPackLevel":1,"CurrentBattery":100.0,)"
            R"("CurrentHP":100.0,"Money":5,"DynamiteCount":0,"LampCount":0})");
  EXPECT_EQ(game::ToJson(game::OreSaveData{}), R"({"oreSave":[]})");
}

TEST_F(SaveTest, ASavedFileDecryptsWithOpenSslToTheExactJson) {
  // The check needs the command-line tool, and a non-zero status from the shell means it cannot be
  // run.
  if (std::system("openssl version >/dev/null 2>&1") != 0) GTEST_SKIP() << "openssl is not installed";
  ASSERT_TRUE(Begin(false));
  Role().SetMoney(1234);
  Role().SetBattery(42.5f);
  ASSERT_TRUE(game::GameManager::Inst().SaveGame());
  ASSERT_TRUE(game::GameManager::Inst().FinishSaves()->Ok);
  const std::string expected =
      R"({"ShovelLevel":1,"InventroyLevel":1,"BatteryLevel":1,"JetPackLevel":1,"CurrentBattery":42.5,)"
      R"("CurrentHP":100.0,"Money":1234,"DynamiteCount":0,"LampCount":0})";
  // The key is the UTF-8 bytes of the key text, in hex; the IV is the build's.
  std::string keyHex;
  // Unsigned, because a negative char would be widened and print more than two digits. Three bytes
  // hold the two digits and the terminator.
  for (unsigned char c : GameConfig::SaveKeyText()) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02X", c);
    keyHex += buf;
  }
  std::string ivHex;
  for (std::uint8_t b : GameConfig::SaveIv()) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02X", b);
    ivHex += buf;
  }
  const std::string out = (Dir.Path() / "decrypted.json").string();
  // Single DES sits in OpenSSL 3's legacy provider, so it is loaded by name beside the default
  // one. -A takes the Base64 as one line, and -K passes the raw key with no password derivation.
  const std::string command = "openssl enc -d -des-cbc -provider legacy -provider default -base64 -A -K " + keyHex +
                              " -iv " + ivHex + " -in '" + SaveFile("CharacterData.txt") + "' -out '" + out + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(Slurp(out), expected);
}

TEST_F(SaveTest, SaveThenContinueRestoresRoleAndOres) {
  ASSERT_TRUE(Begin(false, 7));
  game::RoleManager& r = Role();
  r.UpgradeShovel();
  r.UpgradeBattery();
  r.UpgradeJetpack();
  r.SetBattery(77.25f);
  r.SetHP(63.5f);
  r.SetMoney(321);
  r.SetDynamiteCount(4);
  r.SetLampCount(2);
  r.PickUpOre(*Ores().Spawn(OreType::Diamond, {1.5f, -80.25f, 2.0f}, glm::quat(0.5f, 0.5f, 0.5f, 0.5f)), false);
  Game->Step();
  // Recorded after the diamond went into the bag, so its picked-up flag is part of what must
  // return.
  const game::OreSaveData before = Ores().MakeSaveRecord();
  const std::string beforeJson = game::ToJson(before);
  // Nothing here waits for the writer, so the following continue has to find this save all the
  // same.
  ASSERT_TRUE(game::GameManager::Inst().SaveGame());

  // The number passed differs from the first start's 7, and the ores still have to match the
  // record exactly.
  ASSERT_TRUE(Begin(true, 99));
  game::RoleManager& again = Role();
  EXPECT_EQ(again.ShovelLevel(), 2);
  EXPECT_EQ(again.InventoryLevel(), 1);
  EXPECT_EQ(again.BatteryLevel(), 2);
  EXPECT_EQ(again.JetpackLevel(), 2);
  EXPECT_TRUE(again.HasJetpack());
  EXPECT_FLOAT_EQ(again.Battery(), 77.25f);
  EXPECT_FLOAT_EQ(again.HP(), 63.5f);
  EXPECT_EQ(again.Money(), 321);
  EXPECT_EQ(again.DynamiteCount(), 4);
  EXPECT_EQ(again.LampCount(), 2);
  EXPECT_EQ(again.BagCount(), 1);
  EXPECT_EQ(again.OreCounts().Count(OreType::Diamond), 1);
  // Same ores, same kinds, flags, positions and rotations, in the same order.
  EXPECT_EQ(game::ToJson(Ores().MakeSaveRecord()), beforeJson);
}

TEST_F(SaveTest, FloatsReadBackBitForBit) {
  game::OreSaveData data;
  // Values such as 0.1 and 1/3 have no short exact decimal form. The comparison below uses
  // equality rather than a tolerance, so the writer must print enough digits to restore the same
  // float.
  for (float v : {0.1f, 1e-7f, 123456.789f, -26.0f, 3.14159265f, 1.0f / 3.0f})
    data.oreSave.push_back({OreType::Gold, false, {v, -v, v * 7.0f}, glm::normalize(glm::quat(v, 1.0f, 2.0f, 3.0f))});
  std::optional<game::OreSaveData> back = game::OreSaveDataFromJson(game::ToJson(data));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->oreSave.size(), data.oreSave.size());
  for (std::size_t i = 0; i < data.oreSave.size(); ++i) {
    EXPECT_EQ(back->oreSave[i].Position, data.oreSave[i].Position);
    EXPECT_EQ(back->oreSave[i].Angle, data.oreSave[i].Angle);
  }
}

TEST_F(SaveTest, APlainJsonCharacterFileLoadsAndHasSaveLooksOnlyAtTheOreFile) {
  ASSERT_TRUE(Begin(false));
  // Decryption hands back text it cannot decrypt, so plain JSON reaches the parser like decrypted
  // text.
  Put(SaveFile("CharacterData.txt"),
      R"({"ShovelLevel":3,"InventroyLevel":2,"BatteryLevel":1,"JetPackLevel":1,"CurrentBattery":50,)"
      R"("CurrentHP":90,"Money":77,"DynamiteCount":1,"LampCount":0})");
  EXPECT_FALSE(GameConfig::HasSave());
  Put(SaveFile("OreData.txt"), GameConfig::EncryptDES(R"({"oreSave":[]})", GameConfig::SaveKeyText()));
  EXPECT_TRUE(GameConfig::HasSave());
  ASSERT_TRUE(Begin(true));
  EXPECT_EQ(Role().ShovelLevel(), 3);
  EXPECT_EQ(Role().Money(), 77);
  EXPECT_EQ(Role().BagCount(), 0);
  EXPECT_EQ(Ores().GetTransform().ChildCount(), 0);  // an empty list restores no ores
}

TEST_F(SaveTest, ALoadedBagMayHoldMoreThanItsCapacity) {
  ASSERT_TRUE(Begin(false));
  game::OreSaveData data;
  // The true is the picked-up flag, which sends all thirty into the bag instead of the ground.
  for (int i = 0; i < 30; ++i) data.oreSave.push_back({OreType::Iron, true, {0, -3, 0}, glm::quat(1, 0, 0, 0)});
  Put(SaveFile("OreData.txt"), GameConfig::EncryptDES(game::ToJson(data), GameConfig::SaveKeyText()));
  Put(SaveFile("CharacterData.txt"),
      GameConfig::EncryptDES(game::ToJson(game::RoleData{1, 1, 1, 1, 50, 100, 0, 0, 0}), GameConfig::SaveKeyText()));
  ASSERT_TRUE(Begin(true));
  EXPECT_EQ(Role().BagCount(), 30);
  // Confirms the premise: if the first capacity grew to 30 or more, the count above would prove
  // nothing.
  EXPECT_GT(Role().BagCount(), Role().BagCapacity());
  EXPECT_TRUE(Named("sound").empty());  // restoring the bag is silent
}

struct BrokenSave {
  const char* Name;
  std::string Character;  // file content as written
};

std::string Enc(const std::string& json) { return GameConfig::EncryptDES(json, GameConfig::SaveKeyText()); }

std::vector<BrokenSave> BrokenSaves() {
  const std::string good = Enc(R"({"ShovelLevel":1,"InventroyLevel":1,"BatteryLevel":1,"JetPackLevel":1,)"
                               R"("CurrentBattery":50,"CurrentHP":100,"Money":5,"DynamiteCount":0,"LampCount":0})");
  std::string garbage = good;
  // Character 4 carries part of byte 3, inside the first eight-byte block. CBC scrambles that
  // block and flips the same bits in the next one. Testing for 'A' first makes sure the character
  // really changes.
  garbage[4] = garbage[4] == 'A' ? 'B' : 'A';  // one cipher block damaged: decrypts to garbage or bad padding
  // The cases move inwards: cut or empty files, text that is not valid Base64, a damaged cipher
  // text, then intact cipher texts around JSON of the wrong shape. The last case is written
  // unencrypted and tries the parser's nesting depth.
  return {
      {"truncated", good.substr(0, good.size() / 2)},
      {"empty", ""},
      {"not base64", "###not base64###"},
      {"wrong padding", good.substr(0, good.size() - 1) + "=="},
      {"decrypts to garbage", garbage},
      {"wrong shape", Enc(R"([1,2,3])")},
      {"wrong types", Enc(R"({"ShovelLevel":"one","InventroyLevel":1,"BatteryLevel":1,"JetPackLevel":1,)"
                          R"("CurrentBattery":50,"CurrentHP":100,"Money":5,"DynamiteCount":0,"LampCount":0})")},
      {"missing member", Enc(R"({"ShovelLevel":1})")},
      {"nested a million deep", std::string(1000000, '[') + std::string(1000000, ']')},
  };
}

TEST_F(SaveTest, ABrokenSaveIsReportedStartsNothingAndStaysUntouched) {
  const std::string goodOres = Enc(
      R"({"oreSave":[{"OreType":5,"IsPickUp":true,"Position":{"x":0,"y":-3,"z":0},"Angle":{"x":0,"y":0,"z":0,"w":1}}]})");
  for (const BrokenSave& broken : BrokenSaves()) {
    SCOPED_TRACE(broken.Name);
    Put(SaveFile("CharacterData.txt"), broken.Character);
    // The ore file is good and rewritten for each case, so the character file alone can cause the
    // refusal.
    Put(SaveFile("OreData.txt"), goodOres);
    EXPECT_FALSE(Begin(true));
    EXPECT_FALSE(game::GameManager::LoadFailure().empty());
    EXPECT_EQ(Ores().GetTransform().ChildCount(), 0);  // no ore of the good file was created
    Game->RunFor(0.5);                                 // and the game keeps running
    EXPECT_EQ(Slurp(SaveFile("CharacterData.txt")), broken.Character);
    EXPECT_EQ(Slurp(SaveFile("OreData.txt")), goodOres);
  }
}

TEST_F(SaveTest, ABrokenOreFileIsRefusedToo) {
  // Shovel level 2 is the marker: seeing it after a refusal would mean the role was applied before
  // the ores had been checked.
  const std::string role = Enc(game::ToJson(game::RoleData{2, 1, 1, 1, 50, 100, 9, 0, 0}));
  // One fault per file: an unknown ore kind, a number where a boolean belongs, an object instead
  // of the list, and a position given as an array.
  const std::vector<std::string> ores = {
      Enc(R"({"oreSave":[{"OreType":8,"IsPickUp":false,"Position":{"x":0,"y":0,"z":0},"Angle":{"x":0,"y":0,"z":0,"w":1}}]})"),
      Enc(R"({"oreSave":[{"OreType":1,"IsPickUp":1,"Position":{"x":0,"y":0,"z":0},"Angle":{"x":0,"y":0,"z":0,"w":1}}]})"),
      Enc(R"({"oreSave":{}})"),
      Enc(R"({"oreSave":[{"OreType":1,"IsPickUp":false,"Position":[0,0,0],"Angle":{"x":0,"y":0,"z":0,"w":1}}]})"),
  };
  for (const std::string& file : ores) {
    Put(SaveFile("CharacterData.txt"), role);
    Put(SaveFile("OreData.txt"), file);
    EXPECT_FALSE(Begin(true));
    EXPECT_NE(Role().ShovelLevel(), 2);  // the good role record was not applied either
    EXPECT_EQ(Slurp(SaveFile("OreData.txt")), file);
  }
}

TEST(SaveCipher, FailuresReturnTheInputUnchanged) {
  const std::string key = GameConfig::SaveKeyText();
  // Five characters are too few for a DES key, so nothing is encrypted. A caller sees the failure
  // just by the text coming back as it was.
  EXPECT_EQ(GameConfig::EncryptDES("hello", "short"), "hello");
  // Decodes to the five bytes of "hello", which is not a multiple of the eight-byte block.
  EXPECT_EQ(GameConfig::DecryptDES("aGVsbG8=", key), "aGVsbG8=");  // Base64, but not a cipher text
  EXPECT_EQ(GameConfig::DecryptDES(GameConfig::EncryptDES("hello", key), key), "hello");
  // The encryptor takes the first eight characters of a longer key; the decryptor the whole key.
  const std::string cipher = GameConfig::EncryptDES("hello", key + "extra");
  EXPECT_EQ(GameConfig::DecryptDES(cipher, key), "hello");
  EXPECT_EQ(GameConfig::DecryptDES(cipher, key + "extra"), cipher);
}

}  // namespace
