#pragma once

#include "DesktopState.h"
#include "Platform/GameServicesKit.h"

#include <chrono>
#include <memory>
#include <string>

namespace host {

// The game-services kit on the desktop: a local player who signs in after a
// short delay (or fails with the chosen status), with leaderboards and
// achievements kept in "GameServices.sqlite" in the save folder (in memory
// when there is none). Every answer comes from the services' own thread;
// the leaderboard and achievement screens are full-screen notices.
class LocalGameServicesKit : public GameServicesKit {
public:
    LocalGameServicesKit(std::shared_ptr<DesktopState> state, const std::string& saveDir,
                         std::chrono::milliseconds signInDelay);

    void initializeJni(void* virtualMachine) override {}
    bool isPlatformConfigurationValid(void* activity) override { return activity != nullptr; }
    // Tries a silent sign-in at once, as the phone's kit does for a player
    // who signed in before.
    std::unique_ptr<Services> createGameServices(void* activity, AuthStartedCallback started,
                                                 AuthFinishedCallback finished) override;

    // The database file, or ":memory:".
    const std::string& getDatabasePath() const { return m_DatabasePath; }

private:
    std::shared_ptr<DesktopState> m_State;
    std::string m_DatabasePath;
    std::chrono::milliseconds m_SignInDelay;
};

} // namespace host
