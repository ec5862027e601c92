#include "Platform/Native.h"

#include "Manager/StatusManager.h"
#include "engine/base/Log.h"

#include <map>

namespace {

GameServices* s_Services = nullptr;

// Until the deployment configuration is read, ids name their role.
std::vector<std::string> placeholderIds(Native::AchievementFamily family)
{
    std::vector<std::string> ids;
    switch (family) {
    case Native::AchievementFamily::AreaStars:
        for (const char* speed : {"1x", "2x"}) {
            for (int area = 1; area <= 5; ++area) {
                ids.push_back("area_" + std::to_string(area) + "_" + speed + "_all_stars");
            }
        }
        break;
    }
    return ids;
}

std::map<Native::AchievementFamily, std::vector<std::string>>& achievementIds()
{
    static std::map<Native::AchievementFamily, std::vector<std::string>> ids;
    return ids;
}

const std::vector<std::string>& idsOf(Native::AchievementFamily family)
{
    std::vector<std::string>& ids = achievementIds()[family];
    if (ids.empty()) {
        ids = placeholderIds(family);
    }
    return ids;
}

} // namespace

void Native::setGameServices(GameServices* services)
{
    s_Services = services;
}

GameServices* Native::getGameServices()
{
    return s_Services;
}

void Native::setAchievementIds(AchievementFamily family, std::vector<std::string> ids)
{
    achievementIds()[family] = std::move(ids);
}

std::string Native::getAchievementId(AchievementFamily family, int index)
{
    const std::vector<std::string>& ids = idsOf(family);
    if (index < 0 || index >= static_cast<int>(ids.size())) {
        engine::log("Native::getAchievementId no id for family %d index %d", static_cast<int>(family), index);
        return {};
    }
    return ids[static_cast<size_t>(index)];
}

void Native::googleSubmitScore(GoogleLeaderBoardType type, uint64_t score)
{
    if (StatusManager::getInstance()->isGPGSOff()) {
        return;
    }
    if (s_Services == nullptr) {
        engine::log("Native::googleSubmitScore type:%d score:%llu (no game services)", static_cast<int>(type),
                    static_cast<unsigned long long>(score));
        return;
    }
    s_Services->submitScore(type, score);
}

void Native::googleUnlockAchievement(const std::string& achievementId)
{
    if (StatusManager::getInstance()->isGPGSOff() || achievementId.empty()) {
        return;
    }
    if (s_Services == nullptr) {
        engine::log("Native::googleUnlockAchievement %s (no game services)", achievementId.c_str());
        return;
    }
    s_Services->unlockAchievement(achievementId);
}
