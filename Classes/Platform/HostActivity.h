#pragma once

#include <cstdint>
#include <string>

// Opaque handles of the host's runtime, handed on to the kits untouched: on
// a phone the Java VM, the main thread's JNI environment and the activity.
struct HostHandles {
    void* virtualMachine = nullptr;
    void* environment = nullptr;
    void* activity = nullptr;
};

// The host activity's static methods, called by Native on the main thread.
// What they start is answered later through the entry points
// (nativeDidUnityAdsFinish, nativeSetCurrentScreen), on a thread of the host's.
// Installed with Native::setHostActivity; the host owns it.
class HostActivity {
public:
    virtual ~HostActivity() = default;

    // "setUnityAdsDelegate": the host keeps only the last address; 0 forgets
    // it. False when the host has no such method.
    virtual bool setUnityAdsDelegate(int64_t delegateAddress) = 0;
    // Whether an advertisement of that type can be shown now.
    virtual bool isUnityAdsReady(int32_t type) = 0;
    // Its end comes back through nativeDidUnityAdsFinish.
    virtual void showUnityAds(int32_t type) = 0;
    virtual bool isNetworkAvailable() = 0;
    // Relayed back through nativeSetCurrentScreen.
    virtual void faSetCurrentScreen(const std::string& screenName, const std::string& screenClass) = 0;
};
