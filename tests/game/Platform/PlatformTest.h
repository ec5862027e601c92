#pragma once

#include "Platform/PlatformDoubles.h"
#include "Support/GameTest.h"

// GameTest with the three outside parties replaced by doubles, the adapter
// and the bridge forgotten afterwards.
class PlatformTest : public GameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the game services as the host's entry point does.
    void initServices();
    // The kit reports the end of a sign-in; its work then runs on the next frame.
    void answerSignIn(int32_t status);

    ScriptedGamesKit m_Kit;
    RecordingHost m_Host;
    RecordingAnalytics m_Analytics;
    // Stand-ins for the host's opaque handles.
    int m_VirtualMachine = 0;
    int m_Environment = 0;
    int m_Activity = 0;
};
