/*
 * Has Native withdraw a delegate's registration when that delegate is destroyed.
 */
#include "Platform/UnityAdsAdapter.h"

#include "Platform/Native.h"

UnityAdsAdapterDelegate::~UnityAdsAdapterDelegate()
{
    Native::withdrawUnityAdsAdapterDelegate(this);
}
