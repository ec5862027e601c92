// The desktop host's keyboard and controller play: keys and buttons become
// the player's touches, so a stage is played to its end with them alone.
#include "Play/PlayTest.h"

#include "HostSettings.h"
#include "PadInput.h"
#include "VirtualPad.h"

#include "GameLayer.h"
#include "TipLayer.h"
#include "TipPage.h"

#include "engine/ui/Button.h"

#include "Entity/Npc.h"
#include "Manager/NpcManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

using host::PadAction;

namespace {

// Builds a key event from zeroed memory, so fields not set here read as 0. The defaults describe a
// first press with no modifier held.
SDL_Event keyEvent(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE, Uint8 repeat = 0)
{
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

// Builds presses only; button releases are exercised through the virtual pad further down.
SDL_Event buttonEvent(SDL_GameControllerButton button)
{
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}

// Holds the stage-playing loop that the keyboard and controller cases share. They differ only in
// the gesture callback they pass in, so both are judged by the same choice of opponent.
class PadPlayTest : public PlayTest {
protected:
    // Plays stage 1 to its end; `act` makes the gesture the opponent nearest the hero needs.
    bool playStageOne(const std::function<void(bool left, bool tap)>& act)
    {
        GameLayer* game = play(1);
        finishOpening();
        // A first play opens with the control tips; the same keys page through them.
        for (int i = 0; i < 10 && game->getTipLayer() != nullptr; ++i) {
            // Right taps page through the tips, one a step. Ten tries bound the loop, and the
            // check after it fails if a tip is still open.
            act(false, true);
            step();
        }
        EXPECT_EQ(game->getTipLayer(), nullptr);
        EXPECT_TRUE(game->isPlaying());
        NpcManager* npcs = NpcManager::getInstance();
        // Plays at most 150 * 60 = 9000 frames, so a stage that never finishes ends in a failed
        // test and not in a hang.
        for (int frame = 0; frame < 150 * 60; ++frame) {
            if (layer()->getVictoryLayer() != nullptr || layer()->getGameOverLayer() != nullptr) {
                break;
            }
            Npc* left = npcs->findFrontmostNpc(NpcManager::FindLeft);
            Npc* right = npcs->findFrontmostNpc(NpcManager::FindRight);
            // The lower y is the nearer opponent, and a tie goes to the left. With left at y 400
            // and right at y 300 the right one is chosen; with one side empty the other is taken,
            // and with both empty the target is null.
            const bool useLeft = left != nullptr && (right == nullptr || left->getPositionY() <= right->getPositionY());
            Npc* target = useLeft ? left : right;
            // Gestures fall on frames 0, 4, 8 and so on, which leaves the game three further steps
            // to answer each one before the next is made.
            if (frame % 4 == 0 && target != nullptr) {
                // A map cannon target asks for a tap, and any other opponent for a swipe, on the
                // side it comes from.
                act(useLeft, target->isMapCannonTarget());
            }
            step();
        }
        // A game over and running out of frames both come out as false, since neither leaves a
        // victory layer.
        return layer()->getVictoryLayer() != nullptr;
    }

    // Carries held keys from one event to the next, so a single instance has to see the presses
    // and releases of a whole test in order.
    host::PadInput m_Pad;
};

} // namespace

TEST(PadInput, KeysAndButtonsAskForWhatAPlayerWouldTouch)
{
    host::PadInput pad;
    // All rows go through the same pad. None of them presses Up or Down, so no row changes what a
    // later one means; a new row that holds a key would need its release as well.
    const struct {
        const char* name;
        SDL_Event event;
        PadAction action;
    } cases[] = {
        {"left arrow", keyEvent(SDL_KEYDOWN, SDLK_LEFT), PadAction::TapLeft},
        {"A", keyEvent(SDL_KEYDOWN, SDLK_a), PadAction::TapLeft},
        {"right arrow", keyEvent(SDL_KEYDOWN, SDLK_RIGHT), PadAction::TapRight},
        {"D", keyEvent(SDL_KEYDOWN, SDLK_d), PadAction::TapRight},
        {"shift left", keyEvent(SDL_KEYDOWN, SDLK_LEFT, KMOD_LSHIFT), PadAction::SwipeLeft},
        {"shift D", keyEvent(SDL_KEYDOWN, SDLK_d, KMOD_RSHIFT), PadAction::SwipeRight},
        {"key repeat", keyEvent(SDL_KEYDOWN, SDLK_LEFT, KMOD_NONE, 1), PadAction::None},
        {"release", keyEvent(SDL_KEYUP, SDLK_LEFT), PadAction::None},
        {"space", keyEvent(SDL_KEYDOWN, SDLK_SPACE), PadAction::Pause},
        {"P", keyEvent(SDL_KEYDOWN, SDLK_p), PadAction::Pause},
        {"F11", keyEvent(SDL_KEYDOWN, SDLK_F11), PadAction::ToggleFullscreen},
        {"alt enter", keyEvent(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT), PadAction::ToggleFullscreen},
        {"enter alone", keyEvent(SDL_KEYDOWN, SDLK_RETURN), PadAction::None},
        {"escape stays the window's Back", keyEvent(SDL_KEYDOWN, SDLK_ESCAPE), PadAction::None},
        {"left shoulder", buttonEvent(SDL_CONTROLLER_BUTTON_LEFTSHOULDER), PadAction::TapLeft},
        {"d-pad right", buttonEvent(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), PadAction::TapRight},
        {"X", buttonEvent(SDL_CONTROLLER_BUTTON_X), PadAction::SwipeLeft},
        {"A button", buttonEvent(SDL_CONTROLLER_BUTTON_A), PadAction::SwipeRight},
        {"start", buttonEvent(SDL_CONTROLLER_BUTTON_START), PadAction::Pause},
        {"B", buttonEvent(SDL_CONTROLLER_BUTTON_B), PadAction::Back},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pad.actionFor(c.event), c.action) << c.name;
    }

