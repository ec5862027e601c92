#pragma once

#include "DesktopState.h"
#include "Platform/HostActivity.h"
#include "Worker.h"

#include <atomic>
#include <memory>

namespace host {

class AdNotice;

// The host activity on the desktop: the rewarded-advertisement stand-in,
// the network state and the screen-report relay. It answers through the
// game's entry points from its own thread, as the phone's host does.
class DesktopHostActivity : public HostActivity {
public:
    DesktopHostActivity(std::shared_ptr<DesktopState> state, float adSeconds);
    ~DesktopHostActivity() override;

    bool setUnityAdsDelegate(int64_t delegateAddress) override;
    bool isUnityAdsReady(int32_t type) override;
    void showUnityAds(int32_t type) override;
    bool isNetworkAvailable() override;
    void faSetCurrentScreen(const std::string& screenName, const std::string& screenClass) override;

    bool isShowingAd() const;
    bool isHostThread() const { return m_Worker.isWorkerThread(); }

private:
    void report(int32_t result);

    std::shared_ptr<DesktopState> m_State;
    float m_AdSeconds;
    // Written on the main thread, read on the worker when an answer goes out.
    std::atomic<int64_t> m_Delegate{0};
    std::unique_ptr<AdNotice> m_Ad;
    Worker m_Worker; // last: joined before the rest goes
};

} // namespace host
