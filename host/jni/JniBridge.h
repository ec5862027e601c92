#pragma once

#include <jni.h>

namespace host {

class JniHostActivity;

// The native library's hold on its Java VM, for the process: JNI_OnLoad
// keeps the VM and binds the host activity's class once (later lookups from
// native threads would only see the system class loader), and installs the
// host activity with Native. Lives until JNI_OnUnload; never torn down at
// process exit, when the VM may already be gone.
class JniBridge {
public:
    // JNI_OnLoad and JNI_OnUnload.
    static jint onLoad(JavaVM* vm);
    static void onUnload();

    static JavaVM* getVm();
    // Null before JNI_OnLoad or when the class was not found.
    static JniHostActivity* getHostActivity();

    // The calling thread's environment. A thread the VM does not know is
    // attached (as a daemon, "kestomar-native") and detached when it ends.
    // Null, with a log line, when that fails.
    static JNIEnv* getEnv(JavaVM* vm);

    // nativeInitGPGS, from any thread: keeps the activity as a global
    // reference, hands Native the handles (the VM, this thread's
    // environment, the activity) and starts the game services with it. A
    // call without an activity starts nothing: the first real one does.
    static void initGameServices(JNIEnv* env, jobject activity);
    // nativeOnActivityDestroyed, from any thread: the kit hears of it, then
    // the kept reference to that activity goes, and Native's handles with it.
    static void activityDestroyed(JNIEnv* env, jobject activity);
    // Reads res/config/services.csv unless a configuration is loaded; the
    // advertising id and the game services need it before the game starts.
    static void ensureServicesConfig();
};

} // namespace host