    // Up or Down held turns the arrows into swipes until released.
    pad.actionFor(keyEvent(SDL_KEYDOWN, SDLK_UP));
    // The event itself carries no modifier here. The swipe comes purely from the Up press that the
    // pad remembered.
    EXPECT_EQ(pad.actionFor(keyEvent(SDL_KEYDOWN, SDLK_LEFT)), PadAction::SwipeLeft);
    pad.actionFor(keyEvent(SDL_KEYUP, SDLK_UP));
    pad.actionFor(keyEvent(SDL_KEYDOWN, SDLK_DOWN));
    EXPECT_EQ(pad.actionFor(keyEvent(SDL_KEYDOWN, SDLK_RIGHT)), PadAction::SwipeRight);
    pad.actionFor(keyEvent(SDL_KEYUP, SDLK_DOWN));
    // With both keys released the same arrow is a tap again, so neither hold has stuck.
    EXPECT_EQ(pad.actionFor(keyEvent(SDL_KEYDOWN, SDLK_RIGHT)), PadAction::TapRight);
}

TEST_F(PadPlayTest, TheKeyboardPlaysStageOneToVictory)
{
    const bool won = playStageOne([this](bool left, bool tap) {
        const SDL_Keycode key = left ? SDLK_LEFT : SDLK_RIGHT;
        // A swipe is the same arrow with Shift in the event's modifiers, so no separate Shift key
        // event is needed.
        const Uint16 mod = tap ? KMOD_NONE : KMOD_LSHIFT;
        host::PadInput::perform(m_Pad.actionFor(keyEvent(SDL_KEYDOWN, key, mod)));
        m_Pad.actionFor(keyEvent(SDL_KEYUP, key, mod));
    });
    EXPECT_TRUE(won);
}

TEST_F(PadPlayTest, SpaceAndPPauseAndResume)
{
    GameLayer* game = play(2);
    finishOpening();
    ASSERT_TRUE(game->isPlaying());
    // The inner loop leaves the stage resumed, so the second key starts from the same state as the
    // first.
    for (const SDL_Keycode key : {SDLK_SPACE, SDLK_p}) {
        SCOPED_TRACE(SDL_GetKeyName(key));
        // The loop value is also the expected state: the first press pauses and shows the overlay,
        // the second resumes and removes it.
        for (const bool paused : {true, false}) {
            EXPECT_TRUE(host::PadInput::perform(m_Pad.actionFor(keyEvent(SDL_KEYDOWN, key))));
            m_Pad.actionFor(keyEvent(SDL_KEYUP, key));
            step();
            EXPECT_EQ(game->isPaused(), paused);
            EXPECT_EQ(game->getPauseLayer() != nullptr, paused);
        }
    }
    EXPECT_TRUE(game->isPlaying());
}

