#pragma once
// The short effects that tell a player what a tap did, over the swish every
// tap makes: a hit that lands, a miss, a kill with the coins it sprays, and
// each tenth step of a combo. The coin effect opens with a short rest of its
// own, so it follows the kill without a timer.
#include <string>

namespace PlaySounds {

inline const std::string HitSound = "res/sound/se_hit.mp3";
inline const std::string MissSound = "res/sound/se_miss.mp3";
inline const std::string KillSound = "res/sound/se_kill.mp3";
inline const std::string CoinSound = "res/sound/se_coin.mp3";
inline const std::string ComboSound = "res/sound/se_combo.mp3";
// The stage's music follows the opening sting by this much.
constexpr float StingSeconds = 1.0f;
// The combo effect takes the kill's place at every multiple of this.
constexpr int ComboStep = 10;

// Around one tap's attack: one that neither missed nor killed landed a hit.
void beginAttack();
void endAttack();
void miss();
// A monster killed, with the combo count it made.
void kill(int combo);

} // namespace PlaySounds
