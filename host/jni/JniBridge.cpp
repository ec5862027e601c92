#include "JniBridge.h"

#include "JniHostActivity.h"
#include "JniNames.h"
#include "Platform/EntryPoints.h"
#include "Platform/Native.h"
#include "engine/base/Log.h"

#include <atomic>
#include <mutex>

namespace host {

namespace {

struct BridgeState {
    std::atomic<JavaVM*> vm{nullptr};
    JniHostActivity* host = nullptr;
    // Guards the kept activity across its whole use: one thread must not
    // delete the reference another is about to hand the kit. Recursive, in
    // case the kit's start calls back into the bridge on the same thread.
    std::recursive_mutex activityMutex;
    jobject activity = nullptr;
    std::mutex configMutex;
};

BridgeState& state()
{
    static BridgeState* s = new BridgeState; // never destroyed: see the class comment
    return *s;
}

// Detaches, at its thread's end, a thread that getEnv attached.
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread()
    {
        if (vm != nullptr) {
            vm->DetachCurrentThread();
        }
    }
};
thread_local AttachedThread t_Attached;

} // namespace

jint JniBridge::onLoad(JavaVM* vm)
{
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) {
        engine::log("JNI: JNI_OnLoad without a JNI 1.6 environment");
        return JNI_ERR;
    }
    BridgeState& s = state();
    s.vm.store(vm);
    s.host = new JniHostActivity(env, KESTOMAR_JNI_CLASS);
    if (s.host->isBound()) {
        // The activity and the main thread's environment come with nativeInitGPGS.
        Native::setHostActivity(s.host, HostHandles{vm, nullptr, nullptr});
    }
    return JNI_VERSION_1_6;
}

void JniBridge::onUnload()
{
    BridgeState& s = state();
    if (Native::getHostActivity() == s.host) {
        Native::setHostActivity(nullptr);
    }
    JNIEnv* env = getEnv(s.vm.load());
    {
        std::lock_guard lock(s.activityMutex);
        if (env != nullptr && s.activity != nullptr) {
            env->DeleteGlobalRef(s.activity);
        }
        s.activity = nullptr;
    }
    delete s.host;
    s.host = nullptr;
    s.vm.store(nullptr);
}

JavaVM* JniBridge::getVm()
{
    return state().vm.load();
}

JniHostActivity* JniBridge::getHostActivity()
{
    BridgeState& s = state();
    return s.host != nullptr && s.host->isBound() ? s.host : nullptr;
}

JNIEnv* JniBridge::getEnv(JavaVM* vm)
{
    if (vm == nullptr) {
        return nullptr;
    }
    JNIEnv* env = nullptr;
    const jint status = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (status == JNI_OK) {
        return env;
    }
    if (status != JNI_EDETACHED) {
        engine::log("JNI: no environment for this thread (GetEnv %d)", static_cast<int>(status));
        return nullptr;
    }
    char name[] = "kestomar-native";
    JavaVMAttachArgs args{JNI_VERSION_1_6, name, nullptr};
    // A daemon: the VM's shutdown does not wait for a thread it did not start.
    if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        engine::log("JNI: this thread could not be attached to the VM");
        return nullptr;
    }
    t_Attached.vm = vm;
    return env;
}

void JniBridge::initGameServices(JNIEnv* env, jobject activity)
{
    ensureServicesConfig();
    BridgeState& s = state();
    std::lock_guard lock(s.activityMutex);
    if (activity == nullptr && s.activity == nullptr) {
        // Services made now would keep a null activity for good.
        engine::log("JNI: nativeInitGPGS without an activity: the game services wait for one");
        return;
    }
    if (activity != nullptr && (s.activity == nullptr || !env->IsSameObject(s.activity, activity))) {
        // A new activity (the old one was destroyed and made again): the kit
        // takes its own reference when it starts, so the old one may go.
        jobject previous = s.activity;
        s.activity = env->NewGlobalRef(activity);
        if (previous != nullptr) {
            env->DeleteGlobalRef(previous);
        }
    }
    Native::setHostHandles(HostHandles{s.vm.load(), env, s.activity});
    nativeInitGPGS(s.activity);
}

void JniBridge::activityDestroyed(JNIEnv* env, jobject activity)
{
    nativeOnActivityDestroyed(activity);
    BridgeState& s = state();
    std::lock_guard lock(s.activityMutex);
    if (s.activity == nullptr || activity == nullptr || !env->IsSameObject(s.activity, activity)) {
        return;
    }
    env->DeleteGlobalRef(s.activity);
    s.activity = nullptr;
    HostHandles handles = Native::getHostHandles();
    handles.activity = nullptr;
    Native::setHostHandles(handles);
}

void JniBridge::ensureServicesConfig()
{
    BridgeState& s = state();
    std::lock_guard lock(s.configMutex);
    if (!Native::getServicesConfig().isLoaded()) {
        Native::loadServicesConfig();
    }
}

} // namespace host
