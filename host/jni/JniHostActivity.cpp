/*
 * Calls static methods of a Java class from native code and turns every Java failure into a log
 * line and a plain result. The constructor looks up the class and its method ids once. Each call
 * then goes through the same steps: prepareCall finds this thread's environment and refuses a
 * method that was not bound, the call is made, and clearException takes away whatever it threw. No
 * exception of a call is left pending for the next JNI call on the thread.
 */
#include "JniHostActivity.h"

#include "JniBridge.h"
#include "JniText.h"
#include "engine/base/Log.h"

namespace host {

namespace {

// "java.lang.IllegalStateException: reason", or a stand-in when even that fails.
std::string describeThrowable(JNIEnv* env, jthrowable thrown)
{
    // Call this with no exception pending, as it runs Java code itself. A failed step leaves its
    // own exception pending and skips the later ones.
    jclass throwable = env->FindClass("java/lang/Throwable");
    jmethodID toString =
        throwable != nullptr ? env->GetMethodID(throwable, "toString", "()Ljava/lang/String;") : nullptr;
    jstring text = toString != nullptr ? static_cast<jstring>(env->CallObjectMethod(thrown, toString)) : nullptr;
    std::string description = "an exception that cannot describe itself";
    // One check covers all three steps above: class lookup, method lookup and the toString call.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
    } else if (text != nullptr) {
        description = JniText::fromJava(env, text);
    }
    env->DeleteLocalRef(text);
    env->DeleteLocalRef(throwable);
    return description;
}

} // namespace

JniHostActivity::JniHostActivity(JNIEnv* env, const char* className) : m_ClassName(className)
{
    // An environment belongs to one thread, so the VM is kept instead and each call asks it for
    // the current thread's environment.
    env->GetJavaVM(&m_Vm);
    jclass found = env->FindClass(className);
    if (found == nullptr) {
        env->ExceptionClear();
        engine::log("JNI: the host activity class %s was not found", className);
        return;
    }
    // FindClass gives a local reference that ends with the current native call; the global one
    // keeps the class loaded, and with it the method ids valid.
    m_Class = static_cast<jclass>(env->NewGlobalRef(found));
    env->DeleteLocalRef(found);
    for (Method* method :
         {&m_SetUnityAdsDelegate, &m_IsUnityAdsReady, &m_ShowUnityAds, &m_IsNetworkAvailable, &m_FaSetCurrentScreen}) {
        bind(env, *method);
    }
}

JniHostActivity::~JniHostActivity()
{
    if (m_Class == nullptr) {
        return;
    }
    if (JNIEnv* env = JniBridge::getEnv(m_Vm)) {
        env->DeleteGlobalRef(m_Class);
    }
}

void JniHostActivity::bind(JNIEnv* env, Method& method)
{
    method.id = env->GetStaticMethodID(m_Class, method.name, method.signature);
    if (method.id == nullptr) {
        // NoSuchMethodError: the host lacks it, or has it with other types.
        env->ExceptionClear();
        engine::log("JNI: %s has no static method %s%s", m_ClassName.c_str(), method.name, method.signature);
    }
}

// Null means the call must not be made: the method is unbound or this thread has no environment.
// The reason is already logged.
JNIEnv* JniHostActivity::prepareCall(const Method& method)
{
    if (method.id == nullptr) {
        engine::log("JNI: %s.%s%s is missing, not called", m_ClassName.c_str(), method.name, method.signature);
        return nullptr;
    }
    JNIEnv* env = JniBridge::getEnv(m_Vm);
    if (env != nullptr && env->ExceptionCheck()) {
        // Left by someone else; no JNI call is allowed over it.
        engine::log("JNI: an exception was pending before %s.%s", m_ClassName.c_str(), method.name);
        clearException(env, method);
    }
    return env;
}

bool JniHostActivity::clearException(JNIEnv* env, const Method& method)
{
    if (!env->ExceptionCheck()) {
        return false;
    }
    // The order matters: the throwable is fetched and its trace printed while it is still pending,
    // then cleared, because describeThrowable may only call into Java with nothing pending.
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionDescribe(); // the stack trace, on the VM's error stream
    env->ExceptionClear();
    engine::log("JNI: %s.%s threw %s", m_ClassName.c_str(), method.name, describeThrowable(env, thrown).c_str());
    env->DeleteLocalRef(thrown);
    return true;
}

bool JniHostActivity::setUnityAdsDelegate(int64_t delegateAddress)
{
    JNIEnv* env = prepareCall(m_SetUnityAdsDelegate);
    if (env == nullptr) {
        return false;
    }
    // The arguments are variadic, so the casts must match the types in the Java signature exactly.
    env->CallStaticVoidMethod(m_Class, m_SetUnityAdsDelegate.id, static_cast<jlong>(delegateAddress));
    return !clearException(env, m_SetUnityAdsDelegate);
}

bool JniHostActivity::isUnityAdsReady(int32_t type)
{
    JNIEnv* env = prepareCall(m_IsUnityAdsReady);
    if (env == nullptr) {
        return false;
    }
    const jboolean ready = env->CallStaticBooleanMethod(m_Class, m_IsUnityAdsReady.id, static_cast<jint>(type));
    // The returned value means nothing after a throw, so the exception is checked first; a failed
    // call reads as not ready.
    return !clearException(env, m_IsUnityAdsReady) && ready == JNI_TRUE;
}

void JniHostActivity::showUnityAds(int32_t type)
{
    if (JNIEnv* env = prepareCall(m_ShowUnityAds)) {
        env->CallStaticVoidMethod(m_Class, m_ShowUnityAds.id, static_cast<jint>(type));
        clearException(env, m_ShowUnityAds);
    }
}

bool JniHostActivity::isNetworkAvailable()
{
    JNIEnv* env = prepareCall(m_IsNetworkAvailable);
    if (env == nullptr) {
        return false;
    }
    const jboolean available = env->CallStaticBooleanMethod(m_Class, m_IsNetworkAvailable.id);
    return !clearException(env, m_IsNetworkAvailable) && available == JNI_TRUE;
}

void JniHostActivity::faSetCurrentScreen(const std::string& screenName, const std::string& screenClass)
{
    JNIEnv* env = prepareCall(m_FaSetCurrentScreen);
    if (env == nullptr) {
        return;
    }
    jstring name = JniText::toJava(env, screenName);
    // If the first string failed, its exception is still pending, so the second is not attempted
    // and the call is skipped.
    jstring kind = name != nullptr ? JniText::toJava(env, screenClass) : nullptr;
    if (kind != nullptr) {
        env->CallStaticVoidMethod(m_Class, m_FaSetCurrentScreen.id, name, kind);
    }
    clearException(env, m_FaSetCurrentScreen); // the call's, or the strings' OutOfMemoryError
    // Deleted by hand: on an attached native thread, local references would otherwise pile up
    // until it detaches.
    env->DeleteLocalRef(kind);
    env->DeleteLocalRef(name);
}

} // namespace host
