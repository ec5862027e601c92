#pragma once

// One timeline entry: who enters, when, on which track, how strong, how it
// looks and how fast it walks. Owned by StageManager's queue until released.
struct StageData {
    // Opponent kind, 0 to 13.
    int npcType = 0;
    // Seconds from the start of the timeline.
    float enterTime = 0.0f;
    // 1 left, 2 middle, 0 right.
    int track = 0;
    int hp = 0;
    // Key in the animation catalogue; 0 for none.
    int animSn = 0;
    // Seconds of walking after the rise; 0 for the kind's default.
    float displayTime = 0.0f;
};
