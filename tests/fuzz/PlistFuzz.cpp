// The sprite-sheet reader and the sprites made from the frames it lists.
#include "FuzzSupport.h"
#include "engine/base/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

#include <stb/stb_image_write.h>

#include <string>
#include <vector>

namespace {

// The sheet's picture: a real 64 x 64 PNG, so frames may point inside or past it.
std::string sheetPicture()
{
    // Four bytes per pixel make 16,384 bytes, every channel holding the same value.
    std::vector<unsigned char> pixels(64 * 64 * 4, 200);
    std::string png;
    // The encoder may deliver the file in several pieces, so the callback appends to png instead
    // of assigning. The last argument is the row stride, 256 bytes with no padding.
    stbi_write_png_to_func(
        [](void* context, void* bytes, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(bytes), static_cast<size_t>(size));
        },
        &png, 64, 64, 4, pixels.data(), 64 * 4);
    return png;
}

// The frame names a sheet may hold: every <key> text, read as plainly as possible.
std::vector<std::string> keysOf(std::string_view text)
{
    std::vector<std::string> keys;
    // Stopping at 64 names bounds the sprite work one input can cause.
    for (size_t at = text.find("<key>"); at != std::string_view::npos && keys.size() < 64;
         at = text.find("<key>", at + 5)) {
        const size_t end = text.find("</key>", at + 5);
        if (end == std::string_view::npos) {
            break;
        }
        // With "<key>a.png</key>" found at 0, end is 10 and the name is the 5 characters from
        // offset 5.
        keys.emplace_back(text.substr(at + 5, end - at - 5));
    }
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs once per process: the picture stays the same, while the sheet file is rewritten for
    // each input.
    static const bool ready = [] {
        FuzzSupport::quietLog();
        engine::FileUtils::getInstance().setAssetRoot(FuzzSupport::scratch().string());
        FuzzSupport::writeFile(FuzzSupport::scratch() / "res" / "sheet.png", sheetPicture());
        return FuzzSupport::ensureGlContext();
    }();
    if (!ready) {
        return 0;
    }
    const std::string_view text = FuzzSupport::bytesOf(data, size);
    FuzzSupport::writeFile(FuzzSupport::scratch() / "res" / "fuzz.plist", text);
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    if (cache->addSpriteFramesWithFile("res/fuzz.plist")) {
        for (const std::string& name : keysOf(text)) {
            // Plist keys also name fields and sections, so only those the cache took as frames go
            // on.
            if (!cache->hasSpriteFrame(name)) {
                continue;
            }
            engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(name);
            if (sprite != nullptr) {
                sprite->setPosition(10.0f, 20.0f);
                sprite->setFlippedX(true);
                sprite->setSpriteFrame(cache->getSpriteFrameByName(name));
                (void)sprite->getBoundingBox();
            }
        }
        // Every input reuses this path, so its frames are dropped before the next sheet is read.
        cache->removeSpriteFramesFromFile("res/fuzz.plist");
    }
    // No main loop runs here to empty the pool, so it is drained by hand once the sprites are
    // finished with, also when the sheet was refused.
    engine::AutoreleasePool::getInstance().drain();
    return 0;
}
