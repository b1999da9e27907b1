/*
 * Forwards game events to the Android host through one lazily created instance. Item and statistic
 * calls are logged, then passed to the current HostActivity, whose answer is returned. With no
 * current activity both return true, which a caller cannot tell from a host that answered true.
 */
#include "game/host/send_to_android.h"

#include "engine/core/log.h"
#include "engine/services/host_activity.h"

namespace game {

std::unique_ptr<SendToAndroid> SendToAndroid::s_Instance;

SendToAndroid& SendToAndroid::Instance() {
  if (!s_Instance) s_Instance.reset(new SendToAndroid());
  return *s_Instance;
}

bool SendToAndroid::SendToAndroidWithItemInfo(int item) {
  engine::Log::Line("Call Android : ", item);
  return CallHostItemInfo(item);
}

bool SendToAndroid::SendToAndroidWithStatisticInfo(int kill, int headshoots) {
  engine::Log::Line("Call Android : ", kill, headshoots);
  engine::HostActivity* host = engine::HostActivity::Current();
  return host ? host->StatisticInfo(kill, headshoots) : true;
}

void SendToAndroid::SendToAndroidWithStringInfo(const std::string& /*urlstr*/) {}

bool SendToAndroid::CallHostItemInfo(int item) {
  engine::HostActivity* host = engine::HostActivity::Current();
  return host ? host->ItemInfo(item) : true;
}

}  // namespace game
