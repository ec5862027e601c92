/*
 * Destroys the game's singletons in a fixed order through three nested steps. destroyAll() begins
 * with destroyPlay(), which ends with destroyScenery(), so a wider teardown always includes the
 * narrower ones.
 */
#include "GameSingletons.h"

#include "Manager/AdornmentManager.h"
#include "Manager/AnimManager.h"
#include "Manager/BuffManager.h"
#include "Manager/DecorationManager.h"
#include "Manager/NpcManager.h"
#include "Manager/PillarManager.h"
#include "Manager/SecretManager.h"
#include "Manager/SectionManager.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "Manager/StringManager.h"
#include "Manager/TipManager.h"
#include "Platform/GPGSAndroidAdapter.h"
#include "Platform/Native.h"
#include "Util/Bag.h"

void GameSingletons::destroyScenery()
{
    AdornmentManager::destroyInstance();
    DecorationManager::destroyInstance();
    PillarManager::destroyInstance();
    SectionManager::destroyInstance();
}

void GameSingletons::destroyPlay()
{
    NpcManager::destroyInstance();
    // The destructor of BuffManager clears the shield source it set in StatusManager, so it runs
    // here, before destroyAll() reaches StatusManager.
    BuffManager::destroyInstance();
    destroyScenery();
}

void GameSingletons::destroyAll()
{
    destroyPlay();
    TipManager::destroyInstance();
    GPGSAndroidAdapter::DestroyInstance();
    Native::reset();
    StageManager::destroyInstance();
    StringManager::destroyInstance();
    AnimManager::destroyInstance();
    SecretManager::destroyInstance();
    StatusManager::destroyInstance();
    Bag::destroyInstance();
}
