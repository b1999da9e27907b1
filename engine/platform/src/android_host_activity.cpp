/*
 * Carries calls between the C++ engine and the Android activity through JNI, in both directions.
 * An outgoing call asks SDL for the JNI environment and the activity, looks the method up by name
 * and signature, and turns a Java exception into false or an empty string. Incoming calls arrive
 * in the two exported functions, which copy the Java strings and hand them to HostMessages,
 * answering false while there is none. On other platforms the factory returns null instead of a
 * bridge.
 */
#include "engine/platform/android_host_activity.h"

#ifdef __ANDROID__

#include <SDL_system.h>
#include <jni.h>

#include <string>

#include "engine/core/log.h"

namespace engine {
namespace {

// The host's entry points: void onItemInfo(int) and void onStatisticInfo(int, int).
constexpr const char* ItemInfoMethod = "onItemInfo";
constexpr const char* StatisticInfoMethod = "onStatisticInfo";
// void onOpenLink(String): the host opens a web page (the promoted app's) in the browser.
constexpr const char* OpenLinkMethod = "onOpenLink";
// android.app.Activity's own.
constexpr const char* OrientationMethod = "setRequestedOrientation";
constexpr jint OrientationLandscape = 0;  // ActivityInfo.SCREEN_ORIENTATION_LANDSCAPE
constexpr jint OrientationPortrait = 1;   // ActivityInfo.SCREEN_ORIENTATION_PORTRAIT

// A JNI local reference, deleted when the scope ends, however it ends.
class LocalRef {
public:
  // Takes over the reference: the caller must not delete it as well. A null object is allowed and
  // is skipped at the end of the scope.
  LocalRef(JNIEnv* env, jobject object) : m_Env(env), m_Object(object) {}
  ~LocalRef() {
    if (m_Object) m_Env->DeleteLocalRef(m_Object);
  }
  // A copy would delete the same local reference twice.
  LocalRef(const LocalRef&) = delete;
  LocalRef& operator=(const LocalRef&) = delete;
  jobject Get() const { return m_Object; }

private:
  JNIEnv* m_Env;
  jobject m_Object;
};

// True (and the exception cleared and logged) when the last call threw.
bool Threw(JNIEnv* env, const char* what) {
  // Must follow each call that can throw, because JNI allows very few calls while an exception is
  // pending.
  if (!env->ExceptionCheck()) return false;
  env->ExceptionDescribe();
  env->ExceptionClear();
  Log::Line("Host call ", what, " failed");
  return true;
}

// The arguments go through C varargs, so nothing checks them against the signature: each must
// already have the JNI type it names (jint for "I", a jstring for a String). That is why the
// callers cast.
template <class... Args>
bool CallActivity(const char* method, const char* signature, Args... args) {
  auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
  if (!env) return false;
  LocalRef activity(env, static_cast<jobject>(SDL_AndroidGetActivity()));
  if (!activity.Get()) return false;
  LocalRef type(env, env->GetObjectClass(activity.Get()));
  jmethodID id = env->GetMethodID(static_cast<jclass>(type.Get()), method, signature);
  // A method the activity lacks makes GetMethodID throw and return null. Clearing that here lets
  // the caller just see false.
  if (Threw(env, method) || !id) return false;
  env->CallVoidMethod(activity.Get(), id, args...);
  return !Threw(env, method);
}

// Copies the characters before giving them back to the JVM, so the result outlives the Java
// string. A null string reads as empty.
std::string ToString(JNIEnv* env, jstring text) {
  if (!text) return {};
  const char* chars = env->GetStringUTFChars(text, nullptr);
  if (!chars) return {};
  std::string out(chars);
  env->ReleaseStringUTFChars(text, chars);
  return out;
}

class AndroidHostActivity final : public HostActivity {
public:
  bool ItemInfo(int item) override { return CallActivity(ItemInfoMethod, "(I)V", static_cast<jint>(item)); }
  bool StatisticInfo(int first, int second) override {
    return CallActivity(StatisticInfoMethod, "(II)V", static_cast<jint>(first), static_cast<jint>(second));
  }
  void RequestOrientation(ScreenOrientation orientation) override {
    // Everything but LandscapeLeft asks for portrait. The interface returns nothing here, so a
    // failed call shows up only in the log.
    CallActivity(OrientationMethod, "(I)V",
                 orientation == ScreenOrientation::LandscapeLeft ? OrientationLandscape : OrientationPortrait);
  }
  bool OpenLink(const std::string& url) override {
    // Plain ASCII only: JNI takes modified UTF-8, and a web link needs nothing else.
    if (!IsWebLink(url)) return false;
    for (char c : url)
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    if (!env) return false;
    // The reference has to live until CallActivity returns, as the Java string is passed straight
    // on.
    LocalRef text(env, env->NewStringUTF(url.c_str()));
    if (Threw(env, OpenLinkMethod) || !text.Get()) return false;
    return CallActivity(OpenLinkMethod, "(Ljava/lang/String;)V", static_cast<jstring>(text.Get()));
  }
  std::string ApplicationIdentifier() const override {
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    if (!env) return {};
    LocalRef activity(env, static_cast<jobject>(SDL_AndroidGetActivity()));
    if (!activity.Get()) return {};
    LocalRef type(env, env->GetObjectClass(activity.Get()));
    jmethodID id = env->GetMethodID(static_cast<jclass>(type.Get()), "getPackageName", "()Ljava/lang/String;");
    if (Threw(env, "getPackageName") || !id) return {};
    LocalRef name(env, env->CallObjectMethod(activity.Get(), id));
    if (Threw(env, "getPackageName")) return {};
    return ToString(env, static_cast<jstring>(name.Get()));
  }
};

}  // namespace

std::unique_ptr<HostActivity> CreateAndroidHostActivity() { return std::make_unique<AndroidHostActivity>(); }

}  // namespace engine

// The JVM finds this function by its name, which spells out the Java package, class and method.
// Renaming any of them on one side breaks the link at run time, not at build time.
extern "C" JNIEXPORT jboolean JNICALL Java_org_burrak_game_BurrakActivity_nativeSendMessage(JNIEnv* env, jclass,
                                                                                            jstring object,
                                                                                            jstring operation,
                                                                                            jstring argument) {
  engine::HostMessages* messages = engine::HostMessages::TryGet();
  if (!messages) return JNI_FALSE;
  return messages->Send(engine::ToString(env, object), engine::ToString(env, operation),
                        engine::ToString(env, argument))
             ? JNI_TRUE
             : JNI_FALSE;
}

extern "C" JNIEXPORT jboolean JNICALL Java_org_burrak_game_BurrakActivity_nativeSendMessageInt(JNIEnv* env, jclass,
                                                                                               jstring object,
                                                                                               jstring operation,
                                                                                               jint argument) {
  engine::HostMessages* messages = engine::HostMessages::TryGet();
  if (!messages) return JNI_FALSE;
  return messages->Send(engine::ToString(env, object), engine::ToString(env, operation), static_cast<int>(argument))
             ? JNI_TRUE
             : JNI_FALSE;
}

#else

namespace engine {

std::unique_ptr<HostActivity> CreateAndroidHostActivity() { return nullptr; }

}  // namespace engine

#endif
