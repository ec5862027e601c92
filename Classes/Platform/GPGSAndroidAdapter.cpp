/*
 * Passes leaderboard and achievement requests to the game-services kit, or holds them back until
 * the player is signed in. A request made too early is parked: its kind becomes a flag on the Bag,
 * its arguments are packed beside it, and a sign-in is asked for. The kit's answers are posted to
 * the main thread, where a successful sign-in replays one parked request through the public method
 * that parked it. Fetch is the exception and is simply dropped while signed out. setKit and then
 * InitGooglePlayGameServices have to run before a sign-in can start.
 */
#include "Platform/GPGSAndroidAdapter.h"

#include "Platform/MainThread.h"
#include "Util/Bag.h"
#include "engine/base/Log.h"

#include <atomic>

namespace {

// Atomic because life-cycle hooks may reach the kit from any thread. It lives outside the adapter,
// so setKit works before the first GetInstance and the kit stays installed across DestroyInstance.
std::atomic<GameServicesKit*> s_Kit{nullptr};

// Argument keys of the waiting kinds; only these are shared between kinds.
struct WaitingKind {
    // Serves as the Bag key and as the owner name in m_ArgumentOwner, so it must match the literal
    // passed to park and the one compared in replayWaitingRequest.
    const char* flag;
    // An initializer_list does not own its elements. Here the arrays live as long as the table
    // because the table's own braces create them; a list copied in from a function argument would
    // dangle.
    std::initializer_list<const char*> arguments;
};
// The order is the replay priority: with SubmitHighScore and UnlockAchievement both waiting, the
// score goes first. A new kind also needs its own branch in replayWaitingRequest, whose final else
// treats whatever is left as ShowAllAchievements.
const WaitingKind WaitingKinds[] = {
    {"SubmitHighScore", {"leaderboardId", "score"}},
    {"ShowLeaderboard", {"leaderboardId"}},
    {"ShowAllLeaderboard", {}},
    {"UnlockAchievement", {"achievementId"}},
    {"IncrementAchievement", {"achievementId", "steps"}},
    {"RevealAchievement", {"achievementId"}},
    {"ShowAllAchievements", {}},
};

// Returns null for an unknown flag. park dereferences the result untested, which holds as long as
// every kind passed to park is in the table.
const WaitingKind* findKind(const std::string& flag)
{
    for (const WaitingKind& kind : WaitingKinds) {
        if (flag == kind.flag) {
            return &kind;
        }
    }
    return nullptr;
}

} // namespace

GPGSAndroidAdapter* GPGSAndroidAdapter::m_Instance = nullptr;

GPGSAndroidAdapter* GPGSAndroidAdapter::GetInstance()
{
    if (m_Instance == nullptr) {
        m_Instance = new GPGSAndroidAdapter();
    }
    return m_Instance;
}

// Harmless without an instance, since deleting null does nothing. The next GetInstance builds an
// adapter with no services object, so InitGooglePlayGameServices must run again before a sign-in.
void GPGSAndroidAdapter::DestroyInstance()
{
    delete m_Instance;
    m_Instance = nullptr;
}

void GPGSAndroidAdapter::setKit(GameServicesKit* kit)
{
    s_Kit.store(kit);
}

GameServicesKit* GPGSAndroidAdapter::getKit()
{
    return s_Kit.load();
}

// m_Self owns a small cell holding the this pointer, not the adapter, so locking it does not
// prolong the adapter's life; it only shows whether the destructor has run.
GPGSAndroidAdapter::GPGSAndroidAdapter() : m_Self(std::make_shared<GPGSAndroidAdapter*>(this)) {}

GPGSAndroidAdapter::~GPGSAndroidAdapter()
{
    m_Self.reset();
    // The services object stops its threads; their late answers find m_Self expired.
    m_Service.reset();
}

const char* GPGSAndroidAdapter::describeAuthOperation(int32_t operation)
{
    switch (operation) {
    case GameServicesKit::AuthOperationSignIn:
        return "sign in";
    case GameServicesKit::AuthOperationSignOut:
        return "sign out";
    default:
        return "sign unknown";
    }
}