// Through SDL's own controller code: a virtual pad's buttons become events.
TEST_F(PadPlayTest, AVirtualGamepadPlaysStageOneToVictoryAndPauses)
{
    // The subsystem has to be running before the virtual device is attached and opened.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    auto pad = std::make_unique<VirtualPad>();
    ASSERT_GE(pad->device(), 0) << SDL_GetError();
    SDL_GameController* controller = SDL_GameControllerOpen(pad->device());
    ASSERT_NE(controller, nullptr) << SDL_GetError();

    // Presses a button and hands every controller event to the host's mapping.
    auto press = [&](SDL_GameControllerButton button) {
        // Setting the button only changes the virtual device; the update call turns that into SDL
        // events. The queue is emptied after the press and again after the release, so neither is
        // left over for the next gesture.
        for (bool down : {true, false}) {
            pad->setButton(button, down);
            SDL_GameControllerUpdate();
            SDL_Event event;
            while (SDL_PollEvent(&event) != 0) {
                host::PadInput::perform(m_Pad.actionFor(event));
            }
        }
    };
    const bool won = playStageOne([&](bool left, bool tap) {
        // The shoulders tap, while X and A swipe left and right, matching the mapping table above.
        if (tap) {
            press(left ? SDL_CONTROLLER_BUTTON_LEFTSHOULDER : SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
        } else {
            press(left ? SDL_CONTROLLER_BUTTON_X : SDL_CONTROLLER_BUTTON_A);
        }
    });
    EXPECT_TRUE(won);

    // Start taps the pause button of a stage in play.
    GameLayer* game = play(2);
    finishOpening();
    ASSERT_TRUE(game->isPlaying());
    press(SDL_CONTROLLER_BUTTON_START);
    step();
    EXPECT_TRUE(game->isPaused());
    // Paused, the pad's taps reach nothing.
    EXPECT_FALSE(host::PadInput::perform(PadAction::TapLeft));
    EXPECT_TRUE(game->isPaused());
    // Start again resumes, through the overlay's resume button.
    press(SDL_CONTROLLER_BUTTON_START);
    step();
    EXPECT_FALSE(game->isPaused());
    EXPECT_EQ(game->getPauseLayer(), nullptr);
    EXPECT_TRUE(game->isPlaying());

    // Taken down in the reverse order of setup: the handle is closed while its device still
    // exists, and the device goes before the subsystem.
    SDL_GameControllerClose(controller);
    pad.reset();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

TEST(HostSettings, FullScreenIsRememberedAndABadFileGivesTheDefault)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kestomar-host-settings-test";
    // Clears what an interrupted earlier run may have left, or the check for a missing file could
    // read an old one.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    EXPECT_FALSE(host::HostSettings::load(folder.string()).fullscreen) << "no file yet";

    host::HostSettings settings;
    settings.fullscreen = true;
    ASSERT_TRUE(settings.save(folder.string()));
    EXPECT_TRUE(host::HostSettings::load(folder.string()).fullscreen);
    // Saving false over true shows that the file is replaced, because a leftover true would still
    // be loaded.
    settings.fullscreen = false;
    ASSERT_TRUE(settings.save(folder.string()));
    EXPECT_FALSE(host::HostSettings::load(folder.string()).fullscreen);

    // The unnamed stream closes at the end of the statement, so the bytes are in the file before
    // the load. The word yes does not count as true, and the unreadable line before it does no
    // harm.
    std::ofstream(folder / host::HostSettings::FileName) << "\x01\x02 garbage\nfullscreen=yes\n";
    EXPECT_FALSE(host::HostSettings::load(folder.string()).fullscreen);
    // Saving reports failure when the folder does not exist.
    EXPECT_FALSE(settings.save((folder / "missing" / "deeper").string()));
    std::filesystem::remove_all(folder);
}
