#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Decodes PNG files into RGBA with stb_image, behind a guard of our own:
// the chunk structure is walked first, an image larger than `maxSide` on
// either side is refused before any pixel is decoded, and what stb_image
// would mishandle (empty IDAT chunks) never reaches it. Stateless.
class PngDecoder {
public:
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
