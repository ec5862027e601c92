/*
 * Builds flat lists of sprite frames, each paired with its sheet, and of plain file paths, from
 * the constant tables below and a loaded GameData. fixedFrames and fixedFiles need the tables
 * alone, while dataFrames and dataFiles follow what the data names. The frame builders and
 * sheetPaths fill the same sheet formats through withLanguage and withNumber, which keeps the
 * sheet strings of both sides equal. No state is kept between calls. Only dataFiles removes
 * duplicates, so a user of the other lists must cope with repeats.
 */
#include "AssetNames.h"

#include "Data/AreaRow.h"
#include "Data/OpponentSheets.h"
#include "Util.h"

#include <cstdio>
#include <set>

namespace AssetGen {

namespace {

// These go into the sheet once, for all languages. A picture that carries words belongs in
// IngameWordFrames instead, or every language would show the same one.
const char* const IngameFrames[] = {
    "life_line.png",
    "btn_pause.png",
    "btn_pause_press.png",
    "icon_monster_count.png",
    "icon_timer.png",
    "btn_bomb.png",
    "valkan_heart_full.png",
    "valkan_stand_0.png",
    "valkan_stand_1.png",
    "valkan_attack_right.png",
    "valkan_attack_left.png",
    "valkan_push_right.png",
    "valkan_push_left.png",
    "valkan_victory.png",
    "valkan_game_over.png",
    "dialog_box.png",
    "exclamation_mark.png",
    "shadow.png",
    "slash.png",
    "coin.png",
    "cannon_blast.png",
    "img_bigstar_on.png",
    "img_bigstar_off.png",
    "line.png",
    // Pillars and road sections appear in one area only, but their pooled
    // nodes outlive a stage, so they live in the sheet every stage loads.
    "section.png",
    "pillar.png",
};

// Repeated for each language in that language's own sheet. A bare name such as "combo.png"
// therefore stands for several frames, and only sheet and name together identify one.
const char* const IngameWordFrames[] = {
    "combo.png",
    "miss.png",
    "pause.png",
    "btn_recovery.png",
    "btn_recovery_press.png",
    "btn_exit.png",
    "btn_exit_press.png",
    "btn_again.png",
    "btn_again_press_.png",
    "btn_watchad_getbuff.png",
    "btn_watchad_getbuff_press.png",
    "img_clear.png",
    "img_clear_on.png",
    "img_nodamge.png",
    "img_nodamge_on.png",
    "img_fullcombo.png",
    "img_fullcombo_on.png",
    "img_win_remove_ad.png",
};

const char* const StartFrames[] = {"start.png", "btn_gpgs.png", "btn_gpgs_press.png", "check_gpgs.png"};

const char* const StageListFrames[] = {
    "bg.png",
    "btn_setting.png",
    "btn_setting_press.png",
    "btn_rank.png",
    "btn_rank_press.png",
    "btn_home.png",
    "btn_home_press.png",
    "btn_speed0.png",
    "btn_speed0_press.png",
    "btn_speed1.png",
    "btn_speed1_press.png",
    "btn_speed2.png",
    "btn_speed2_press.png",
    "box_area.png",
    "box_stage.png",
    "box_stage_press.png",
    "box_stars.png",
    "lock.png",
    "star_empty.png",
    "star_full.png",
    "star_full_2x.png",
    "box_buff.png",
    "box_buff_title.png",
    "box_bufficon.png",
    "box_buffinfo.png",
    "btn_fight.png",
    "btn_fight_press.png",
    "btn_cancel.png",
    "btn_cancel_press.png",
    "btn_watch_ad.png",
    "btn_watch_ad_press.png",
    "check.png",
    "lock_ad.png",
};

// Default stand frames of the opponent kinds, used when an entry has no
// animation.
const char* const DefaultOpponentFrames[] = {
    "m0_villager1_2.png",  "m1_deebay1_2.png", "m2_shape1_2.png", "m3_ghost1_1.png",
    "m4_shadow1_1.png",    "m5_jump1_1.png",   "m6_fire1_2.png",  "m8_bomb1_1.png",
    "m10_villager3_1.png", "m9_boss1_1.png",   "m3_ghost3_1.png", "m5_jump3_1.png",
};

// Frames of a walk cycle drawn for every opponent sheet, whatever the
// animation list names.
constexpr int WalkFrames = 3;

// Taken literally, with no formatting, so a path with "%s" or "%d" belongs in one of the two
// tables below. Pictures, a font, sounds and music are mixed here, and only the path tells them
// apart.
const char* const PlainFiles[] = {
    "res/start/splash.png",
    "res/game/game_over.png",
    "res/victory/victory.png",
    "res/tip/btn_next.png",
    "res/tip/btn_next_press.png",
    "res/setting/box_credits.png",
    "res/setting/box_credits_2.png",
    "res/setting/box_info.png",
    "res/setting/box_setting.png",
    "res/setting/box_settinglist.png",
    "res/setting/box_settinglist_press.png",
    "res/setting/btn_small.png",
    "res/setting/btn_small_press.png",
    "res/setting/icon_o.png",
    "res/setting/off.png",
    "res/setting/on.png",
    "res/stagelist/arraw_l.png",
    "res/stagelist/arraw_l_press.png",
    "res/stagelist/arraw_r.png",
    "res/stagelist/arraw_r_press.png",
    "res/stagelist/coin_large.png",
    "res/stagelist/coin_num.png",
    "res/stagelist/point_arrow.png",
    "res/valkan/combo_num.png",
    "res/npc/mob_blood_num.png",
    "res/font/font_ingame.fnt",
    "res/sound/se_confirm.mp3",
    "res/sound/se_cancel.mp3",
    "res/sound/se_explosion.mp3",
    "res/sound/se_hurt.mp3",
    "res/sound/se_jump.mp3",
    "res/sound/se_push.mp3",
    "res/sound/se_show.mp3",
    "res/sound/se_stagestart.mp3",
    "res/sound/se_sword.wav",
    "res/sound/se_hit.mp3",
    "res/sound/se_miss.mp3",
    "res/sound/se_kill.mp3",
    "res/sound/se_coin.mp3",
    "res/sound/se_combo.mp3",
    "res/music/bgm_main.mp3",
    "res/music/bgm_fail.mp3",
    "res/music/bgm_victory.mp3",
    "res/music/bgm_ending.mp3",
};

// Each entry holds exactly one "%s", which withLanguage fills, so every language adds eight paths.
const char* const LanguageFiles[] = {
    "res/stagelist/%s/unlock_easymode.png", "res/stagelist/%s/unlock_speedmode.png",
    "res/font/%s/font_title.fnt",           "res/font/%s/font_stage.fnt",
    "res/font/%s/font_buff_title.fnt",      "res/font/%s/font_buff_info.fnt",
    "res/font/%s/font_setting_menu.fnt",    "res/font/%s/font_tips.fnt",
};

// The format takes the number in "%d"; first and last are both included.
struct NumberedFile {
    const char* format;
    int first;
    int last;
};
// These give 12, 5 and 20 paths, 37 in all. Numbers are not padded: "ending_1.png" up to
// "ending_12.png".
const NumberedFile NumberedFiles[] = {
    {"res/ending/ending_%d.png", 1, 12},
    {"res/tip/tips_base_%d.png", 1, 5},
    {"res/tip/tips_monster_%d.png", 1, 20},
};

} // namespace

// The format goes straight to snprintf, so it may hold one "%s" and no other conversion. A result
// over 255 characters is cut without notice.
std::string withLanguage(const char* format, const std::string& language)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, language.c_str());
    return buffer;
}

