#pragma once
// Every file and sprite frame the game loads by name, written once here and
// used both to draw the tree and to check it. Names are the game's own,
// odd spellings included ("arraw_l.png", "btn_again_press_.png").
#include "GameData.h"

#include <string>
#include <vector>

namespace AssetGen {

struct NamedFrame {
    std::string sheet; // the .plist that holds the frame
    std::string frame;
};

// Sheets by role; "%s" is a language code, "%d" an area number.
inline const char* const IngameSheet = "res/game/ingame.plist";
inline const char* const IngameWordSheet = "res/game/%s/ingame_word.plist";
inline const char* const SceneSheet = "res/scene/area%d/scene_%d.plist";
inline const char* const StartSheet = "res/start/%s/main.plist";
inline const char* const StageListSheet = "res/stagelist/stagelist.plist";
inline const char* const BuffIconSheet = "res/stagelist/buff_icon.plist";

// Frames with fixed names, each with the sheet that holds it, languages
// expanded.
std::vector<NamedFrame> fixedFrames();

// Frames the data decides: area scenery by the area list's counts,
// animation frames of the animation list, buff icons of the buff list.
std::vector<NamedFrame> dataFrames(const GameData& data);

// Plain files: pictures, digit strips, bitmap fonts, sounds and music with
// fixed names, formats expanded over languages and numbers.
std::vector<std::string> fixedFiles();

// Files the data decides: each stage's music.
std::vector<std::string> dataFiles(const GameData& data);

// Every sheet path, languages and areas expanded.
std::vector<std::string> sheetPaths(const GameData& data);

// The opponent sheet that holds an animation frame: the sheet whose stem
// starts the frame name ("m1_deebay2_3.png" -> m1_deebay2), the boss sheet
// for the boss's stand frame, and the in-game sheet for a frame that names
// no sheet.
std::string sheetForOpponentFrame(const std::string& frame);

std::string withLanguage(const char* format, const std::string& language);
std::string withNumber(const char* format, int number);

} // namespace AssetGen