const char* GPGSAndroidAdapter::describeAuthStatus(int32_t status)
{
    switch (status) {
    case GameServicesKit::StatusValid:
        return "Success";
    case GameServicesKit::StatusErrorInternal:
        return "Error Internal";
    case GameServicesKit::StatusErrorNotAuthorized:
        return "Error not authorized";
    case GameServicesKit::StatusErrorVersionUpdateRequired:
        return "Error version update required";
    case GameServicesKit::StatusErrorTimeout:
        return "Error timeout";
    // Also covers StatusErrorCanceled (-6) and values the kit may add.
    default:
        return "Error unknown";
    }
}

std::function<void(int32_t)>
GPGSAndroidAdapter::onMainThread(std::function<void(GPGSAndroidAdapter&, int32_t)> work) const
{
    // Captures the weak reference instead of this. It is locked inside the posted work, because a
    // check on the kit's thread would only prove that the adapter existed when the answer came,
    // not when the work runs.
    return [self = std::weak_ptr<GPGSAndroidAdapter*>(m_Self), work = std::move(work)](int32_t value) {
        MainThread::post([self, work, value] {
            if (std::shared_ptr<GPGSAndroidAdapter*> alive = self.lock()) {
                work(**alive, value);
            }
        });
    };
}

void GPGSAndroidAdapter::InitGooglePlayGameServices(void* virtualMachine, void* activity)
{
    engine::log("GPGSAndroidAdapter::InitGooglePlayGameServices");
    GameServicesKit* kit = s_Kit.load();
    if (kit == nullptr) {
        engine::log("GPGSAndroidAdapter: no game-services kit installed");
        return;
    }
    // Runs on every call, even when the services object already exists; only the creation below
    // happens once.
    kit->initializeJni(virtualMachine);
    if (m_Service) {
        return;
    }
    engine::log("m_Service == nullptr");
    if (!kit->isPlatformConfigurationValid(activity)) {
        engine::log("platform_configuration.Valid() == false");
    }
    // The callbacks run on the kit's threads and only hand the work on; one
    // queue carries both, so a start is always handled before its finish.
    auto started =
        onMainThread([](GPGSAndroidAdapter& adapter, int32_t operation) { adapter.onAuthActionStarted(operation); });
    // Written out by hand because onMainThread carries a single value, while a finished operation
    // brings two.
    std::weak_ptr<GPGSAndroidAdapter*> self = m_Self;
    auto finished = [self](int32_t operation, int32_t status) {
        MainThread::post([self, operation, status] {
            if (std::shared_ptr<GPGSAndroidAdapter*> alive = self.lock()) {
                (*alive)->onAuthActionFinished(operation, status);
            }
        });
    };
    // If the kit returns null, m_Service stays empty: IsSignedIn is false and a later call tries
    // the creation again.
    m_Service = kit->createGameServices(activity, std::move(started), std::move(finished));
}

void GPGSAndroidAdapter::onAuthActionStarted(int32_t operation)
{
    engine::log("OnAuthActionStarted op:%s", describeAuthOperation(operation));
}

void GPGSAndroidAdapter::onAuthActionFinished(int32_t operation, int32_t status)
{
    engine::log("OnAuthActionFinished op:%s status:%s", describeAuthOperation(operation), describeAuthStatus(status));
    // Any other outcome leaves the parked requests on the Bag for a later sign-in.
    if (operation != GameServicesKit::AuthOperationSignIn || status != GameServicesKit::StatusValid) {
        return;
    }
    replayWaitingRequest();
}