std::string withNumber(const char* format, int number)
{
    // Formats with the number twice ("area%d/scene_%d") take it in both places.
    char buffer[256];
    // A format with a single "%d" leaves the second argument unused, which printf allows. Number 3
    // turns SceneSheet into "res/scene/area3/scene_3.plist" and "res/tip/tips_base_%d.png" into
    // "res/tip/tips_base_3.png".
    std::snprintf(buffer, sizeof buffer, format, number, number);
    return buffer;
}

// The order of the tests matters: a listed stem wins over the boss prefix, and the in-game sheet
// takes whatever is left, so the result is never empty for an unknown name.
std::string sheetForOpponentFrame(const std::string& frame)
{
    const std::string_view stem = AuthoredData::opponentSheetStemOf(frame);
    if (!stem.empty())
        return AuthoredData::opponentSheetPath(stem);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. "m9_boss1_1.png" lands in the m9_boss5 sheet unless a listed stem has claimed it
    // above.
    if (frame.rfind("m9_boss", 0) == 0)
        return "res/npc/m9_boss5.plist";
    return IngameSheet;
}

// The same frame can come up twice, once as a default opponent frame and again from the walk
// cycle: "m1_deebay1_2.png" does so if m1_deebay1 is a listed stem.
std::vector<NamedFrame> fixedFrames()
{
    std::vector<NamedFrame> frames;
    for (const char* f : IngameFrames)
        frames.push_back({IngameSheet, f});
    // Each language adds 18 word frames and 4 start frames, 22 in all, under sheet paths of its
    // own.
    for (const auto& language : Languages) {
        for (const char* f : IngameWordFrames)
            frames.push_back({withLanguage(IngameWordSheet, language), f});
        for (const char* f : StartFrames)
            frames.push_back({withLanguage(StartSheet, language), f});
    }
    for (const char* f : StageListFrames)
        frames.push_back({StageListSheet, f});
    for (const char* f : DefaultOpponentFrames)
        frames.push_back({sheetForOpponentFrame(f), f});
    // Walk frames count from 1, so the stem "m1_deebay2" gives "m1_deebay2_1.png" to
    // "m1_deebay2_3.png".
    for (const std::string_view stem : AuthoredData::OpponentSheetStems)
        for (int i = 1; i <= WalkFrames; ++i)
            frames.push_back(
                {AuthoredData::opponentSheetPath(stem), std::string(stem) + "_" + std::to_string(i) + ".png"});
    return frames;
}

