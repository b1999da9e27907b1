#pragma once
// SendToAndroid: the game's side of the host bridge. Each public field holds one host code;
// together they are the whole outgoing vocabulary. Main thread only.
//
//   SendToAndroid::Instance().SendToAndroidWithItemInfo(SendToAndroid::Instance().Buy2);
//
// Every call writes "Call Android : " and the code(s) to the log, then hands the code to the
// installed host activity: the Android bridge on a phone, the host simulator on the desktop,
// nothing with --host=none (then only the log line is written).

#include <cstdint>
#include <memory>
#include <string>

namespace game {

class SendToAndroid {
public:
  // Created on first use, lives to the end of the process.
  static SendToAndroid& Instance();

  const std::int32_t MenuScene = 0;
  const std::int32_t OptionScene = 1;
  const std::int32_t ShopScene = 2;
  const std::int32_t UpgradeScene = 3;
  const std::int32_t SelectLevelScene = 4;  // a panel opened in front of the game
  const std::int32_t GameScene = 5;
  const std::int32_t PauseScene = 6;
  const std::int32_t MissionFailScene = 7;
  const std::int32_t MissionCompleteScene = 8;
  const std::int32_t BattleModeBtn = 9;
  const std::int32_t MissionModeBtn = 10;
  const std::int32_t ParchuteView = 11;
  const std::int32_t PauseBtn = 12;
  const std::int32_t ResumeBtn = 13;
  const std::int32_t BackBtn = 14;
  const std::int32_t RestartBtn = 15;
  const std::int32_t Buy1 = 16;  // a rewarded advert is requested
  const std::int32_t Buy2 = 17;  // an interstitial passed the gate
  const std::int32_t Buy3 = 18;
  const std::int32_t Buy4 = 19;
  const std::int32_t Buy5 = 20;
  const std::int32_t Buy6 = 21;
  const std::int32_t Buy7 = 22;
  const std::int32_t ExitBtn = 23;
  const std::int32_t Buy8 = 24;
  const std::int32_t Buy9 = 25;
  const std::int32_t Char20 = 30;
  const std::int32_t Char21 = 31;
  const std::int32_t Char22 = 32;
  const std::int32_t Char23 = 33;
  const std::int32_t Char24 = 34;
  const std::int32_t Restorebtn = 51;

  // Logs "Call Android : <item>", then calls the host's item-info entry point. False when the
  // bridge failed (the host threw, or the activity was not there); true with no host installed.
  bool SendToAndroidWithItemInfo(int item);
  // Logs "Call Android : <kill><headshoots>" (no separator), then calls the host's
  // statistic-info entry point with both, in that order. Only the ads-frequency update uses it.
  bool SendToAndroidWithStatisticInfo(int kill, int headshoots);
  // Accepted and ignored.
  void SendToAndroidWithStringInfo(const std::string& urlstr);

  // The menu's straight host calls (back key, privacy dialog, more games): the item-info entry
  // point without the log line. False when the bridge failed.
  static bool CallHostItemInfo(int item);

private:
  SendToAndroid() = default;
  static std::unique_ptr<SendToAndroid> s_Instance;
};

}  // namespace game
