/*
 * Turns one attack's outcome into sounds: a miss or a kill plays at once and marks the attack
 * answered, and the end of an unanswered one plays the hit.
 */
#include "PlaySounds.h"

#include "engine/audio/Audio.h"

namespace PlaySounds {

namespace {

// Play runs on the main thread only.
bool s_InAttack = false;
bool s_Answered = false;

void play(const std::string& path)
{
    engine::Audio::getInstance().playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

} // namespace

void beginAttack()
{
    s_InAttack = true;
    s_Answered = false;
}

void endAttack()
{
    if (s_InAttack && !s_Answered) {
        play(HitSound);
    }
    s_InAttack = false;
}

void miss()
{
    s_Answered = true;
    play(MissSound);
}

void kill(int combo)
{
    s_Answered = true;
    // 10 and 20 take the combo effect, 11 the kill; 0 is kept out because 0 % 10 is 0 too.
    play(combo > 0 && combo % ComboStep == 0 ? ComboSound : KillSound);
    play(CoinSound);
}

} // namespace PlaySounds
