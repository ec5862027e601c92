/*
 * Drives a Java VM embedded in the test process. start() creates the VM, keeps the main thread's
 * environment and a global reference to the host class in the globals below, and has the Java side
 * load the bridge. The controls then look up a static method or field of that class by name and
 * signature and use it through small helpers. Java exceptions end in checkException(), which
 * clears them and fails the test. The controls share g_Env, so they must run on the thread that
 * called start(), before stop().
 */
#include "JavaHost.h"

#include <gtest/gtest.h>
#include <jvmti.h>

#include <cstdarg>

namespace {

JavaVM* g_Vm = nullptr;
// A JNIEnv is valid only on its own thread, so this one serves just the thread that created the
// VM.
JNIEnv* g_Env = nullptr;
jclass g_Host = nullptr;

// A missing method gives null with NoSuchMethodError pending. The error is reported and cleared
// here, so callers need only test for null.
jmethodID staticMethod(const char* name, const char* signature)
{
    jmethodID method = g_Env->GetStaticMethodID(g_Host, name, signature);
    JavaHost::checkException(g_Env, name);
    return method;
}

// The compiler cannot check the variadic arguments against the signature. Each must have exactly
// the JNI type the signature names, which is why callers cast: "(JI)V" reads a jlong and then a
// jint.
void callVoid(const char* name, const char* signature, ...)
{
    va_list args;
    va_start(args, signature);
    if (jmethodID method = staticMethod(name, signature)) {
        g_Env->CallStaticVoidMethodV(g_Host, method, args);
        JavaHost::checkException(g_Env, name);
    }
    va_end(args);
}

// Gives the caller a new local reference to release or pass on, or null if the method is missing
// or Java returned null.
jobject callObject(const char* name, const char* signature, ...)
{
    va_list args;
    va_start(args, signature);
    jobject result = nullptr;
    if (jmethodID method = staticMethod(name, signature)) {
        result = g_Env->CallStaticObjectMethodV(g_Host, method, args);
        JavaHost::checkException(g_Env, name);
    }
    va_end(args);
    return result;
}

// A failed lookup leaves no usable field ID, so the write is skipped and the test fails with the
// exception's text.
void setBoolean(const char* name, bool value)
{
    jfieldID field = g_Env->GetStaticFieldID(g_Host, name, "Z");
    if (!JavaHost::checkException(g_Env, name)) {
        g_Env->SetStaticBooleanField(g_Host, field, value ? JNI_TRUE : JNI_FALSE);
    }
}

// Takes over the local reference: the text is copied out first, then the reference is deleted.
std::u16string takeString(jobject text)
{
    std::u16string units = JavaHost::toUtf16(g_Env, static_cast<jstring>(text));
    g_Env->DeleteLocalRef(text);
    return units;
}

jstring newString(const char16_t* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    // NewString wants a count of UTF-16 units, not characters, and that is what char_traits
    // counts: an emoji beyond the BMP adds 2.
    return g_Env->NewString(reinterpret_cast<const jchar*>(text),
                            static_cast<jsize>(std::char_traits<char16_t>::length(text)));
}

// JVMTI reports each JNI reference as a heap root; the walk stops at the roots.
struct RootCount {
    // An input to the walk, not a result: countRoot compares each local reference's thread with
    // it.
    jlong thread = 0;
    int locals = 0;
    int globals = 0;
};

// Runs inside the heap walk, where JNI calls are not allowed, so it only tallies. Locals count for
// the one thread, globals for the whole VM.
jint JNICALL countRoot(jvmtiHeapReferenceKind kind, const jvmtiHeapReferenceInfo* info, jlong, jlong, jlong, jlong*,
                       jlong*, jint, void* data)
{
    auto* count = static_cast<RootCount*>(data);
    if (kind == JVMTI_HEAP_REFERENCE_JNI_LOCAL && info->jni_local.thread_id == count->thread) {
        ++count->locals;
    } else if (kind == JVMTI_HEAP_REFERENCE_JNI_GLOBAL) {
        ++count->globals;
    }
    return 0;
}

// Opens a JVMTI environment for this one count and disposes of it afterwards. If something fails,
// the test fails and the counts reached so far come back.
RootCount countRoots()
{
    RootCount count;
    jvmtiEnv* jvmti = nullptr;
    if (g_Vm->GetEnv(reinterpret_cast<void**>(&jvmti), JVMTI_VERSION_1_2) != JNI_OK) {
        ADD_FAILURE() << "no JVMTI environment";
        return count;
    }
    jvmtiCapabilities capabilities{};
    // FollowReferences needs this capability, so it is added before the walk.
    capabilities.can_tag_objects = 1;
    jvmti->AddCapabilities(&capabilities);
    // The thread id JVMTI reports is Thread.getId(), taken before the walk so
    // that its own references are gone by then.
    jclass threadClass = g_Env->FindClass("java/lang/Thread");
    jmethodID currentThread = g_Env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;");
    jmethodID getId = g_Env->GetMethodID(threadClass, "getId", "()J");
    jobject current = g_Env->CallStaticObjectMethod(threadClass, currentThread);
    if (!JavaHost::checkException(g_Env, "Thread.currentThread")) {
        count.thread = g_Env->CallLongMethod(current, getId);
        JavaHost::checkException(g_Env, "Thread.getId");
    }
    g_Env->DeleteLocalRef(current);
    g_Env->DeleteLocalRef(threadClass);
    jvmtiHeapCallbacks callbacks{};
    callbacks.heap_reference_callback = countRoot;
    // A null initial object starts the walk at the heap roots; the zero filter and null class
    // leave nothing out. The address of count reaches countRoot as its data.
    if (jvmti->FollowReferences(0, nullptr, nullptr, &callbacks, &count) != JVMTI_ERROR_NONE) {
        ADD_FAILURE() << "JVMTI FollowReferences failed";
    }
    jvmti->DisposeEnvironment();
    return count;
}

} // namespace

