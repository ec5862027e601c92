#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Decodes PNG files into RGBA with stb_image, behind a guard of our own:
// the chunk structure is walked first, an image larger than `maxSide` on
// either side or of more than MaxPixels is refused before any pixel is decoded, and what stb_image
// would mishandle (empty IDAT chunks) never reaches it. Stateless.
class PngDecoder {
public:
    // A driver's largest texture may be 16384 on a side, a gigabyte of RGBA
    // decoded twice over; the game's largest page is 2004 x 1516.
    static constexpr uint64_t MaxPixels = 4096ull * 4096ull;

    struct Image {
        std::vector<uint8_t> rgba;
        int width = 0;
        int height = 0;
    };

    // False with the reason in `error` for anything that is not a whole,
    // decodable PNG within the size.
    static bool decode(std::string_view bytes, int maxSide, Image& image, std::string& error);
};

} // namespace engine
