// The bridge between the game and its Java host, through real JNI calls in
// a real VM: every static method the game calls and every entry point the
// host calls, their texts, their threads and their references.
#include "JniBridge.h"
#include "JavaHost.h"
#include "JniHostActivity.h"
#include "Platform/Analytics.h"
#include "Platform/GPGSAndroidAdapter.h"
#include "Platform/Native.h"
#include "Platform/PlatformDoubles.h"
#include "Platform/UnityAdsAdapter.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Counts its answers in a tally that outlives it.
class DelegateProbe : public UnityAdsAdapterDelegate {
public:
    struct Tally {
        std::vector<UnityAdsAdapterResult> results;
        std::vector<std::thread::id> threads;
    };

    explicit DelegateProbe(Tally& tally) : m_Tally(tally) {}
    // Takes no lock, since answers are expected on the main thread; the recorded thread ID lets a
    // test check that.
    void didUnityAdsFinish(UnityAdsAdapterResult result) override
    {
        m_Tally.results.push_back(result);
        m_Tally.threads.push_back(std::this_thread::get_id());
    }

private:
    Tally& m_Tally;
};

// Screen reports with the thread they came on.
class ScreenRecorder : public AnalyticsKit {
public:
    struct Screen {
        std::string name;
        std::string screenClass;
        std::thread::id thread;
    };

    // Returns a copy made under the lock, because reports arrive on the host's threads while the
    // test reads on its own.
    std::vector<Screen> screens() const
    {
        std::lock_guard lock(m_Mutex);
        return m_Screens;
    }

    void createApp(void*, void*) override {}
    void logEvent(const std::string&, const std::string&, int32_t) override {}
    void logEvent(const std::string&, const std::string&, double) override {}
    void logEvent(const std::string&, const AnalyticsParameter*, size_t) override {}
    void setCurrentScreen(const std::string& name, const std::string& screenClass) override
    {
        std::lock_guard lock(m_Mutex);
        m_Screens.push_back({name, screenClass, std::this_thread::get_id()});
    }

private:
    mutable std::mutex m_Mutex;
    std::vector<Screen> m_Screens;
};

// Life-cycle hooks as the kit sees them: the step, whether the activity is
// the host's (checked inside the call, the only place its reference is
// valid) and whether it came on the main thread.
class HookRecorder : public ScriptedGamesKit {
public:
    // A global reference: the hooks compare on the host's threads.
    explicit HookRecorder(jobject hostActivity)
        : m_Activity(JavaHost::env()->NewGlobalRef(hostActivity)), m_Main(std::this_thread::get_id())
    {
    }
    // Uses the main thread's environment, so the recorder must be destroyed on that thread. It
    // must also be built there, as the constructor takes m_Main from the current thread.
    ~HookRecorder() override { JavaHost::env()->DeleteGlobalRef(m_Activity); }
    // A copy would delete the same global reference a second time.
    HookRecorder(const HookRecorder&) = delete;
    HookRecorder& operator=(const HookRecorder&) = delete;

    void onActivityCreated(void* subject, void* state) override { note("created", subject, state); }
    void onActivityStarted(void* subject) override { note("started", subject); }
    void onActivityResumed(void* subject) override { note("resumed", subject); }
    void onActivityPaused(void* subject) override { note("paused", subject); }
    void onActivityStopped(void* subject) override { note("stopped", subject); }
    void onActivityDestroyed(void* subject) override { note("destroyed", subject); }
    void onActivitySaveInstanceState(void* subject, void* state) override { note("save", subject, state); }
    // Notes the codes in the order they came, as in "result 9001 -1 @host". With
    // answerSignInOnResult set, it also answers the sign-in from within the hook, on whichever
    // thread the hook came.
    void onActivityResult(void* subject, int32_t request, int32_t result, void* data) override
    {
        note("result " + std::to_string(request) + " " + std::to_string(result), subject, data);
        if (answerSignInOnResult) {
            answerSignIn(StatusValid); // the kit finishes its sign-in with the activity's result
        }
    }