std::vector<NamedFrame> dataFrames(const GameData& data)
{
    std::vector<NamedFrame> frames;
    for (const auto& area : data.areas) {
        std::string sheet = withNumber(SceneSheet, area.sn);
        std::string prefix = "area_" + std::to_string(area.sn) + "_";
        frames.push_back({sheet, prefix + "sky.png"});
        frames.push_back({sheet, prefix + "road.png"});
        // Only areas with an upper road get this frame. The test is shared with the authored data
        // code, so the two cannot disagree on which areas those are.
        if (AuthoredData::hasUpperRoad(area.sn))
            frames.push_back({sheet, prefix + "road_up.png"});
        // Each prefix ends in an underscore because the number is appended directly. Area 3 with a
        // sideCoverCount of 2 gives "area_3_side_cover_1.png" and "area_3_side_cover_2.png"; a
        // count of 0 gives none.
        const std::pair<const char*, int> kinds[] = {{"road_cover_", area.roadCoverCount},
                                                     {"side_cover_", area.sideCoverCount},
                                                     {"side_item_", area.sideItemCount},
                                                     {"road_item_", area.roadItemCount}};
        for (const auto& [kind, count] : kinds)
            for (int i = 1; i <= count; ++i)
                frames.push_back({sheet, prefix + kind + std::to_string(i) + ".png"});
    }
    // Animation names already carry their extension and are used as written. A name shared by two
    // animations is listed twice.
    for (const auto& [sn, names] : data.anims)
        for (const auto& name : names)
            frames.push_back({sheetForOpponentFrame(name), name});
    // Icon names, unlike animation names, come without an extension, so it is added here.
    for (const auto& icon : data.buffIcons)
        frames.push_back({BuffIconSheet, icon + ".png"});
    return frames;
}

std::vector<std::string> fixedFiles()
{
    std::vector<std::string> files(std::begin(PlainFiles), std::end(PlainFiles));
    for (const auto& language : Languages)
        for (const char* f : LanguageFiles)
            files.push_back(withLanguage(f, language));
    for (const auto& numbered : NumberedFiles)
        for (int i = numbered.first; i <= numbered.last; ++i)
            files.push_back(withNumber(numbered.format, i));
    return files;
}

// The set is needed because stages share music and loadGameData adds the stages once per language.
// It also leaves the result sorted by path. A stage with no music is skipped, or the bare folder
// "res/music/" would be listed as a file.
std::vector<std::string> dataFiles(const GameData& data)
{
    std::set<std::string> music;
    for (const auto& stage : data.stages)
        if (!stage.bgmFileName.empty())
            music.insert("res/music/" + stage.bgmFileName);
    return {music.begin(), music.end()};
}

// Opponent sheets come from the stem list alone. The boss sheet that sheetForOpponentFrame names
// by hand is therefore listed only while "m9_boss5" is one of the stems, so keep the two in step.
std::vector<std::string> sheetPaths(const GameData& data)
{
    std::vector<std::string> sheets = {IngameSheet, StageListSheet, BuffIconSheet};
    for (const auto& language : Languages) {
        sheets.push_back(withLanguage(IngameWordSheet, language));
        sheets.push_back(withLanguage(StartSheet, language));
    }
    for (const auto& area : data.areas)
        sheets.push_back(withNumber(SceneSheet, area.sn));
    for (const std::string_view stem : AuthoredData::OpponentSheetStems)
        sheets.push_back(AuthoredData::opponentSheetPath(stem));
    return sheets;
}

} // namespace AssetGen
