#pragma once

#include <cstdint>
#include <string>

// The functions the host calls into the game: the JNI entry points of the
// host activity on a phone, plain calls on the desktop. Handles are the
// host's opaque objects (activity, saved state, intent data).
//
// nativeInitGPGS runs on the main thread. The life-cycle hooks go straight
// to the game-services kit, which takes them on any thread.
// nativeDidUnityAdsFinish and nativeSetCurrentScreen may come from any
// thread: the first hands the delegate's work to the main thread, the
// second goes straight to the (thread-safe) analytics kit.

void nativeInitGPGS(void* activity);
void nativeOnActivityCreated(void* activity, void* savedState);
void nativeOnActivityStarted(void* activity);
void nativeOnActivityResumed(void* activity);
void nativeOnActivityPaused(void* activity);
void nativeOnActivityStopped(void* activity);
void nativeOnActivityDestroyed(void* activity);
void nativeOnActivitySaveInstanceState(void* activity, void* state);
void nativeOnActivityResult(void* activity, int32_t requestCode, int32_t resultCode, void* data);
void nativeSetCurrentScreen(const std::string& screenName, const std::string& screenClass);
// The advertising service's game id, from the deployment configuration.
std::string nativeGetUnityAdsId();
// delegateAddress is the one the host was given by setUnityAdsDelegate.
void nativeDidUnityAdsFinish(int64_t delegateAddress, int32_t result);
