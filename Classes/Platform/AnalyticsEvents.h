#pragma once

#include "Manager/SpeedMode.h"

#include <string>

// Every analytics event and screen report the game sends, one function
// each, so that the scenes never spell an event name. Names are built at
// the moment of sending from the stage number, the speed label ("1x", "2x",
// "slow") and the buff type; unless noted an event carries one parameter
// "value".
class AnalyticsEvents {
public:
    // "1x", "2x" or "slow"; "1x" for any other value.
    static const char* speedLabel(SpeedMode speed);
    // Advertisement buffs are types 7 and 8.
    static bool isAdBuffType(int buffType);

    // --- Stage end (GameLayer) ---
    // "stage_%d_%s_fail", int: monsters not yet gone, villagers not counted.
    static void stageFail(int stageSn, SpeedMode speed, int monstersLeft);
    // "stage_%d_%s_survival_time", double: seconds played in this attempt.
    static void stageSurvivalTime(int stageSn, SpeedMode speed, double seconds);
    // "stage_%d_%s_clear", or "stage_%d_%s_fail" for the unlimited stage; double 1.0.
    static void stageEnd(int stageSn, SpeedMode speed, bool cleared);
    // "stage_%d_%s_2stars_clear" or "stage_%d_%s_3stars_clear"; nothing for other counts.
    static void stageStarsClear(int stageSn, SpeedMode speed, int stars);
    // "stage_%d_%s_ad_buff_%d_clear", int: the stars earned this time.
    static void stageAdBuffClear(int stageSn, SpeedMode speed, int buffType, int stars);
    // "earn_virtual_currency": "virtual_currency_name" "coin", "value" int,
    // then "stage_%d_%s" double 1.0. The last step of every won stage.
    static void earnVirtualCurrency(int stageSn, SpeedMode speed, int coinsGained);
    // "stage_%d_%s_watch_ad_button_click", double 1.0.
    static void watchAdButtonClick(int stageSn, SpeedMode speed);
    // "stage_%d_%s_tip_view_time", double: the milliseconds divided by 1000.
    static void tipViewTime(int stageSn, SpeedMode speed, double milliseconds);

    // --- Stage start (buff page, retry) ---
    // "stage_%d_<speed>_challenge_times", double 1.0.
    static void challengeTimes(int stageSn, SpeedMode speed);
    // One selected buff card: "stage_%d_<speed>_buff_%d" (or "_ad_buff_%d"
    // for an advertisement buff), int: the price; then
    // "spend_virtual_currency" naming that event as its item.
    static void stageBuff(int stageSn, SpeedMode speed, int buffType, int price);
    // "spend_virtual_currency": "item_name" text, "virtual_currency_name" "coin", "value" int.
    static void spendVirtualCurrency(const std::string& itemName, int price);

    // --- Buttons, double 1.0 ---
    static void pauseButtonClick();
    static void giveUpButtonClick();
    static void settingButtonClick();
    static void rankingButtonClick();
    static void creditButtonClick();
    static void controlTipButtonClick();
    static void monsterTipButtonClick();

    // --- Screen reports, through the host ---
    static void screenStart();
    static void screenStageList();
    static void screenBuyBuff();
    static void screenSetting();
    static void screenGame();
    static void screenEnd();
};
