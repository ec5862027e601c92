/*
 * Both runs build their player for one call and hand back its exit status; the buff page helper
 * shows a stage's page directly, as a place for such a run to start.
 */
#include "Autoplay.h"

#include "Autoplayer.h"
#include "Monkey.h"

#include "StageListLayer.h"

#include "Manager/Stage.h"
#include "Manager/StageManager.h"
#include "Manager/StatusManager.h"
#include "engine/director/Director.h"

namespace autoplay {

int runAutoplay(const AutoplayOptions& options)
{
    return Autoplayer(options).run();
}

int runMonkey(const MonkeyOptions& options)
{
    return Monkey(options).run();
}

bool openBuffPage(int sn, SpeedMode speed)
{
    for (Stage* stage : StageManager::getInstance()->getStages()) {
        if (stage->sn == sn) {
            // Set only once the stage is found, so an unknown number leaves both speed and scene
            // as they were.
            StatusManager::getInstance()->setSpeedMode(speed);
            engine::Director::getInstance()->replaceScene(
                StageListLayer::createScene(false, true, stage, true, false, false));
            return true;
        }
    }
    return false;
}

} // namespace autoplay
