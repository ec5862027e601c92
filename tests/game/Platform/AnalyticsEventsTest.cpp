/*
 * Checks the exact text that reaches the analytics recorder for each call. Stage events are named
 * from the stage number, the speed and the action, as in stage_3_2x_fail, and values carry a type
 * mark: i for whole numbers, d for decimals, s for text. Renaming an event or parameter, or
 * changing a value's type, breaks these expectations.
 */
#include "Platform/AnalyticsEvents.h"

#include "Platform/PlatformTest.h"

#include <functional>

namespace {

using Lines = std::vector<std::string>;

class AnalyticsEventsTest : public PlatformTest {};

TEST_F(AnalyticsEventsTest, EveryEventHasItsNameAndParametersForStagesAndSpeeds)
{
    // The call is stored as a function because the reports take different arguments. An empty list
    // in sent means that the call must send nothing.
    struct Case {
        std::function<void()> send;
        Lines sent;
    };
    // The less obvious rows: a clear with 0 or 1 star sends nothing; 2500 passed to tipViewTime is
    // sent as 2.5; a speed value outside the known modes is named 1x; earnVirtualCurrency puts the
    // stage and speed into a parameter key, not the event name. stageBuff sends two events, one
    // for the buff and one for the coins spent, and calls 7 an ad_buff but 3 a plain buff.
    const Case cases[] = {
        {[] { AnalyticsEvents::stageFail(3, Speed2x, 4); }, {"stage_3_2x_fail value=i:4"}},
        {[] { AnalyticsEvents::stageSurvivalTime(3, Speed2x, 12.5); }, {"stage_3_2x_survival_time value=d:12.5"}},
        {[] { AnalyticsEvents::stageEnd(12, Speed1x, true); }, {"stage_12_1x_clear value=d:1"}},
        {[] { AnalyticsEvents::stageEnd(26, SpeedSlow, false); }, {"stage_26_slow_fail value=d:1"}},
        {[] { AnalyticsEvents::stageStarsClear(5, Speed1x, 1); }, {}},
        {[] { AnalyticsEvents::stageStarsClear(5, Speed1x, 2); }, {"stage_5_1x_2stars_clear value=d:1"}},
        {[] { AnalyticsEvents::stageStarsClear(25, Speed2x, 3); }, {"stage_25_2x_3stars_clear value=d:1"}},
        {[] { AnalyticsEvents::stageStarsClear(27, Speed1x, 0); }, {}},
        {[] { AnalyticsEvents::stageAdBuffClear(12, Speed1x, 8, 2); }, {"stage_12_1x_ad_buff_8_clear value=i:2"}},
        {[] { AnalyticsEvents::earnVirtualCurrency(7, SpeedSlow, 120); },
         {"earn_virtual_currency virtual_currency_name=s:coin value=i:120 stage_7_slow=d:1"}},
        {[] { AnalyticsEvents::watchAdButtonClick(9, Speed2x); }, {"stage_9_2x_watch_ad_button_click value=d:1"}},
        {[] { AnalyticsEvents::tipViewTime(1, Speed1x, 2500.0); }, {"stage_1_1x_tip_view_time value=d:2.5"}},
        {[] { AnalyticsEvents::challengeTimes(4, SpeedSlow); }, {"stage_4_slow_challenge_times value=d:1"}},
        {[] { AnalyticsEvents::challengeTimes(4, static_cast<SpeedMode>(9)); },
         {"stage_4_1x_challenge_times value=d:1"}},
        {[] { AnalyticsEvents::stageBuff(12, Speed1x, 7, 300); },
         {"stage_12_1x_ad_buff_7 value=i:300",
          "spend_virtual_currency item_name=s:stage_12_1x_ad_buff_7 virtual_currency_name=s:coin value=i:300"}},
        {[] { AnalyticsEvents::stageBuff(20, Speed2x, 3, 80); },
         {"stage_20_2x_buff_3 value=i:80",
          "spend_virtual_currency item_name=s:stage_20_2x_buff_3 virtual_currency_name=s:coin value=i:80"}},
        {[] { AnalyticsEvents::pauseButtonClick(); }, {"pause_button_click value=d:1"}},
        {[] { AnalyticsEvents::giveUpButtonClick(); }, {"give_up_button_click value=d:1"}},
        {[] { AnalyticsEvents::settingButtonClick(); }, {"setting_button_click value=d:1"}},
        {[] { AnalyticsEvents::rankingButtonClick(); }, {"ranking_button_click value=d:1"}},
        {[] { AnalyticsEvents::creditButtonClick(); }, {"credit_button_click value=d:1"}},
        {[] { AnalyticsEvents::controlTipButtonClick(); }, {"control_tip_button_click value=d:1"}},
        {[] { AnalyticsEvents::monsterTipButtonClick(); }, {"monster_tip_button_click value=d:1"}},
    };
    for (const Case& c : cases) {
        // Each row is compared with the full list of events, so what the previous row sent must go
        // first.
        m_Analytics.clear();
        c.send();
        // The failure message names the first expected event; the empty case is handled apart
        // because front() on an empty vector is undefined.
        EXPECT_EQ(m_Analytics.events(), c.sent) << (c.sent.empty() ? "(nothing)" : c.sent.front());
    }
}

TEST_F(AnalyticsEventsTest, AStageStartedAtSlowSpeedWithTwoBuffs)
{
    AnalyticsEvents::stageBuff(6, SpeedSlow, 1, 100);
    // A price of 0 still produces both events, including the currency one with value 0.
    AnalyticsEvents::stageBuff(6, SpeedSlow, 8, 0);
    AnalyticsEvents::challengeTimes(6, SpeedSlow);
    // The comparison covers order too: both events of the first buff, both of the second, then the
    // stage start.
    EXPECT_EQ(m_Analytics.events(),
              (Lines{"stage_6_slow_buff_1 value=i:100",
                     "spend_virtual_currency item_name=s:stage_6_slow_buff_1 virtual_currency_name=s:coin value=i:100",
                     "stage_6_slow_ad_buff_8 value=i:0",
                     "spend_virtual_currency item_name=s:stage_6_slow_ad_buff_8 virtual_currency_name=s:coin value=i:0",
                     "stage_6_slow_challenge_times value=d:1"}));
}

TEST_F(AnalyticsEventsTest, ScreenReportsNameTheScreenAndItsClass)
{
    AnalyticsEvents::screenStart();
    AnalyticsEvents::screenStageList();
    AnalyticsEvents::screenBuyBuff();
    AnalyticsEvents::screenSetting();
    AnalyticsEvents::screenGame();
    AnalyticsEvents::screenEnd();
    using Screen = std::pair<std::string, std::string>;
    // Buy buff and setting are reported under StageListLayer, the same class as the stage list, so
    // the screen name is what tells the three apart.
    EXPECT_EQ(m_Host.screens, (std::vector<Screen>{{"start", "StartLayer"},
                                                   {"stage list", "StageListLayer"},
                                                   {"buy buff", "StageListLayer"},
                                                   {"setting", "StageListLayer"},
                                                   {"game", "GameLayer"},
                                                   {"end", "EndLayer"}}));
}

} // namespace
