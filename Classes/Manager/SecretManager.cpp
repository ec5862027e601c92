/*
 * Compares tap counts per tip with fixed patterns and flips the matching switch. A page visit runs
 * start, then click for the taps, then decode on leaving. Only the counts matter, not the order of
 * taps, and one tap too many prevents a match.
 */
#include "Manager/SecretManager.h"

#include "Manager/StageManager.h"
#include "Util/ConstValue.h"
#include "engine/director/Director.h"

namespace {

// Taps per tip, tips 0 to 4. Long enough that nobody hits one by chance.
constexpr std::array<SecretManager::Pattern, 4> Patterns{{
    {3, 1, 4, 1, 5}, // frame statistics
    {2, 7, 1, 8, 2}, // debug
    {1, 6, 1, 8, 0}, // invincible
    {5, 3, 0, 8, 4}, // advertisement debug
}};

// Above every pattern's first count, and counts only rise until start, so a spoiled visit can't
// match.
constexpr int SpoiledCount = 100;

} // namespace

SecretManager* SecretManager::m_Instance = nullptr;

SecretManager* SecretManager::getInstance()
{
    if (m_Instance == nullptr) {
        m_Instance = new SecretManager();
    }
    return m_Instance;
}

void SecretManager::destroyInstance()
{
    delete m_Instance;
    m_Instance = nullptr;
}

const std::array<SecretManager::Pattern, 4>& SecretManager::getPatterns()
{
    return Patterns;
}

void SecretManager::start()
{
    m_Counts.fill(0);
}

void SecretManager::click(int index)
{
    if (index < 0 || index >= TipCount) {
        m_Counts[0] = SpoiledCount;
        return;
    }
    ++m_Counts[static_cast<size_t>(index)];
}

void SecretManager::decode()
{
    if (m_Counts == Patterns[0]) {
        engine::Director* director = engine::Director::getInstance();
        director->setDisplayStats(!director->isDisplayStats());
    } else if (m_Counts == Patterns[1]) {
        ConstValue::IsDebug = !ConstValue::IsDebug;
        // The next getInstance reads the lists again. Stage and Area pointers taken before this
        // are no longer valid.
        StageManager::destroyInstance();
    } else if (m_Counts == Patterns[2]) {
        ConstValue::IsInvincible = !ConstValue::IsInvincible;
    } else if (m_Counts == Patterns[3]) {
        ConstValue::IsAdDebug = !ConstValue::IsAdDebug;
    }
    start();
}
