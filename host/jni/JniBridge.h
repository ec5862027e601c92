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

    // nativeInitGPGS on the main thread: keeps the activity as a global
    // reference and hands Native the handles (the VM, this thread's
    // environment, the activity). Returns the global reference.
    static jobject adoptActivity(JNIEnv* env, jobject activity);
};

} // namespace host