    std::vector<std::string> notes;
    bool answerSignInOnResult = false;

private:
    // For the hooks that carry a second object: a null one is marked in the note, so a test
    // expecting plain "created @host" also proves that the data came through.
    void note(const std::string& step, void* subject, void* data)
    {
        note(step + (data != nullptr ? "" : " (no data)"), subject);
    }

    // The hooks come on the host's threads, so the environment is asked for the current thread
    // rather than taken from JavaHost::env(). The notes need no lock because JavaHost::lifecycle()
    // joins its thread before returning.
    void note(const std::string& step, void* subject)
    {
        JNIEnv* env = host::JniBridge::getEnv(JavaHost::vm());
        // The subject and m_Activity are different references to what should be one object.
        // Comparing the pointers would say nothing, so the VM compares the objects.
        const bool same = env->IsSameObject(static_cast<jobject>(subject), m_Activity) == JNI_TRUE;
        notes.push_back(step + (same ? "" : " (another activity)") +
                        (std::this_thread::get_id() == m_Main ? " @main" : " @host"));
    }

    jobject m_Activity;
    std::thread::id m_Main;
};

// Gives each test default answers on the Java side, a reset Native bound to the real host
// activity, and a log sink whose lines the tests search. Tests install their own kits; TearDown
// removes them.
class JniBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(JavaHost::vm(), nullptr);
        ASSERT_NE(host::JniBridge::getHostActivity(), nullptr) << "JNI_OnLoad did not bind " KESTOMAR_JNI_HOST_CLASS;
        JavaHost::reset();
        Native::reset();
        // The environment and activity start as null, so a test that later finds them set knows
        // that nativeInitGPGS handed them on.
        Native::setHostActivity(host::JniBridge::getHostActivity(), HostHandles{JavaHost::vm(), nullptr, nullptr});
        // Log lines can come from the host's threads, hence the lock. The sink captures this
        // fixture and must be removed before the fixture is destroyed.
        m_Sink = engine::addLogSink([this](engine::LogLevel, const std::string& line) {
            std::lock_guard lock(m_LogMutex);
            m_Log.push_back(line);
        });
        engine::Director::getInstance();
    }

    // The kits are locals of the test bodies, gone by the time this runs, so the pointers to them
    // are dropped before the next test. The sink is removed after the other objects, while the log
    // they write to still exists.
    void TearDown() override
    {
        engine::Director::destroyInstance();
        GPGSAndroidAdapter::DestroyInstance();
        GPGSAndroidAdapter::setKit(nullptr);
        Analytics::setKit(nullptr);
        Native::reset();
        engine::removeLogSink(m_Sink);
        // An exception left pending would make the next test's JNI calls invalid and put the blame
        // in the wrong place.
        EXPECT_FALSE(JavaHost::env()->ExceptionCheck()) << "the bridge left a Java exception pending";
    }

    // Runs frames of the main loop by hand, each 1/60 s long. Work queued for the main thread
    // waits until a test calls this, which lets it look at the state before and after.
    static void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
        }
    }

    // Counts matching lines, not matches: a line that holds the text twice adds 1.
    size_t countLogged(const std::string& text) const
    {
        std::lock_guard lock(m_LogMutex);
        size_t count = 0;
        for (const std::string& line : m_Log) {
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }
    bool logged(const std::string& text) const { return countLogged(text) > 0; }

    // The parameter is the base type, so a DelegateProbe is converted to its base pointer before
    // the address is taken. Going through intptr_t keeps every bit.
    static int64_t addressOf(const UnityAdsAdapterDelegate* delegate)
    {
        return static_cast<int64_t>(reinterpret_cast<intptr_t>(delegate));
    }

    const std::thread::id m_Main = std::this_thread::get_id();

private:
    int m_Sink = 0;
    mutable std::mutex m_LogMutex;
    std::vector<std::string> m_Log;
};

