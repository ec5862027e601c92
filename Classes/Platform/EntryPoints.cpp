/*
 * Receives the host's calls and routes them on. Activity lifecycle calls go to the game services
 * kit, the screen report to Analytics, and the advertisement result is posted to the main thread.
 * The activity, state and data pointers are passed through without being looked into.
 */
#include "Platform/EntryPoints.h"

#include "Platform/Analytics.h"
#include "Platform/GPGSAndroidAdapter.h"
#include "Platform/MainThread.h"
#include "Platform/Native.h"
#include "engine/base/Log.h"

namespace {

// Without a kit the hook is not called and the lifecycle event is lost, not kept for later. The
// hook runs before this returns, which is why the callers' lambdas can capture their arguments by
// reference.
template <typename Hook> void forwardToKit(Hook hook)
{
    if (GameServicesKit* kit = GPGSAndroidAdapter::getKit()) {
        hook(*kit);
    }
}

} // namespace

void nativeInitGPGS(void* activity)
{
    engine::log("nativeInitGPGS");
    // The virtual machine comes from the stored host handles, not from this call, so they have to
    // be set beforehand.
    GPGSAndroidAdapter::GetInstance()->InitGooglePlayGameServices(Native::getHostHandles().virtualMachine, activity);
}

void nativeOnActivityCreated(void* activity, void* savedState)
{
    forwardToKit([&](GameServicesKit& kit) { kit.onActivityCreated(activity, savedState); });
}

void nativeOnActivityStarted(void* activity)
{
    forwardToKit([&](GameServicesKit& kit) { kit.onActivityStarted(activity); });
}

void nativeOnActivityResumed(void* activity)
{
    forwardToKit([&](GameServicesKit& kit) { kit.onActivityResumed(activity); });
}

void nativeOnActivityPaused(void* activity)
{
    forwardToKit([&](GameServicesKit& kit) { kit.onActivityPaused(activity); });
}

void nativeOnActivityStopped(void* activity)
{
    forwardToKit([&](GameServicesKit& kit) { kit.onActivityStopped(activity); });
}

void nativeOnActivityDestroyed(void* activity)
{
    forwardToKit([&](GameServicesKit& kit) { kit.onActivityDestroyed(activity); });
}

void nativeOnActivitySaveInstanceState(void* activity, void* state)
{
    forwardToKit([&](GameServicesKit& kit) { kit.onActivitySaveInstanceState(activity, state); });
}

void nativeOnActivityResult(void* activity, int32_t requestCode, int32_t resultCode, void* data)
{
    forwardToKit([&](GameServicesKit& kit) { kit.onActivityResult(activity, requestCode, resultCode, data); });
}

void nativeSetCurrentScreen(const std::string& screenName, const std::string& screenClass)
{
    engine::log("nativeSetCurrentScreen");
    // Runs on the calling thread without a hop to the main one; the kit pointer is atomic for this
    // reason.
    Analytics::setCurrentScreen(screenName, screenClass);
}

std::string nativeGetUnityAdsId()
{
    engine::log("nativeGetUnityAdsId");
    // NOTE: reads the configuration, so the host asks on the main thread
    // (on a phone, while the activity starts, before the game loop runs).
    return Native::getUnityAdsGameId();
}

void nativeDidUnityAdsFinish(int64_t delegateAddress, int32_t result)
{
    engine::log("nativeDidUnityAdsFinish");
    // Captured by value because the task may run after this function has returned. The delegate
    // address stays a plain number here and is handed over only inside the posted task.
    MainThread::post([delegateAddress, result] { Native::deliverUnityAdsFinish(delegateAddress, result); });
}