// Replays at most one request per successful sign-in, the first waiting one in table order, and
// returns. Other kinds keep waiting for the next success.
void GPGSAndroidAdapter::replayWaitingRequest()
{
    Bag* bag = Bag::getInstance();
    for (const WaitingKind& kind : WaitingKinds) {
        if (!bag->unpackBool(kind.flag)) {
            continue;
        }
        // Ownership is given up before the replay, because the replayed method parks the request
        // again if the authorization has gone meanwhile, and that must register the owner afresh.
        std::erase_if(m_ArgumentOwner, [&](const auto& owner) { return owner.second == kind.flag; });
        const std::string flag = kind.flag;
        if (flag == "SubmitHighScore") {
            // Reading the id into a local fixes the order of the two Bag reads; as arguments of
            // one call their order would be unspecified.
            const std::string leaderboardId = bag->unpackStr("leaderboardId");
            SubmitHighScore(leaderboardId, bag->unpackULLong("score"));
        } else if (flag == "ShowLeaderboard") {
            ShowLeaderboard(bag->unpackStr("leaderboardId"));
        } else if (flag == "ShowAllLeaderboard") {
            ShowAllLeaderboard();
        } else if (flag == "UnlockAchievement") {
            UnlockAchievement(bag->unpackStr("achievementId"));
        } else if (flag == "IncrementAchievement") {
            const std::string achievementId = bag->unpackStr("achievementId");
            IncrementAchievement(achievementId, bag->unpackUInt("steps"));
        } else if (flag == "RevealAchievement") {
            RevealAchievement(bag->unpackStr("achievementId"));
        } else {
            ShowAllAchievements();
        }
        return;
    }
}

// Takes over the argument keys for this kind, dropping an earlier kind that still needs one of
// them, then raises the flag. It does not store the arguments; the caller packs them afterwards.
void GPGSAndroidAdapter::park(const char* kind, std::initializer_list<const char*> arguments)
{
    Bag* bag = Bag::getInstance();
    for (const char* argument : arguments) {
        auto owner = m_ArgumentOwner.find(argument);
        if (owner == m_ArgumentOwner.end() || owner->second == kind) {
            continue;
        }
        // A copy, since the erase below destroys the map entry that owner points to. All keys of
        // the earlier kind go, not just the contested one: SubmitHighScore losing leaderboardId
        // gives up score too.
        const std::string earlier = owner->second;
        std::erase_if(m_ArgumentOwner, [&](const auto& entry) { return entry.second == earlier; });
        // Still waiting (the Bag may have been emptied since), it would be
        // replayed with this request's argument.
        if (bag->checkBool(earlier)) {
            engine::log("GPGS waiting %s dropped: %s now belongs to %s", earlier.c_str(), argument, kind);
            bag->clear(earlier);
            for (const char* stale : findKind(earlier)->arguments) {
                // The contested key is left alone because the caller is about to pack its own
                // value there.
                if (std::string(stale) != argument) {
                    bag->clear(stale);
                }
            }
        }
    }
    for (const char* argument : arguments) {
        m_ArgumentOwner[argument] = kind;
    }
    bag->pack(kind, true);
}

// Returns without touching parked requests when there is no services object or the player is
// already authorized. Otherwise the result arrives later in onAuthActionFinished, which does the
// replay.
void GPGSAndroidAdapter::StartSignIn()
{
    if (!m_Service) {
        engine::log("GPGS not initialized. Need to call InitGooglePlayGameServices first");
        return;
    }
    if (m_Service->isAuthorized()) {
        engine::log("already authorized.");
        return;
    }
    m_Service->startAuthorizationUI();
}

bool GPGSAndroidAdapter::IsSignedIn() const
{
    return m_Service && m_Service->isAuthorized();
}

void GPGSAndroidAdapter::SignOut()
{
    if (!IsSignedIn()) {
        engine::log("GPGS not initialized or service not sign in yet. Need to call InitGooglePlayGameServices first");
        return;
    }
    m_Service->signOut();
}

void GPGSAndroidAdapter::SubmitHighScore(const std::string& leaderboardId, uint64_t score)
{
    if (IsSignedIn()) {
        engine::log("High score submitted");
        m_Service->submitScore(leaderboardId, score);
        return;
    }
    // park comes before the packing so that its clean-up meets only old values. Example: a score
    // of 500 for board X waits and ShowLeaderboard(Y) follows; park clears the SubmitHighScore
    // flag and score, then Y is packed as leaderboardId, and only ShowLeaderboard is replayed.
    park("SubmitHighScore", {"leaderboardId", "score"});
    Bag* bag = Bag::getInstance();
    bag->pack("leaderboardId", leaderboardId);
    bag->packULLong("score", score);
    StartSignIn();
}

