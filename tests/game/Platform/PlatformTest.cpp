/*
 * Puts the doubles in place before each test and takes them out afterwards, and offers the shared
 * steps that start the services and finish a sign-in.
 */
#include "Platform/PlatformTest.h"

#include "Platform/Analytics.h"
#include "Platform/EntryPoints.h"
#include "Platform/GPGSAndroidAdapter.h"
#include "Platform/Native.h"

void PlatformTest::SetUp()
{
    GameTest::SetUp();
    GPGSAndroidAdapter::setKit(&m_Kit);
    Native::setHostActivity(&m_Host, HostHandles{&m_VirtualMachine, &m_Environment, &m_Activity});
    Analytics::setKit(&m_Analytics);
}

void PlatformTest::TearDown()
{
    // Comes while m_Kit is still set and alive, because the services object made by the kit holds
    // a reference to it.
    GPGSAndroidAdapter::DestroyInstance();
    GPGSAndroidAdapter::setKit(nullptr);
    Native::reset();
    Analytics::setKit(nullptr);
    GameTest::TearDown();
}

void PlatformTest::initServices()
{
    nativeInitGPGS(&m_Activity);
}

void PlatformTest::answerSignIn(int32_t status)
{
    m_Kit.answerSignIn(status);
    driver().step();
}
