/*
 * Answers the game's advertisement, network and screen-report calls from the flags in the shared
 * DesktopState. Showing an advertisement either opens an AdNotice that is handed a callback to
 * report(), or reports an error straight away. Results and screen names are both posted to the
 * worker, so the game's entry points are called from there and not inside the game's own call.
 */
#include "DesktopHostActivity.h"

#include "AdNotice.h"
#include "Platform/EntryPoints.h"
#include "Platform/Native.h"
#include "engine/base/Log.h"

namespace host {

namespace {

const char* describeResult(int32_t result)
{
    switch (result) {
    case UnityAdsAdapterResultCompleted:
        return "watched to the end";
    case UnityAdsAdapterResultSkipped:
        return "skipped, no reward";
    default:
        return "not shown";
    }
}

} // namespace

DesktopHostActivity::DesktopHostActivity(std::shared_ptr<DesktopState> state, float adSeconds)
    : m_State(std::move(state)), m_AdSeconds(adSeconds), m_Worker("host")
{
}

// Defaulted here, not in the header, because destroying the unique_ptr needs the full AdNotice
// type, which the header just forward-declares.
DesktopHostActivity::~DesktopHostActivity() = default;

bool DesktopHostActivity::setUnityAdsDelegate(int64_t delegateAddress)
{
    m_Delegate.store(delegateAddress);
    return true;
}

bool DesktopHostActivity::isUnityAdsReady(int32_t type)
{
    // No network, no advertisement to fetch.
    return m_State->adReady.load() && m_State->networkUp.load() && !isShowingAd();
}

bool DesktopHostActivity::isShowingAd() const
{
    return m_Ad && m_Ad->isOpen();
}

void DesktopHostActivity::showUnityAds(int32_t type)
{
    if (isShowingAd()) {
        engine::log("desktop host: an advertisement is already showing");
        return;
    }
    const int32_t result = m_State->adResult.load();
    // A configured result of "failed" ends here even when isUnityAdsReady() says yes: readiness
    // and outcome are separate settings.
    if (!isUnityAdsReady(type) ||
        (result != UnityAdsAdapterResultCompleted && result != UnityAdsAdapterResultSkipped)) {
        // The service gives up at once, without a notice.
        report(UnityAdsAdapterResultError);
        return;
    }
    m_Ad = std::make_unique<AdNotice>(Native::getPlacementIdByType(type), m_AdSeconds, describeResult(result),
                                      [this, result] { report(result); });
    m_Ad->open();
}

void DesktopHostActivity::report(int32_t result)
{
    // The delegate is loaded when the task runs, so an address set after this post but before the
    // task is the one used.
    m_Worker.post([this, result] { nativeDidUnityAdsFinish(m_Delegate.load(), result); });
}

bool DesktopHostActivity::isNetworkAvailable()
{
    return m_State->networkUp.load();
}

void DesktopHostActivity::faSetCurrentScreen(const std::string& screenName, const std::string& screenClass)
{
    m_Worker.post([screenName, screenClass] { nativeSetCurrentScreen(screenName, screenClass); });
}

} // namespace host
