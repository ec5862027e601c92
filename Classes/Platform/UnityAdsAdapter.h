#pragma once

#include <cstdint>

// The kind of advertisement; the game only ever shows the rewarded one.
enum UnityAdsAdapterType : int32_t {
    UnityAdsAdapterTypeVideo = 0,
    UnityAdsAdapterTypeRewardedVideo = 1,
};

// How an advertisement ended, as the host reports it. Any value other than
// these two means nothing was shown.
enum UnityAdsAdapterResult : int32_t {
    UnityAdsAdapterResultSkipped = 0,
    UnityAdsAdapterResultCompleted = 1,
    UnityAdsAdapterResultError = 2,
};

// Told when a rewarded advertisement ends, on the main thread. Registered
// with Native::setUnityAdsAdapterDelegate; the destructor withdraws the
// registration, so the host's late answer for a destroyed delegate is dropped.
class UnityAdsAdapterDelegate {
public:
    virtual ~UnityAdsAdapterDelegate();
    virtual void didUnityAdsFinish(UnityAdsAdapterResult result) {}

protected:
    UnityAdsAdapterDelegate() = default;
    UnityAdsAdapterDelegate(const UnityAdsAdapterDelegate&) = default;
    UnityAdsAdapterDelegate& operator=(const UnityAdsAdapterDelegate&) = default;
};
