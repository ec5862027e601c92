#pragma once

#include <jni.h>

#include <cstdint>
#include <string>
#include <vector>

// The Java side of the JNI tests: one VM for the process, created on the
// test's main thread (which stands for the game's main thread) with the Java
// host on its class path and the bridge loaded, so JNI_OnLoad has run. The
// controls call the Java host's static methods; a Java exception fails the
// running test with its text.
class JavaHost {
public:
    // Creates the VM and loads the bridge; false (and a test failure) if either fails.
    static bool start();
    static void stop();

    static JavaVM* vm();
    // The main thread's environment.
    static JNIEnv* env();

    // Back to the answers' defaults, with no calls recorded.
    static void reset();
    static void setAdsReady(bool ready);
    static void setNetworkAvailable(bool available);
    static void setRelayScreens(bool relay);
    static void setRecording(bool recording);

    // The calls the game made since the last take, as "isUnityAdsReady 1 @main".
    static std::vector<std::string> takeCalls();
    static int64_t delegate();
    // The last screen report as Java holds it.
    static std::u16string lastScreenName();
    static std::u16string lastScreenClass();
    // A new local reference to the activity object.
    static jobject activity();

    // The activity's start on this thread: nativeInitGPGS.
    static void create();
    static void createWithoutActivity();
    // nativeInitGPGS from that many threads of the host's at once, a new activity each round.
    static void createFromThreads(int threads, int rounds);
    // nativeOnActivityDestroyed from a thread of the host's.
    static void destroy();
    static std::u16string unityAdsId();
    // From a thread of the host's, joined before these return. Null texts are sent as Java nulls.
    static void finishAd(int64_t delegateAddress, int32_t result);
    static void reportScreen(const char16_t* screenName, const char16_t* screenClass);
    static void lifecycle(const char* step, int32_t requestCode = 0, int32_t resultCode = 0);
    static int threadsNamed(const char* name);

    // The JNI references the VM holds for the calling thread (local) and for everyone (global).
    static int countLocalReferences();
    static int countGlobalReferences();

    static std::u16string toUtf16(JNIEnv* env, jstring text);
    // Fails the running test with the pending exception's text, which it clears.
    static bool checkException(JNIEnv* env, const char* what);
};
