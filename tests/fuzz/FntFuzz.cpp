// The bitmap-font reader and the text layout over the font it reads.
#include "FuzzSupport.h"
#include "engine/base/Utf8.h"
#include "engine/label/BMFont.h"
#include "engine/label/TextLayout.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (FuzzSupport::quietLog(), true);
    (void)ready;
    const std::string_view text = FuzzSupport::bytesOf(data, size);
    const std::optional<engine::BMFont> font = engine::BMFont::parse(text, "fuzz.fnt");
    if (!font) {
        return 0;
    }
    // The input's own tail doubles as the text, so layouts meet the glyphs it declares.
    const std::u32string sample =
        engine::utf8ToUtf32("Tap to start\nこんにちは、世界 " + std::string(text.substr(size > 48 ? size - 48 : 0)));
    const float width = size > 0 ? static_cast<float>(data[0]) * 4.0f : 0.0f;
    const engine::TextLayoutOptions cases[] = {
        {},
        {engine::TextHAlignment::Center, engine::TextVAlignment::Center, width, 0.0f, 0.0f, -4.0f},
        {engine::TextHAlignment::Right, engine::TextVAlignment::Bottom, 0.0f, width, width * 0.5f, 3.0f},
    };
    for (const engine::TextLayoutOptions& options : cases) {
        const engine::TextLayout layout = engine::layoutText(*font, sample, options);
        if (layout.lineCount < 0 || std::isnan(layout.size.width) || std::isnan(layout.size.height)) {
            __builtin_trap();
        }
    }
    return 0;
}
