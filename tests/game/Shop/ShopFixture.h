#pragma once

#include "Support/GameTest.h"
#include "Support/RecordingGameServices.h"

#include "Platform/PlatformDoubles.h"
#include "Shop/ShopHost.h"

class BuffInfoBoard;
class BuffInfo;

// The buff board on a data folder of its own (a small stage catalogue, a
// buff list with round prices, the shop's texts), in a running scene of a
// headless director, with the host, analytics and game services recorded.
// No pictures: the board's sprites are empty and its buttons are driven by
// calling their handlers.
class ShopFixture : public GameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new board as the only child of a new running scene.
    BuffInfoBoard* showBoard(bool adBuffGranted = false, bool noNetwork = false);
    // Replaces the scene with an empty one, so the board is destroyed.
    void leaveBoard();
    void setTotalStars(int stars);
    static void setCoins(int coins);

    ShopHost m_Host;
    RecordingAnalytics m_Analytics;
    RecordingGameServices m_Services;
};
