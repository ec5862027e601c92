/*
 * Turns SDL key and controller events into pad actions, and pad actions into touches on the
 * running scene. The first half, actionFor, keeps state between events (which vertical arrows are
 * held), so it has to be given key releases as well as presses. The second half, perform, is
 * static: it finds the play layer afresh on each call and chooses the target from the layer's
 * state, testing for a pause first, then for tips, then for play. Back and ToggleFullscreen have
 * no touch, so perform returns false for them and the caller has to act on them.
 */
#include "PadInput.h"

#include "GameLayer.h"
#include "PauseLayer.h"
#include "TipLayer.h"
#include "TipPage.h"

#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"

namespace host {

namespace {

// Where the host's taps and swipes land, as fractions of the visible size:
// well inside each half and below the map cannon's buttons.
constexpr float TapX = 0.25f;
constexpr float GestureY = 0.42f;
// A swipe starts at mid-screen, so it ends at 0.3 or 0.7 of the width.
constexpr float SwipeLength = 0.2f;

// Null when no scene runs, or when the child under the tag is absent or of another type.
GameLayer* playLayer()
{
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene != nullptr ? dynamic_cast<GameLayer*>(scene->getChildByTag(GameLayer::Tag)) : nullptr;
}

engine::Vec2 centreOf(const engine::Node* node)
{
    const engine::Rect box = node->getBoundingBox();
    // The box is in the parent's space, so the parent converts it. This needs a parent, which is
    // why callers ask tappable first.
    return node->getParent()->convertToWorldSpace({box.getMidX(), box.origin.y + box.size.height * 0.5f});
}

bool tappable(const engine::Node* node)
{
    return node != nullptr && node->isVisibleInTree() && node->getParent() != nullptr;
}

// Plays the whole gesture within one call. Equal points make a tap with no move; otherwise one
// move to the midpoint comes between, so a left swipe on a width of 1000 goes 500, 400, 300.
void touch(const engine::Vec2& from, const engine::Vec2& to)
{
    engine::Director* director = engine::Director::getInstance();
    director->handleTouchBegan(PadInput::TouchId, from);
    if (from.x != to.x || from.y != to.y) {
        director->handleTouchMoved(PadInput::TouchId, (from + to) * 0.5f);
    }
    director->handleTouchEnded(PadInput::TouchId, to);
}

} // namespace

PadAction PadInput::keyAction(const SDL_KeyboardEvent& key)
{
    const SDL_Keycode code = key.keysym.sym;
    const bool down = key.type == SDL_KEYDOWN;
    // Comes before the release filter below, since a release must reach the flag to clear it.
    if (code == SDLK_UP || code == SDLK_DOWN) {
        (code == SDLK_UP ? m_UpHeld : m_DownHeld) = down;
        return PadAction::None;
    }
    // Auto-repeat is dropped, so holding a key down gives one action.
    if (!down || key.repeat != 0) {
        return PadAction::None;
    }
    // Shift is read from the event's own modifiers; the arrows have no modifier bit, hence the two
    // members.
    const bool swipe = (key.keysym.mod & KMOD_SHIFT) != 0 || m_UpHeld || m_DownHeld;
    switch (code) {
    case SDLK_LEFT:
    case SDLK_a:
        return swipe ? PadAction::SwipeLeft : PadAction::TapLeft;
    case SDLK_RIGHT:
    case SDLK_d:
        return swipe ? PadAction::SwipeRight : PadAction::TapRight;
    case SDLK_SPACE:
    case SDLK_p:
        return PadAction::Pause;
    case SDLK_F11:
        return PadAction::ToggleFullscreen;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return (key.keysym.mod & KMOD_ALT) != 0 ? PadAction::ToggleFullscreen : PadAction::None;
    default:
        return PadAction::None;
    }
}

PadAction PadInput::actionFor(const SDL_Event& event)
{
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        return keyAction(event.key);
    }
    if (event.type != SDL_CONTROLLERBUTTONDOWN) {
        return PadAction::None;
    }
    switch (event.cbutton.button) {
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return PadAction::TapLeft;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return PadAction::TapRight;
    case SDL_CONTROLLER_BUTTON_X:
        return PadAction::SwipeLeft;
    case SDL_CONTROLLER_BUTTON_A:
        return PadAction::SwipeRight;
    case SDL_CONTROLLER_BUTTON_START:
        return PadAction::Pause;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK:
        return PadAction::Back;
    default:
        return PadAction::None;
    }
}

bool PadInput::performOnTips(TipPage* page, PadAction action)
{
    // Forward pages on, the last page's button closes the tips.
    if (action != PadAction::TapRight && action != PadAction::SwipeRight && action != PadAction::Pause) {
        return false;
    }
    engine::ui::Button* next = page->getNextButton();
    // The next button wins while it can be tapped; otherwise the page's back button takes the
    // touch.
    engine::ui::Button* button = tappable(next) ? next : page->getBackButton();
    if (!tappable(button)) {
        return false;
    }
    const engine::Vec2 at = centreOf(button);
    touch(at, at);
    return true;
}

bool PadInput::perform(PadAction action)
{
    GameLayer* layer = playLayer();
    if (layer == nullptr) {
        return false;
    }
    // Tested first, so a paused layer lets nothing but Pause through, even if tips are present.
    if (layer->isPaused()) {
        // The pause key and Start resume through the overlay's own button, sound and all.
        PauseLayer* overlay = layer->getPauseLayer();
        engine::ui::Button* resume = overlay != nullptr ? overlay->getResumeButton() : nullptr;
        if (action != PadAction::Pause || !tappable(resume)) {
            return false;
        }
        const engine::Vec2 at = centreOf(resume);
        touch(at, at);
        return true;
    }
    if (TipLayer* tips = layer->getTipLayer(); tips != nullptr && tips->getTipPage() != nullptr) {
        return performOnTips(tips->getTipPage(), action);
    }
    if (!layer->isPlaying()) {
        return false;
    }
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float y = visible.height * GestureY;
    const engine::Vec2 left(visible.width * TapX, y);
    // Mirrors the left point: on a width of 800 the taps land at 200 and 600.
    const engine::Vec2 right(visible.width * (1.0f - TapX), y);
    const engine::Vec2 middle(visible.width * 0.5f, y);
    const engine::Vec2 reach(visible.width * SwipeLength, 0.0f);
    switch (action) {
    case PadAction::TapLeft:
        touch(left, left);
        return true;
    case PadAction::TapRight:
        touch(right, right);
        return true;
    case PadAction::SwipeLeft:
        touch(middle, middle - reach);
        return true;
    case PadAction::SwipeRight:
        touch(middle, middle + reach);
        return true;
    case PadAction::Pause: {
        engine::ui::Button* button = layer->getPauseButton();
        if (!tappable(button)) {
            return false;
        }
        const engine::Vec2 at = centreOf(button);
        touch(at, at);
        return true;
    }
    default:
        return false;
    }
}

} // namespace host
