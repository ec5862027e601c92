// The host activity's native methods, exported under their JNI names (made
// from the configured class), and the library's load and unload hooks.
// References that come in live for their call only: the lifecycle hooks
// hand them to the kit within the call, texts are copied out, and the one
// object kept beyond, nativeInitGPGS's activity, becomes a global reference
// until that activity is destroyed.
#include "JniBridge.h"
#include "JniNames.h"
#include "JniText.h"
#include "Platform/EntryPoints.h"

#include <jni.h>

using host::JniBridge;
using host::JniText;

// The VM finds these by their JNI names, which no naming rule of ours can change.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*)
{
    return JniBridge::onLoad(vm);
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*)
{
    JniBridge::onUnload();
}

JNIEXPORT void JNICALL KESTOMAR_JNI_ENTRY(nativeInitGPGS)(JNIEnv* env, jclass, jobject activity)
{
    JniBridge::initGameServices(env, activity);
}

JNIEXPORT void JNICALL KESTOMAR_JNI_ENTRY(nativeOnActivityCreated)(JNIEnv*, jclass, jobject activity,
                                                                   jobject savedState)
{
    nativeOnActivityCreated(activity, savedState);
}

JNIEXPORT void JNICALL KESTOMAR_JNI_ENTRY(nativeOnActivityStarted)(JNIEnv*, jclass, jobject activity)
{
    nativeOnActivityStarted(activity);
}

JNIEXPORT void JNICALL KESTOMAR_JNI_ENTRY(nativeOnActivityResumed)(JNIEnv*, jclass, jobject activity)
{
    nativeOnActivityResumed(activity);
}

JNIEXPORT void JNICALL KESTOMAR_JNI_ENTRY(nativeOnActivityPaused)(JNIEnv*, jclass, jobject activity)
{
    nativeOnActivityPaused(activity);
}

JNIEXPORT void JNICALL KESTOMAR_JNI_ENTRY(nativeOnActivityStopped)(JNIEnv*, jclass, jobject activity)
{
    nativeOnActivityStopped(activity);
}

JNIEXPORT void JNICALL KESTOMAR_JNI_ENTRY(nativeOnActivityDestroyed)(JNIEnv* env, jclass, jobject activity)
{
    JniBridge::activityDestroyed(env, activity);
}

JNIEXPORT void JNICALL KESTOMAR_JNI_ENTRY(nativeOnActivitySaveInstanceState)(JNIEnv*, jclass, jobject activity,
                                                                             jobject state)
{
    nativeOnActivitySaveInstanceState(activity, state);
}

JNIEXPORT void JNICALL KESTOMAR_JNI_ENTRY(nativeOnActivityResult)(JNIEnv*, jclass, jobject activity, jint requestCode,
                                                                  jint resultCode, jobject data)
{
    nativeOnActivityResult(activity, requestCode, resultCode, data);
}

JNIEXPORT void JNICALL KESTOMAR_JNI_ENTRY(nativeSetCurrentScreen)(JNIEnv* env, jclass, jstring screenName,
                                                                  jstring screenClass)
{
    nativeSetCurrentScreen(JniText::fromJava(env, screenName), JniText::fromJava(env, screenClass));
}

JNIEXPORT jstring JNICALL KESTOMAR_JNI_ENTRY(nativeGetUnityAdsId)(JNIEnv* env, jclass)
{
    JniBridge::ensureServicesConfig();
    return JniText::toJava(env, nativeGetUnityAdsId());
}

JNIEXPORT void JNICALL KESTOMAR_JNI_ENTRY(nativeDidUnityAdsFinish)(JNIEnv*, jclass, jlong delegateAddress, jint result)
{
    nativeDidUnityAdsFinish(delegateAddress, result);
}

} // extern "C"
// NOLINTEND(readability-identifier-naming)
