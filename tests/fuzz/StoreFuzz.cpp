// The save store opened on a database file of any content: it must open
// (moving a bad file aside), read, and keep what it is then given.
#include "FuzzSupport.h"
#include "engine/io/UserDefault.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (FuzzSupport::quietLog(), true);
    (void)ready;
    namespace fs = std::filesystem;
    const fs::path folder = FuzzSupport::scratch() / "saves";
    std::error_code ec;
    fs::remove_all(folder, ec);
    FuzzSupport::writeFile(folder / "UserDefault.sqlite", FuzzSupport::bytesOf(data, size));

    engine::UserDefault& store = engine::UserDefault::getInstance();
    const bool kept = store.openFolder(folder.string());
    for (const char* key : {"coin", "record", "speed_mode", "permanent_kill", "stage_1_1x_star_count", "music"}) {
        (void)store.getIntegerForKey(key, 0);
        (void)store.getFloatForKey(key, 1.0f);
        (void)store.getBoolForKey(key, false);
    }
    const int coin = store.getIntegerForKey("coin", 0) == 1234 ? 4321 : 1234;
    store.setIntegerForKey("coin", coin);
    store.setFloatForKey("music", 0.5f);
    store.flush();
    store.close();
    if (kept) {
        // What a store that opened on disk was given must be there next time.
        if (!store.openFolder(folder.string()) || store.getIntegerForKey("coin", 0) != coin ||
            store.getFloatForKey("music", 0.0f) != 0.5f) {
            __builtin_trap();
        }
        store.close();
    }
    store.setNoticeHandler([](const std::string&) {}); // drops the queued messages
    store.setNoticeHandler(nullptr);
    return 0;
}
