#include "Platform/MainThread.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scheduler/Scheduler.h"

void MainThread::post(std::function<void()> work)
{
    // getInstance() would build a director on this thread; only the main thread may.
    engine::Director* director = engine::Director::getInstanceIfAlive();
    if (director == nullptr) {
        engine::log("MainThread::post no director, work dropped");
        return;
    }
    director->getScheduler()->performFunctionInMainThread(std::move(work));
}
