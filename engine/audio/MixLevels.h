#pragma once
// The mixer's level for each channel at the player's full volume. The
// generated music and effects are mastered so that the music plus any one
// effect at these levels stays below full scale.
namespace engine {

constexpr float MusicMixLevel = 0.6f;
constexpr float EffectMixLevel = 0.8f;

} // namespace engine
