#pragma once

#include "Platform/HostActivity.h"

#include <jni.h>

#include <string>

namespace host {

// The host activity reached through JNI: the static methods of its class,
// looked up once when built. A method the class lacks (by name or by
// signature) is logged then and on every call, and the call answers false;
// an exception a method throws is described, cleared and logged. Either way
// the game goes on.
//
// Called on the game's main thread; any thread works, one the VM does not
// know is attached while it lives. Every local reference a call makes is
// deleted before it returns, since a native main thread never pops a frame.
// Holds the class as a global reference; destroy it while the VM lives.
class JniHostActivity final : public HostActivity {
public:
    // className as JNI names it: "org/kestomar/app/KestomarActivity".
    JniHostActivity(JNIEnv* env, const char* className);
    ~JniHostActivity() override;
    JniHostActivity(const JniHostActivity&) = delete;
    JniHostActivity& operator=(const JniHostActivity&) = delete;

    // Whether the class was found.
    bool isBound() const { return m_Class != nullptr; }
    const std::string& getClassName() const { return m_ClassName; }

    bool setUnityAdsDelegate(int64_t delegateAddress) override;
    bool isUnityAdsReady(int32_t type) override;
    void showUnityAds(int32_t type) override;
    bool isNetworkAvailable() override;
    void faSetCurrentScreen(const std::string& screenName, const std::string& screenClass) override;

private:
    struct Method {
        const char* name;
        const char* signature;
        jmethodID id = nullptr;
    };

    void bind(JNIEnv* env, Method& method);
    // The calling thread's environment when the method can be called, else
    // null after a log line.
    JNIEnv* prepareCall(const Method& method);
    // True when the call threw; the exception is then described, cleared and logged.
    bool clearException(JNIEnv* env, const Method& method);

    JavaVM* m_Vm = nullptr;
    std::string m_ClassName;
    jclass m_Class = nullptr;
    Method m_SetUnityAdsDelegate{"setUnityAdsDelegate", "(J)V"};
    Method m_IsUnityAdsReady{"isUnityAdsReady", "(I)Z"};
    Method m_ShowUnityAds{"showUnityAds", "(I)V"};
    Method m_IsNetworkAvailable{"isNetworkAvailable", "()Z"};
    Method m_FaSetCurrentScreen{"faSetCurrentScreen", "(Ljava/lang/String;Ljava/lang/String;)V"};
};

} // namespace host
