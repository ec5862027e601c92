#pragma once

#include "engine/base/Types.h"
#include "engine/scene/Node.h"

namespace engine {
class LabelAtlas;
class Sprite;
} // namespace engine

// The pop-up above the road: the combo count and its caption after a kill,
// the miss sign after a miss, each for 1 s with a little jump. Its content
// size follows what it shows, so an owner's middle-bottom anchor keeps it
// centred. The count itself is the player status's; the scene graph owns
// the node and its children.
class Combo : public engine::Node {
public:
    static constexpr float ShowDuration = 1.0f;
    static constexpr float JumpDuration = 0.25f;
    static constexpr float JumpHeight = 50.0f;

    static Combo* create();
    bool init() override;

    // The miss sign (true) or the current combo count (false), then a jump.
    void refresh(bool miss);
    // Hides the three parts at once; their pending hide actions keep running.
    void hide();
    // Restarts the jump from the ground, never from the air.
    void jump();

    engine::LabelAtlas* getComboNum() const { return m_ComboNum; }
    engine::Sprite* getComboWord() const { return m_ComboWord; }
    engine::Sprite* getMiss() const { return m_Miss; }
    bool isJumping() const { return m_IsJumping; }

protected:
    Combo() = default;

private:
    engine::Sprite* m_ComboWord = nullptr;
    engine::Sprite* m_Miss = nullptr;
    engine::LabelAtlas* m_ComboNum = nullptr;
    engine::Vec2 m_OriginPos;
    bool m_IsJumping = false;
};