// Each row sets the host's answer, calls the game's side and checks both the returned value and
// the one line the host recorded. The number in a line is the advertisement type as Java received
// it: 1 for rewarded video, 0 for plain video.
TEST_F(JniBridgeTest, GameCallsReachTheHostsStaticMethodsOnTheMainThread)
{
    const struct {
        const char* what;
        std::function<void()> setAnswer;
        std::function<bool()> call;
        bool answer;
        const char* recorded;
    } cases[] = {
        {"ready advertisement", [] { JavaHost::setAdsReady(true); },
         [] { return Native::isUnityAdsReady(UnityAdsAdapterTypeRewardedVideo); }, true, "isUnityAdsReady 1 @main"},
        {"no advertisement", [] { JavaHost::setAdsReady(false); },
         [] { return Native::isUnityAdsReady(UnityAdsAdapterTypeRewardedVideo); }, false, "isUnityAdsReady 1 @main"},
        {"plain video type", [] { JavaHost::setAdsReady(true); },
         [] { return Native::isUnityAdsReady(UnityAdsAdapterTypeVideo); }, true, "isUnityAdsReady 0 @main"},
        {"show", [] {},
         [] {
             // This call has no result, so the row returns false to match its answer column.
             Native::showUnityAds(UnityAdsAdapterTypeRewardedVideo);
             return false;
         },
         false, "showUnityAds 1 @main"},
        {"network up", [] { JavaHost::setNetworkAvailable(true); }, [] { return Native::isNetworkAvailable(); }, true,
         "isNetworkAvailable @main"},
        {"network down", [] { JavaHost::setNetworkAvailable(false); }, [] { return Native::isNetworkAvailable(); },
         false, "isNetworkAvailable @main"},
        {"screen report", [] { JavaHost::setRelayScreens(false); },
         [] {
             Native::faSetCurrentScreen("StartLayer", "StartLayerClass");
             return false;
         },
         false, "faSetCurrentScreen StartLayer StartLayerClass @main"},
    };
    for (const auto& c : cases) {
        // Must come before setAnswer(), since it puts the answers back to their defaults. It also
        // drops the calls of the row before, so ElementsAre sees one line.
        JavaHost::reset();
        c.setAnswer();
        EXPECT_EQ(c.call(), c.answer) << c.what;
        EXPECT_THAT(JavaHost::takeCalls(), ElementsAre(c.recorded)) << c.what;
    }
}

// Follows a delegate's address from the game to Java and back with the answer. The host answers on
// a thread of its own, and the game must hold the answer until a frame runs on the main thread.
TEST_F(JniBridgeTest, DelegateAddressRoundTripsAndItsAnswerArrivesOnceOnTheMainThread)
{
    DelegateProbe::Tally tally;
    auto probe = std::make_unique<DelegateProbe>(tally);
    Native::setUnityAdsAdapterDelegate(probe.get());

    const int64_t address = JavaHost::delegate();
    EXPECT_EQ(address, addressOf(probe.get()));
    EXPECT_GT(static_cast<uint64_t>(address), 0xFFFFFFFFull) << "a 32-bit address would not show a cut";
    EXPECT_THAT(JavaHost::takeCalls(), ElementsAre("setUnityAdsDelegate " + std::to_string(address) + " @main"));

    // The host's thread has been joined when this returns, so the answer has already reached the
    // game. An empty tally after it means the answer was queued, not lost on the way.
    JavaHost::finishAd(address, UnityAdsAdapterResultCompleted);
    EXPECT_TRUE(logged("nativeDidUnityAdsFinish"));
    EXPECT_THAT(tally.results, IsEmpty()) << "the answer must wait for the main thread's next frame";
    // One frame would deliver the answer; the further two would show it arriving twice.
    step(3);
    EXPECT_THAT(tally.results, ElementsAre(UnityAdsAdapterResultCompleted));
    EXPECT_THAT(tally.threads, ElementsAre(m_Main));
}

