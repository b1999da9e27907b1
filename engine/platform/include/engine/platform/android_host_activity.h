#pragma once
// The host activity on Android, through JNI.
//
// Outgoing: the item-info and statistic-info entry points are methods of the game's activity
// (the Java class BurrakActivity of package org.burrak.game), called on the activity SDL hands
// out; the activity's local reference is released after every call, also when the call fails.
// A Java exception thrown by the host is cleared and reported as a failed call (false), so it
// never stays pending into the next JNI call.
//
// Incoming: BurrakActivity.nativeSendMessage(object, operation, text) and
// nativeSendMessageInt(object, operation, number) call into the game by name, through
// engine::HostMessages, from whatever thread the host is on.
//
// Everywhere but Android there is no such host and CreateAndroidHostActivity gives nothing.

#include <memory>

#include "engine/services/host_activity.h"

namespace engine {

std::unique_ptr<HostActivity> CreateAndroidHostActivity();

}  // namespace engine
