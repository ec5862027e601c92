#pragma once

// The play screen's numbers in one place: the drawing order of its parts,
// where the heads-up display sits, and the lifetime counts that unlock
// achievements. Positions are in design units (640 x 1136, origin bottom
// left); "from the top" ones are subtracted from the visible height.

// Drawing order, back to front (the layer's local z-orders).
namespace PlayZ {

constexpr int Sky = 1000;
// Scenery and opponents still behind the crest of the road.
constexpr int BehindRoadFirst = 1001;
constexpr int BehindRoadLast = 1999;
constexpr int Road = 2000; // the road and its upper part
constexpr int RoadClip = 2001;
constexpr int LifeLine = 3000;
// On the road, nearer ones in front: opponents, pillars and section marks
// over the whole range, decorations below the adornments.
constexpr int OnRoadFirst = 3001;
constexpr int DecorationLast = 3300;
constexpr int AdornmentFirst = 3301;
constexpr int OnRoadLast = 3999;
constexpr int CannonBlast = OnRoadLast; // over everything on the road, under the hero
constexpr int Hero = 4000;
constexpr int Combo = 4500;
constexpr int Hearts = 5000;
constexpr int Hud = 5500;     // pause and cannon buttons, the count
constexpr int Overlay = 6000; // the count's clip, pause, victory and game over
constexpr int Tips = 7000;
constexpr int Black = 8000;         // the opening's and the ending's black
constexpr int PauseOverTips = 8500; // a pause while the tips cover the road

} // namespace PlayZ

namespace PlayLayout {

constexpr float ComboY = 530.0f;
constexpr float PauseButtonInset = 53.0f; // from the top right corner, to its centre
constexpr float CountIconX = 24.0f;
constexpr float CountIconFromTop = 87.0f;
constexpr float CountLabelX = 127.0f;
constexpr float CountLabelFromTop = 90.0f;
constexpr float ClockLabelX = 104.0f; // the unlimited stage's clock beside its icon
constexpr float ClockLabelFromTop = 87.0f;
constexpr float CannonButtonInset = 5.0f; // from the screen's side
constexpr float CannonButtonY = 711.0f;
constexpr float HeartsY = 57.0f;

} // namespace PlayLayout

// Lifetime counts past which an achievement unlocks.
namespace PlayAchievements {

constexpr int UnlimitedGamesPast = 9; // the 10th unlimited game
constexpr int LostGamesPast = 99;     // the 100th lost stage

} // namespace PlayAchievements