// The destruction can fall on either side of the host's answer. Both orders must end with no call
// and a log line naming the address: the first needs the check when the queued answer is run, not
// only when it arrives.
TEST_F(JniBridgeTest, DestroyedDelegateIsNotCalled)
{
    const struct {
        const char* what;
        bool answerBeforeDestruction;
    } cases[] = {
        {"answer queued, then the delegate destroyed", true},
        {"delegate destroyed, then the answer", false},
    };
    for (const auto& c : cases) {
        JavaHost::reset();
        DelegateProbe::Tally tally;
        auto probe = std::make_unique<DelegateProbe>(tally);
        Native::setUnityAdsAdapterDelegate(probe.get());
        const int64_t address = JavaHost::delegate();
        if (c.answerBeforeDestruction) {
            JavaHost::finishAd(address, UnityAdsAdapterResultCompleted);
        }
        // Destroying the probe must also unregister it, which the host's address of 0 shows. The
        // tally is a separate object and can still be read.
        probe.reset();
        EXPECT_EQ(JavaHost::delegate(), 0) << c.what << ": the host must forget the address";
        // Sends the old address on purpose, as a host would whose advertisement ended after the
        // delegate was gone.
        if (!c.answerBeforeDestruction) {
            JavaHost::finishAd(address, UnityAdsAdapterResultCompleted);
        }
        step(3);
        EXPECT_THAT(tally.results, IsEmpty()) << c.what;
        EXPECT_TRUE(logged("no delegate at " + std::to_string(address))) << c.what;
    }
}

