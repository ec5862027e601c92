/*
 * Composes event names from stage, speed and buff type and hands them to Analytics, while screen
 * reports go to the host through Native. The type of the value matters as much as the name: an
 * int32_t selects the integer overload and a double the floating one. Buying a buff sends two
 * events, the second naming the first as its item.
 */
#include "Platform/AnalyticsEvents.h"

#include "Platform/Analytics.h"
#include "Platform/Native.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Lets the compiler check the arguments against the pattern; 1 is the pattern's position and 2 the
// first variable argument's. The attribute sits on a separate declaration because GCC rejects it
// in this place on a definition.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

std::string format(const char* pattern, ...)
{
    char buffer[128];
    va_list args;
    va_start(args, pattern);
    // Writes at most 128 bytes including the terminator, so a longer name is cut to 127
    // characters.
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

void click(const char* event)
{
    // The literal is a double, so a click goes out through the floating overload.
    Analytics::logEvent(event, "value", 1.0);
}

} // namespace

const char* AnalyticsEvents::speedLabel(SpeedMode speed)
{
    switch (speed) {
    case Speed2x:
        return "2x";
    case SpeedSlow:
        return "slow";
    default:
        return "1x";
    }
}

bool AnalyticsEvents::isAdBuffType(int buffType)
{
    return buffType == 7 || buffType == 8;
}

void AnalyticsEvents::stageFail(int stageSn, SpeedMode speed, int monstersLeft)
{
    // Stage 12 at double speed with 5 monsters left sends "stage_12_2x_fail" with the integer 5.
    // The braces also refuse a narrowing conversion at compile time.
    Analytics::logEvent(format("stage_%d_%s_fail", stageSn, speedLabel(speed)), "value", int32_t{monstersLeft});
}

void AnalyticsEvents::stageSurvivalTime(int stageSn, SpeedMode speed, double seconds)
{
    Analytics::logEvent(format("stage_%d_%s_survival_time", stageSn, speedLabel(speed)), "value", seconds);
}

void AnalyticsEvents::stageEnd(int stageSn, SpeedMode speed, bool cleared)
{
    // With cleared false the name equals the one stageFail builds, but the value is the double 1.0
    // instead of an integer count.
    Analytics::logEvent(format("stage_%d_%s_%s", stageSn, speedLabel(speed), cleared ? "clear" : "fail"), "value", 1.0);
}

void AnalyticsEvents::stageStarsClear(int stageSn, SpeedMode speed, int stars)
{
    // One star sends nothing from here. Three stars on stage 4 in slow mode give
    // "stage_4_slow_3stars_clear".
    if (stars == 2 || stars == 3) {
        Analytics::logEvent(format("stage_%d_%s_%dstars_clear", stageSn, speedLabel(speed), stars), "value", 1.0);
    }
}

void AnalyticsEvents::stageAdBuffClear(int stageSn, SpeedMode speed, int buffType, int stars)
{
    // The buff type is not checked here, so the caller must pass an advertisement type for the
    // name to be true. Type 7 on stage 3 at normal speed gives "stage_3_1x_ad_buff_7_clear".
    Analytics::logEvent(format("stage_%d_%s_ad_buff_%d_clear", stageSn, speedLabel(speed), buffType), "value",
                        int32_t{stars});
}

void AnalyticsEvents::earnVirtualCurrency(int stageSn, SpeedMode speed, int coinsGained)
{
    // The stage's parameter is named by a text of its own, built here and
    // kept by the parameter until the kit has taken the event.
    Analytics::logEvent("earn_virtual_currency", {
                                                     {"virtual_currency_name", std::string("coin")},
                                                     {"value", int32_t{coinsGained}},
                                                     {format("stage_%d_%s", stageSn, speedLabel(speed)), 1.0},
                                                 });
}

void AnalyticsEvents::watchAdButtonClick(int stageSn, SpeedMode speed)
{
    Analytics::logEvent(format("stage_%d_%s_watch_ad_button_click", stageSn, speedLabel(speed)), "value", 1.0);
}

void AnalyticsEvents::tipViewTime(int stageSn, SpeedMode speed, double milliseconds)
{
    // The caller measures in milliseconds but the event carries seconds: 2500 is sent as 2.5.
    Analytics::logEvent(format("stage_%d_%s_tip_view_time", stageSn, speedLabel(speed)), "value",
                        milliseconds / 1000.0);
}

void AnalyticsEvents::challengeTimes(int stageSn, SpeedMode speed)
{
    Analytics::logEvent(format("stage_%d_%s_challenge_times", stageSn, speedLabel(speed)), "value", 1.0);
}

void AnalyticsEvents::stageBuff(int stageSn, SpeedMode speed, int buffType, int price)
{
    // Both patterns must take the same three arguments in the same order, because the choice is
    // made at run time. On stage 3 at double speed, type 8 gives "stage_3_2x_ad_buff_8" and type 2
    // gives "stage_3_2x_buff_2".
    const std::string event = format(isAdBuffType(buffType) ? "stage_%d_%s_ad_buff_%d" : "stage_%d_%s_buff_%d", stageSn,
                                     speedLabel(speed), buffType);
    Analytics::logEvent(event, "value", int32_t{price});
    // The price goes out a second time, now as currency spent on the item named by the event
    // above.
    spendVirtualCurrency(event, price);
}

void AnalyticsEvents::spendVirtualCurrency(const std::string& itemName, int price)
{
    Analytics::logEvent("spend_virtual_currency", {
                                                      {"item_name", itemName},
                                                      {"virtual_currency_name", std::string("coin")},
                                                      {"value", int32_t{price}},
                                                  });
}

void AnalyticsEvents::pauseButtonClick()
{
    click("pause_button_click");
}
void AnalyticsEvents::giveUpButtonClick()
{
    click("give_up_button_click");
}
void AnalyticsEvents::settingButtonClick()
{
    click("setting_button_click");
}
void AnalyticsEvents::rankingButtonClick()
{
    click("ranking_button_click");
}
void AnalyticsEvents::creditButtonClick()
{
    click("credit_button_click");
}
void AnalyticsEvents::controlTipButtonClick()
{
    click("control_tip_button_click");
}
void AnalyticsEvents::monsterTipButtonClick()
{
    click("monster_tip_button_click");
}

void AnalyticsEvents::screenStart()
{
    // Unlike the events, this leaves through the host, which relays it back to
    // nativeSetCurrentScreen and from there to the kit.
    Native::faSetCurrentScreen("start", "StartLayer");
}
void AnalyticsEvents::screenStageList()
{
    Native::faSetCurrentScreen("stage list", "StageListLayer");
}
void AnalyticsEvents::screenBuyBuff()
{
    // Shares its class name with the stage list and setting reports, so only the first text tells
    // the three apart.
    Native::faSetCurrentScreen("buy buff", "StageListLayer");
}
void AnalyticsEvents::screenSetting()
{
    Native::faSetCurrentScreen("setting", "StageListLayer");
}
void AnalyticsEvents::screenGame()
{
    Native::faSetCurrentScreen("game", "GameLayer");
}
void AnalyticsEvents::screenEnd()
{
    Native::faSetCurrentScreen("end", "EndLayer");
}
