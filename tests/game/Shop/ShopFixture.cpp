/*
 * Builds and takes down the surroundings of the shop tests: data files, recording doubles and a
 * running scene with a board in it. SetUp writes the files before any manager reads them, and
 * TearDown ends the scene while the doubles are still attached. The helpers between them put stars
 * and coins at exact totals whatever was there before.
 */
#include "Shop/ShopFixture.h"

#include "BuffInfoBoard.h"

#include "Manager/BuffManager.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "Platform/Analytics.h"
#include "Platform/Native.h"

#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"

void ShopFixture::SetUp()
{
    GameTest::SetUp();
    writeSmallCatalogue();
    // The columns are number, name, description, unlock text, stars needed, price and picture.
    // Tests rely on these values: row 4, for instance, opens at 2 stars and costs 40.
    writeAsset("res/data/en/buff_list.csv", "1,Shield,Takes a hit,Open,0,60,buff_01\n"
                                            "2,Power Up,Hits harder,Open,0,50,buff_02\n"
                                            "3,Magic Sword,Hits ghosts,Collect 3 stars,3,30,buff_03\n"
                                            "4,Speed Down,Slower opponents,Collect 2 stars,2,40,buff_04\n"
                                            "5,Bomber Shake,Harmless bombers,Open,0,10,buff_05\n"
                                            "6,Super Shield,Takes two hits,Open,0,10,buff_06\n"
                                            "7,Map Cannon,One shot,Open,0,10,buff_07\n"
                                            "8,Ultimate Shield,Takes five hits,Watch a video,0,0,buff_08\n"
                                            "9,Summon Stand,Stands instead,Watch a video,0,0,buff_09\n");
    // In current_star_num the doubled backslash writes the two characters \n into the file, to be
    // turned into a line break when the text is shown; the plain one ends the row.
    writeAsset("res/data/en/string_list.csv", "select_skill,Choose\n"
                                              "unlock_condition,To unlock:\n"
                                              "current_star_num,Your stars: %d\\n\n"
                                              "ad,Video buff\n"
                                              "ad_text,Watch a video\n"
                                              "btn_unlock_adbuff,Watch\n"
                                              "no_internet,No internet\n"
                                              "no_ad,No video\n");
    // Drops an instance that may hold another buff list, so that the next use loads the one just
    // written.
    BuffManager::destroyInstance();
    Native::setHostActivity(&m_Host);
    Native::setGameServices(&m_Services);
    Analytics::setKit(&m_Analytics);
    engine::setRandomSeed(1);
}

void ShopFixture::TearDown()
{
    // Ending the director first destroys a board still on show, which tells the host to forget it.
    // The host and managers must therefore still be in place.
    driver().director()->end();
    BuffManager::destroyInstance();
    Analytics::setKit(nullptr);
    Native::setGameServices(nullptr);
    Native::setHostActivity(nullptr);
    GameTest::TearDown();
}

BuffInfoBoard* ShopFixture::showBoard(bool adBuffGranted, bool noNetwork)
{
    engine::Scene* scene = engine::Scene::create();
    BuffInfoBoard* board = BuffInfoBoard::create(adBuffGranted, noNetwork);
    scene->addChild(board);
    driver().runScene(scene);
    return board;
}

void ShopFixture::leaveBoard()
{
    driver().runScene(engine::Scene::create());
    driver().step();
}

// The total is a sum over stages, so all are set to 0 first and the first one then carries the
// whole number. Only the 1x counts are written.
void ShopFixture::setTotalStars(int stars)
{
    StageManager* stages = StageManager::getInstance();
    for (Stage* stage : stages->getStages()) {
        stages->setStarCountByStage(stage, 0, Speed1x);
    }
    stages->setStarCountByStage(stages->getFirstStage(), stars, Speed1x);
}

void ShopFixture::setCoins(int coins)
{
    StatusManager* status = StatusManager::getInstance();
    // Coins can only be added here, so the difference is: going from 100 to 55 adds -45.
    status->addCoin(coins - status->getCoin());
}