// A services configuration in a folder of its own, as the asset root.
class ConfigFolder {
public:
    ConfigFolder()
    {
        // mkdtemp writes the folder's real name over the X's, so it needs a writable string, and
        // pattern holds the finished path afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "kestomar-jni-XXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        m_Root = pattern;
        std::filesystem::create_directories(m_Root / "res" / "config");
        // The asset root is shared by the whole program. The old one is kept here and put back by
        // the destructor, so tests after this one do not look into a deleted folder.
        m_PreviousRoot = engine::FileUtils::getInstance().getAssetRoot();
        engine::FileUtils::getInstance().setAssetRoot(m_Root.string());
    }
    ~ConfigFolder()
    {
        engine::FileUtils::getInstance().setAssetRoot(m_PreviousRoot);
        // The overload with an error code does not throw when a file cannot be removed; an
        // exception leaving a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }
    ConfigFolder(const ConfigFolder&) = delete;
    ConfigFolder& operator=(const ConfigFolder&) = delete;

    std::string write(const std::string& rows) const
    {
        const std::filesystem::path file = m_Root / "res" / "config" / "services.csv";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned. Each write replaces the rows before it, and binary mode leaves the
        // bytes as given.
        std::ofstream(file, std::ios::binary) << rows;
        return file.string();
    }

private:
    std::filesystem::path m_Root;
    std::string m_PreviousRoot;
};

// The four UTF-8 bytes F0 9F 8E AE are U+1F3AE, which Java holds as the two units D83C DFAE. With
// no game_id row the answer must be an empty Java string: a null would come back from toUtf16() as
// "<null>" and fail. That last row also shows that nothing stays from the configuration loaded
// before.
TEST_F(JniBridgeTest, GameIdComesBackAsAJavaString)
{
    const struct {
        const char* what;
        const char* rows;
        std::u16string java;
    } cases[] = {
        {"digits", "ads,game_id,0,1234567,t\n", u"1234567"},
        {"beyond the BMP", "ads,game_id,0,id-\xF0\x9F\x8E\xAE,t\n", u"id-\U0001F3AE"},
        {"not configured", "leaderboard,total_stars,0,L1,t\n", u""},
    };
    ConfigFolder folder;
    for (const auto& c : cases) {
        ASSERT_TRUE(Native::loadServicesConfig(folder.write(c.rows))) << c.what;
        EXPECT_EQ(JavaHost::unityAdsId(), c.java) << c.what;
    }
    EXPECT_TRUE(logged("nativeGetUnityAdsId"));
}

// On a phone nothing but the bridge reads the configuration before the host
// asks for the advertising id.
TEST_F(JniBridgeTest, GameIdAskedBeforeAnythingElseReadsTheConfiguration)
{
    ConfigFolder folder;
    folder.write("ads,game_id,0,4187305,t\n");
    // Guards the premise: if something had loaded the configuration already, the check below would
    // pass without the bridge reading anything.
    ASSERT_FALSE(Native::getServicesConfig().isLoaded());
    EXPECT_EQ(JavaHost::unityAdsId(), u"4187305");
}

// The UTF-8 text becomes a Java string, which is checked there, then returns through the native
// entry point and must reach the analytics kit as the same UTF-8. This depends on the host
// relaying reports after reset().
TEST_F(JniBridgeTest, ScreenReportCrossesBothWaysIntact)
{
    ScreenRecorder analytics;
    Analytics::setKit(&analytics);
    const struct {
        const char* what;
        const char* name;
        std::u16string javaName;
    } cases[] = {
        {"Japanese and an emoji", "ステージ選択🎮", u"ステージ選択🎮"},
        {"Chinese", "关卡列表", u"关卡列表"},
        {"ASCII", "StartLayer", u"StartLayer"},
    };
    // Counts the reports expected so far. Each call must add exactly one, so the total is 3 after
    // the three rows, and the entry point must have logged as many lines.
    size_t reports = 0;
    for (const auto& c : cases) {
        Native::faSetCurrentScreen(c.name, "StageListLayer");
        EXPECT_EQ(JavaHost::lastScreenName(), c.javaName) << c.what;
        EXPECT_EQ(JavaHost::lastScreenClass(), u"StageListLayer") << c.what;
        // The host relayed it back from a thread of its own.
        const std::vector<ScreenRecorder::Screen> screens = analytics.screens();
        ASSERT_EQ(screens.size(), ++reports) << c.what;
        EXPECT_EQ(screens.back().name, c.name) << c.what;
        EXPECT_EQ(screens.back().screenClass, "StageListLayer") << c.what;
        EXPECT_NE(screens.back().thread, m_Main) << c.what;
    }
    EXPECT_EQ(countLogged("nativeSetCurrentScreen"), reports);
}

// Each text is null in turn, so one missing text must neither spoil the other nor stop the report.
TEST_F(JniBridgeTest, ScreenReportWithNullTextsArrivesAsEmptyTexts)
{
    ScreenRecorder analytics;
    Analytics::setKit(&analytics);
    JavaHost::reportScreen(nullptr, u"GameLayer");
    JavaHost::reportScreen(u"ゲーム", nullptr);
    // No frames are run first: the kit is called on the host's thread, which is joined before
    // reportScreen() returns. That also fixes the order of the two entries.
    const std::vector<ScreenRecorder::Screen> screens = analytics.screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].name, "");
    EXPECT_EQ(screens[0].screenClass, "GameLayer");
    EXPECT_EQ(screens[1].name, "ゲーム");
    EXPECT_EQ(screens[1].screenClass, "");
}