void GPGSAndroidAdapter::ShowLeaderboard(const std::string& leaderboardId)
{
    if (IsSignedIn()) {
        engine::log("Show leaderboard");
        m_Service->showLeaderboardUI(leaderboardId, onMainThread([](GPGSAndroidAdapter&, int32_t status) {
                                         engine::log("ShowLeaderboard status:%d", status);
                                     }));
        return;
    }
    park("ShowLeaderboard", {"leaderboardId"});
    Bag::getInstance()->pack("leaderboardId", leaderboardId);
    StartSignIn();
}

void GPGSAndroidAdapter::ShowAllLeaderboard()
{
    if (IsSignedIn()) {
        engine::log("Show all leaderboards");
        m_Service->showAllLeaderboardsUI(onMainThread(
            [](GPGSAndroidAdapter&, int32_t status) { engine::log("ShowAllLeaderboard status:%d", status); }));
        return;
    }
    // With no argument keys this kind cannot displace another waiting one.
    park("ShowAllLeaderboard", {});
    StartSignIn();
}

void GPGSAndroidAdapter::UnlockAchievement(const std::string& achievementId)
{
    if (IsSignedIn()) {
        engine::log("Achievement unlocked");
        m_Service->unlockAchievement(achievementId);
        return;
    }
    // Unlock, increment and reveal share achievementId, so one of them displaces another: unlock A
    // followed by reveal B leaves only reveal B waiting.
    park("UnlockAchievement", {"achievementId"});
    Bag::getInstance()->pack("achievementId", achievementId);
    StartSignIn();
}

void GPGSAndroidAdapter::IncrementAchievement(const std::string& achievementId, uint32_t steps)
{
    if (IsSignedIn()) {
        engine::log("Achievement increment by %u steps", steps);
        m_Service->incrementAchievement(achievementId, steps);
        return;
    }
    park("IncrementAchievement", {"achievementId", "steps"});
    Bag* bag = Bag::getInstance();
    bag->pack("achievementId", achievementId);
    // Must stay paired with unpackUInt in the replay, as packULLong is with unpackULLong for the
    // score.
    bag->packUInt("steps", steps);
    StartSignIn();
}

void GPGSAndroidAdapter::RevealAchievement(const std::string& achievementId)
{
    if (IsSignedIn()) {
        engine::log("Achievement revealed");
        m_Service->revealAchievement(achievementId);
        return;
    }
    park("RevealAchievement", {"achievementId"});
    Bag::getInstance()->pack("achievementId", achievementId);
    StartSignIn();
}

void GPGSAndroidAdapter::ShowAllAchievements()
{
    if (IsSignedIn()) {
        engine::log("Show all achievements");
        m_Service->showAchievementsUI(onMainThread(
            [](GPGSAndroidAdapter&, int32_t status) { engine::log("ShowAllAchievements status:%d", status); }));
        return;
    }
    park("ShowAllAchievements", {});
    StartSignIn();
}

// While signed out the callback is never called, so a caller must not wait for it.
void GPGSAndroidAdapter::Fetch(const std::string& achievementId, GameServicesKit::FetchCallback callback)
{
    if (!IsSignedIn()) {
        return;
    }
    engine::log("Achievement Fetch");
    std::weak_ptr<GPGSAndroidAdapter*> self = m_Self;
    m_Service->fetchAchievement(achievementId,
                                [self, callback = std::move(callback)](const GameServicesKit::FetchAnswer& answer) {
                                    // Copies the answer, because the reference need not outlive
                                    // the kit's call.
                                    MainThread::post([self, callback, answer] {
                                        if (self.lock()) {
                                            callback(answer);
                                        }
                                    });
                                });
}