bool JavaHost::start()
{
    if (g_Vm != nullptr) {
        return true;
    }
    // The first option points into this string, so it must live until JNI_CreateJavaVM returns.
    std::string classPath = std::string("-Djava.class.path=") + KESTOMAR_JAVA_CLASSES;
    // -Xcheck:jni: the VM checks every JNI call the bridge makes and warns of
    // local references piling up. -Xrs: the VM leaves SIGINT, SIGTERM and
    // SIGQUIT to the test runner. The rest keep a small VM that starts fast.
    JavaVMOption options[] = {
        {classPath.data(), nullptr},
        {const_cast<char*>("-Xcheck:jni"), nullptr},
        {const_cast<char*>("-Xrs"), nullptr},
        {const_cast<char*>("-Xmx256m"), nullptr},
        {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
        {const_cast<char*>("-XX:TieredStopAtLevel=1"), nullptr},
    };
    // JNI_FALSE makes creation fail on an option the VM does not recognize, instead of ignoring
    // it.
    JavaVMInitArgs args{JNI_VERSION_1_8, static_cast<jint>(std::size(options)), options, JNI_FALSE};
    if (JNI_CreateJavaVM(&g_Vm, reinterpret_cast<void**>(&g_Env), &args) != JNI_OK) {
        ADD_FAILURE() << "JNI_CreateJavaVM failed";
        g_Vm = nullptr;
        return false;
    }
    jclass host = g_Env->FindClass(KESTOMAR_JNI_HOST_CLASS);
    if (checkException(g_Env, "FindClass " KESTOMAR_JNI_HOST_CLASS)) {
        return false;
    }
    // FindClass gives a local reference; only a global one may be kept in a static and used by
    // later calls.
    g_Host = static_cast<jclass>(g_Env->NewGlobalRef(host));
    g_Env->DeleteLocalRef(host);
    jstring path = g_Env->NewStringUTF(KESTOMAR_JNI_BRIDGE);
    callVoid("load", "(Ljava/lang/String;)V", path);
    g_Env->DeleteLocalRef(path);
    // callVoid() returns nothing, so a failed load shows only as a recorded test failure. One
    // recorded earlier in the same test makes this false too.
    return !::testing::Test::HasFailure();
}

// The global reference goes first, while the environment still works. Clearing the globals makes
// vm() and env() return null and a second stop() do nothing.
void JavaHost::stop()
{
    if (g_Vm == nullptr) {
        return;
    }
    g_Env->DeleteGlobalRef(g_Host);
    g_Vm->DestroyJavaVM();
    g_Vm = nullptr;
    g_Env = nullptr;
    g_Host = nullptr;
}

JavaVM* JavaHost::vm()
{
    return g_Vm;
}

JNIEnv* JavaHost::env()
{
    return g_Env;
}

void JavaHost::reset()
{
    callVoid("reset", "()V");
}

void JavaHost::setAdsReady(bool ready)
{
    setBoolean("adsReady", ready);
}

void JavaHost::setNetworkAvailable(bool available)
{
    setBoolean("networkAvailable", available);
}

void JavaHost::setRelayScreens(bool relay)
{
    setBoolean("relayScreens", relay);
}

void JavaHost::setRecording(bool recording)
{
    setBoolean("recording", recording);
}

std::vector<std::string> JavaHost::takeCalls()
{
    std::vector<std::string> calls;
    auto array = static_cast<jobjectArray>(callObject("takeCalls", "()[Ljava/lang/String;"));
    if (array == nullptr) {
        return calls;
    }
    for (jsize i = 0; i < g_Env->GetArrayLength(array); ++i) {
        // Each element is a new local reference. Deleting it within the loop keeps the table small
        // however many calls were recorded.
        auto text = static_cast<jstring>(g_Env->GetObjectArrayElement(array, i));
        const char* chars = g_Env->GetStringUTFChars(text, nullptr);
        calls.emplace_back(chars);
        g_Env->ReleaseStringUTFChars(text, chars);
        g_Env->DeleteLocalRef(text);
    }
    g_Env->DeleteLocalRef(array);
    return calls;
}

// The address travels as a 64-bit jlong; a missing method answers 0.
int64_t JavaHost::delegate()
{
    jmethodID method = staticMethod("delegate", "()J");
    const jlong address = method != nullptr ? g_Env->CallStaticLongMethod(g_Host, method) : 0;
    checkException(g_Env, "delegate");
    return address;
}

std::u16string JavaHost::lastScreenName()
{
    return takeString(callObject("lastScreenName", "()Ljava/lang/String;"));
}

std::u16string JavaHost::lastScreenClass()
{
    return takeString(callObject("lastScreenClass", "()Ljava/lang/String;"));
}

jobject JavaHost::activity()
{
    return callObject("activity", "()Ljava/lang/Object;");
}

void JavaHost::create()
{
    callVoid("create", "()V");
}

void JavaHost::createWithoutActivity()
{
    callVoid("createWithoutActivity", "()V");
}

void JavaHost::createFromThreads(int threads, int rounds)
{
    callVoid("createFromThreads", "(II)V", static_cast<jint>(threads), static_cast<jint>(rounds));
}

void JavaHost::destroy()
{
    callVoid("destroy", "()V");
}

std::u16string JavaHost::unityAdsId()
{
    return takeString(callObject("unityAdsId", "()Ljava/lang/String;"));
}

void JavaHost::finishAd(int64_t delegateAddress, int32_t result)
{
    callVoid("finishAd", "(JI)V", static_cast<jlong>(delegateAddress), static_cast<jint>(result));
}

void JavaHost::reportScreen(const char16_t* screenName, const char16_t* screenClass)
{
    jstring name = newString(screenName);
    jstring kind = newString(screenClass);
    callVoid("reportScreen", "(Ljava/lang/String;Ljava/lang/String;)V", name, kind);
    g_Env->DeleteLocalRef(kind);
    g_Env->DeleteLocalRef(name);
}

void JavaHost::lifecycle(const char* step, int32_t requestCode, int32_t resultCode)
{
    jstring name = g_Env->NewStringUTF(step);
    callVoid("lifecycle", "(Ljava/lang/String;II)V", name, static_cast<jint>(requestCode),
             static_cast<jint>(resultCode));
    g_Env->DeleteLocalRef(name);
}

// A missing method gives -1, which cannot pass for the 0 a test expects when no such thread is
// left.
int JavaHost::threadsNamed(const char* name)
{
    jstring text = g_Env->NewStringUTF(name);
    jmethodID method = staticMethod("threadsNamed", "(Ljava/lang/String;)I");
    const jint count = method != nullptr ? g_Env->CallStaticIntMethod(g_Host, method, text) : -1;
    checkException(g_Env, "threadsNamed");
    g_Env->DeleteLocalRef(text);
    return count;
}

int JavaHost::countLocalReferences()
{
    return countRoots().locals;
}

int JavaHost::countGlobalReferences()
{
    return countRoots().globals;
}

std::u16string JavaHost::toUtf16(JNIEnv* env, jstring text)
{
    if (text == nullptr) {
        return u"<null>";
    }
    const jchar* chars = env->GetStringChars(text, nullptr);
    // GetStringChars does not promise a terminator, so the length is passed explicitly. The units
    // are copied before they are released.
    std::u16string units(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(env->GetStringLength(text)));
    env->ReleaseStringChars(text, chars);
    return units;
}

bool JavaHost::checkException(JNIEnv* env, const char* what)
{
    if (!env->ExceptionCheck()) {
        return false;
    }
    jthrowable thrown = env->ExceptionOccurred();
    // Cleared before anything else, because FindClass and CallObjectMethod must not be called with
    // an exception pending. The local reference taken above keeps the throwable usable.
    env->ExceptionClear();
    jclass throwable = env->FindClass("java/lang/Throwable");
    auto text = static_cast<jstring>(
        env->CallObjectMethod(thrown, env->GetMethodID(throwable, "toString", "()Ljava/lang/String;")));
    std::string description;
    for (char16_t unit : toUtf16(env, text)) {
        // Keeps the message ASCII, one '?' for each other UTF-16 unit: "é" gives one, an emoji
        // two.
        description += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    ADD_FAILURE() << what << " threw " << description;
    env->DeleteLocalRef(text);
    env->DeleteLocalRef(throwable);
    env->DeleteLocalRef(thrown);
    return true;
}