// Uses a host class that lacks one method, declares another with a different type and throws from
// others. Each failure must become a log line and a false answer.
TEST_F(JniBridgeTest, MissingOrFailingStaticMethodsAreLoggedAndTheGameGoesOn)
{
    JNIEnv* env = JavaHost::env();
    host::JniHostActivity broken(env, KESTOMAR_JNI_BROKEN_CLASS);
    // Being bound depends on the class being found, not on its methods: this one is bound although
    // two are missing.
    ASSERT_TRUE(broken.isBound());
    EXPECT_TRUE(logged("has no static method setUnityAdsDelegate(J)V"));
    EXPECT_TRUE(logged("has no static method isNetworkAvailable()Z")) << "a method of another type is missing too";
    Native::setHostActivity(&broken);

    DelegateProbe::Tally tally;
    DelegateProbe probe(tally);
    const struct {
        const char* what;
        std::function<bool()> call;
        const char* line;
    } cases[] = {
        {"missing delegate method",
         [&] {
             Native::setUnityAdsAdapterDelegate(&probe);
             return false;
         },
         "Native::setUnityAdsAdapterDelegate call setUnityAdsDelegate() failed."},
        {"throwing readiness", [] { return Native::isUnityAdsReady(UnityAdsAdapterTypeRewardedVideo); },
         "isUnityAdsReady threw java.lang.IllegalStateException: no advertisement service"},
        {"throwing show",
         [] {
             Native::showUnityAds(UnityAdsAdapterTypeRewardedVideo);
             return false;
         },
         "showUnityAds threw java.lang.UnsupportedOperationException: type 1"},
        {"network method of another type", [] { return Native::isNetworkAvailable(); },
         "isNetworkAvailable()Z is missing, not called"},
    };
    // The exception check matters in each row, because a Java exception left pending would make
    // the next row's JNI call invalid.
    for (const auto& c : cases) {
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_TRUE(logged(c.line)) << c.what;
        EXPECT_FALSE(env->ExceptionCheck()) << c.what;
    }

    // A class that is not there at all binds nothing and answers the same way.
    host::JniHostActivity absent(env, "org/kestomar/NoSuchActivity");
    EXPECT_FALSE(absent.isBound());
    EXPECT_TRUE(logged("the host activity class org/kestomar/NoSuchActivity was not found"));
    EXPECT_FALSE(absent.isNetworkAvailable());
    // This call has no result to compare; it must simply return without leaving an exception.
    absent.faSetCurrentScreen("a", "b");
    EXPECT_FALSE(env->ExceptionCheck());

    // Puts the real host back before broken goes out of scope. The call that follows shows that
    // the failures did not spoil later ones.
    Native::setHostActivity(host::JniBridge::getHostActivity());
    JavaHost::setNetworkAvailable(true);
    EXPECT_TRUE(Native::isNetworkAvailable());
}

// Five calls in each of 100,000 turns, then 1000 new activities: a single reference lost per call
// or per activity would move the counts far from where they began.
TEST_F(JniBridgeTest, ManyCallsLeaveTheReferenceTablesAsTheyWere)
{
    // With relaying on, every one of the 100,000 screen reports would also come back through the
    // host.
    JavaHost::setRelayScreens(false);
    JavaHost::setRecording(false);
    JavaHost::create(); // the one activity reference the bridge keeps
    DelegateProbe::Tally tally;
    DelegateProbe probe(tally);

    // Taken after create(), so the activity the bridge holds is already counted. Each later
    // create() has to let the old one go for the global count to stay equal.
    const int locals = JavaHost::countLocalReferences();
    const int globals = JavaHost::countGlobalReferences();
    for (int i = 0; i < 100000; ++i) {
        Native::setUnityAdsAdapterDelegate(&probe);
        Native::isUnityAdsReady(UnityAdsAdapterTypeRewardedVideo);
        Native::showUnityAds(UnityAdsAdapterTypeRewardedVideo);
        Native::isNetworkAvailable();
        Native::faSetCurrentScreen("ステージ選択🎮", "StageListLayer");
    }
    for (int i = 0; i < 1000; ++i) {
        JavaHost::create();
    }
    // This thread has no Java frame to pop: whatever a call leaves stays.
    EXPECT_EQ(JavaHost::countLocalReferences(), locals);
    EXPECT_EQ(JavaHost::countGlobalReferences(), globals);
}

