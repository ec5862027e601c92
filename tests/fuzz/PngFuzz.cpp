// Picture decoding, within the size a texture may have.
#include "FuzzSupport.h"
#include "engine/render/PngDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    engine::PngDecoder::Image image;
    std::string error;
    if (engine::PngDecoder::decode(FuzzSupport::bytesOf(data, size), 2048, image, error)) {
        // A decoded picture has sides of 1 to 2048 and exactly four bytes per pixel, so 2 x 3
        // needs 24.
        if (image.width <= 0 || image.height <= 0 || image.width > 2048 || image.height > 2048 ||
            image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
            __builtin_trap();
        }
    } else if (error.empty() || !image.rgba.empty()) {
        // A refusal must give a message and leave no pixels behind.
        __builtin_trap();
    }
    return 0;
}