// A thread started by C++ is unknown to the VM and must be attached before it can make a JNI call.
// The host records the name it was attached under, and that name must be gone from the VM once the
// thread has ended.
TEST_F(JniBridgeTest, NativeThreadIsAttachedWhileItCallsTheHostAndDetachedWhenItEnds)
{
    JavaHost::setNetworkAvailable(true);
    bool available = false;
    std::thread native([&] { available = Native::isNetworkAvailable(); });
    // The join also makes the plain bool set by the thread readable here without a lock.
    native.join();
    EXPECT_TRUE(available);
    EXPECT_THAT(JavaHost::takeCalls(), ElementsAre("isNetworkAvailable @kestomar-native"));
    EXPECT_EQ(JavaHost::threadsNamed("kestomar-native"), 0) << "the thread ended still attached";
}

TEST_F(JniBridgeTest, InitGPGSHandsOnTheVmAndTheActivityAsAGlobalReference)
{
    ScriptedGamesKit kit;
    GPGSAndroidAdapter::setKit(&kit);
    DelegateProbe::Tally tally;
    DelegateProbe probe(tally);
    Native::setUnityAdsAdapterDelegate(&probe);

    JavaHost::create();
    EXPECT_TRUE(logged("nativeInitGPGS"));
    EXPECT_EQ(kit.servicesCreated, 1);
    EXPECT_EQ(kit.virtualMachine, JavaHost::vm());
    JNIEnv* env = JavaHost::env();
    auto activity = static_cast<jobject>(kit.activity);
    ASSERT_NE(activity, nullptr);
    // A local reference would become invalid when the native method returns to Java, while the kit
    // holds the pointer for longer.
    EXPECT_EQ(env->GetObjectRefType(activity), JNIGlobalRefType) << "the kit keeps it beyond the call";
    jobject hostActivity = JavaHost::activity();
    EXPECT_TRUE(env->IsSameObject(activity, hostActivity));
    env->DeleteLocalRef(hostActivity);

    const HostHandles handles = Native::getHostHandles();
    EXPECT_EQ(handles.virtualMachine, JavaHost::vm());
    // Equal only because create() ran on this same thread: each thread has an environment of its
    // own.
    EXPECT_EQ(handles.environment, env) << "the main thread's environment";
    EXPECT_EQ(handles.activity, kit.activity);

    // Handing on the handles kept the registered delegate.
    JavaHost::finishAd(addressOf(&probe), UnityAdsAdapterResultSkipped);
    step(2);
    EXPECT_THAT(tally.results, ElementsAre(UnityAdsAdapterResultSkipped));
}

// nativeInitGPGS is meant for the main thread, but nothing on the Java side
// enforces it: from several threads at once, every activity reference the
// bridge hands on or lets go must stay valid (-Xcheck:jni aborts otherwise).
TEST_F(JniBridgeTest, InitGPGSFromManyThreadsAtOnceKeepsOneValidActivity)
{
    ScriptedGamesKit kit;
    GPGSAndroidAdapter::setKit(&kit);
    JavaHost::create();
    // Counted with one activity already held, so the same number afterwards means that each
    // replaced reference was deleted.
    const int globals = JavaHost::countGlobalReferences();
    JavaHost::createFromThreads(8, 3000);
    // The services were made by the first create(); the calls from the threads may change the
    // activity but must not make them again.
    EXPECT_EQ(kit.servicesCreated, 1);
    const auto kept = static_cast<jobject>(Native::getHostHandles().activity);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(JavaHost::env()->GetObjectRefType(kept), JNIGlobalRefType);
    EXPECT_EQ(JavaHost::countGlobalReferences(), globals) << "one activity kept, the others let go";
}

// Counts global references around a create and destroy pair. The bridge must hold exactly one more
// in between and, after the destruction, neither the reference nor its pointer in the handles.
TEST_F(JniBridgeTest, DestroyedActivityIsLetGo)
{
    jobject activity = JavaHost::activity();
    HookRecorder kit(activity);
    // The recorder has its own global reference by now, so the local one can go. The recorder's
    // reference is part of the count taken below.
    JavaHost::env()->DeleteLocalRef(activity);
    GPGSAndroidAdapter::setKit(&kit);
    const int before = JavaHost::countGlobalReferences();
    JavaHost::create();
    EXPECT_EQ(JavaHost::countGlobalReferences(), before + 1);
    JavaHost::destroy();
    // A note without "(another activity)" means that the reference the kit received still led to
    // the host's activity during the call.
    EXPECT_THAT(kit.notes, ElementsAre("destroyed @host")) << "the kit hears of it first";
    EXPECT_EQ(Native::getHostHandles().activity, nullptr);
    EXPECT_EQ(JavaHost::countGlobalReferences(), before);
    // The activity made again comes back through nativeInitGPGS.
    JavaHost::create();
    EXPECT_NE(Native::getHostHandles().activity, nullptr);
}

TEST_F(JniBridgeTest, InitGPGSWithoutAnActivityWaitsForARealOne)
{
    ScriptedGamesKit kit;
    GPGSAndroidAdapter::setKit(&kit);
    // A null activity must not use up the one creation of the services, which has to happen at the
    // first call with a real one.
    JavaHost::createWithoutActivity();
    EXPECT_EQ(kit.servicesCreated, 0) << "services made now would keep a null activity";
    JavaHost::create();
    EXPECT_EQ(kit.servicesCreated, 1);
    ASSERT_NE(kit.activity, nullptr);
    jobject hostActivity = JavaHost::activity();
    EXPECT_TRUE(JavaHost::env()->IsSameObject(static_cast<jobject>(kit.activity), hostActivity));
    JavaHost::env()->DeleteLocalRef(hostActivity);
    // A later call without one keeps the activity it has.
    JavaHost::createWithoutActivity();
    EXPECT_NE(Native::getHostHandles().activity, nullptr);
}

// The test never calls create(), so the hooks must reach the kit without nativeInitGPGS. The exact
// notes check the order, the thread, the activity and that created, save and result came with
// their data.
TEST_F(JniBridgeTest, LifecycleHooksReachTheKitFromTheHostsThreadsWithTheActivity)
{
    jobject activity = JavaHost::activity();
    HookRecorder kit(activity);
    GPGSAndroidAdapter::setKit(&kit);
    JavaHost::lifecycle("created");
    JavaHost::lifecycle("started");
    JavaHost::lifecycle("resumed");
    JavaHost::lifecycle("paused");
    JavaHost::lifecycle("saveInstanceState");
    JavaHost::lifecycle("stopped");
    // Two different codes, one of them negative, so swapped arguments or a lost sign would show in
    // the note.
    JavaHost::lifecycle("result", 9001, -1);
    JavaHost::lifecycle("destroyed");
    EXPECT_THAT(kit.notes, ElementsAre("created @host", "started @host", "resumed @host", "paused @host", "save @host",
                                       "stopped @host", "result 9001 -1 @host", "destroyed @host"));
    JavaHost::env()->DeleteLocalRef(activity);
}

// The kit answers the sign-in within the result hook, on the host's thread. The adapter must only
// queue that answer and handle it when the main thread runs a frame.
TEST_F(JniBridgeTest, SignInFinishedOnTheHostsThreadIsHandledOnTheMainThread)
{
    jobject activity = JavaHost::activity();
    HookRecorder kit(activity);
    kit.answerSignInOnResult = true;
    GPGSAndroidAdapter::setKit(&kit);
    JavaHost::create();
    GPGSAndroidAdapter::GetInstance()->StartSignIn();
    EXPECT_THAT(kit.calls, ElementsAre("signIn"));

    JavaHost::lifecycle("result", 9001, -1);
    // The host's thread has finished by now, so had the adapter done its work there, the line
    // would already be in the log.
    EXPECT_FALSE(logged("OnAuthActionFinished")) << "the kit's thread must not run the adapter's work";
    step(2);
    EXPECT_TRUE(logged("OnAuthActionFinished op:sign in status:Success"));
    EXPECT_TRUE(GPGSAndroidAdapter::GetInstance()->IsSignedIn());
    JavaHost::env()->DeleteLocalRef(activity);
}

} // namespace
