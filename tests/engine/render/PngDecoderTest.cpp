/*
 * Runs PngDecoder::decode on PNG bytes built in memory, with no files and no GL context. The tests
 * take the small picture from smallPng() and cut, patch or splice it at known byte offsets, using
 * chunk() and bigEndian() for the parts they put in. A decode must either give back the exact 24
 * bytes of pixels or return false with a fitting reason and no pixels.
 */
#include "engine/render/PngDecoder.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <string>

namespace {

using engine::PngDecoder;

// A 3 x 2 picture of distinct pixels, written by stb's own encoder.
std::string smallPng()
{
    unsigned char pixels[3 * 2 * 4];
    for (int i = 0; i < 24; ++i) {
        // The values run from 0 to 230, so none wraps in a byte, and a byte's index tells its
        // expected value: byte 5, the second pixel's green, is 50.
        pixels[i] = static_cast<unsigned char>(i * 10);
    }
    std::string bytes;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            // Appending keeps the bytes in order even if the encoder hands them over in several
            // pieces.
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
        },
        &bytes, 3, 2, 4, pixels, 3 * 4);
    return bytes;
}

// PNG stores its integers with the most significant byte first: 16000 is 0x3E80 and becomes 00 00
// 3E 80.
std::string bigEndian(uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A chunk with a zero CRC: neither the decoder nor the guard checks it.
std::string chunk(const std::string& type, const std::string& data)
{
    return bigEndian(static_cast<uint32_t>(data.size())) + type + data + std::string(4, '\0');
}

size_t firstIdat(const std::string& png)
{
    // A chunk starts with its four-byte length, so its start lies four bytes before its type.
    return png.find("IDAT") - 4;
}

TEST(PngDecoder, DecodesAWholePicture)
{
    PngDecoder::Image image;
    std::string error;
    ASSERT_TRUE(PngDecoder::decode(smallPng(), 4096, image, error)) << error;
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    ASSERT_EQ(image.rgba.size(), 24u);
    EXPECT_EQ(image.rgba[5], 50);
    EXPECT_EQ(image.rgba[23], 230);
}

// The decoder copied from an empty first IDAT into a buffer not yet made;
// empty ones anywhere are left out, and what follows the end is not read.
TEST(PngDecoder, EmptyDataChunksAreSkipped)
{
    const std::string plain = smallPng();
    const size_t at = firstIdat(plain);
    // Only the low two bytes of the length are read, enough for so small a picture. The casts to
    // uint8_t keep a byte above 127 from being sign-extended over the others.
    const uint32_t length =
        (static_cast<uint32_t>(static_cast<uint8_t>(plain[at + 2])) << 8) | static_cast<uint8_t>(plain[at + 3]);
    const std::string data = plain.substr(at + 8, length);
    std::string split = plain;
    // The 12 extra bytes are the chunk's own length, type and CRC, four each.
    split.replace(at, length + 12,
                  chunk("IDAT", data.substr(0, 5)) + chunk("IDAT", "") + chunk("IDAT", data.substr(5)) +
                      chunk("IDAT", ""));
    std::string first = plain;
    first.insert(at, chunk("IDAT", "") + chunk("IDAT", ""));
    const struct {
        const char* name;
        std::string png;
    } cases[] = {
        {"empty before the data", first},
        {"empty between and after its parts", split},
        {"bytes after the end", plain + "trailing"},
    };
    for (const auto& c : cases) {
        PngDecoder::Image image;
        std::string error;
        ASSERT_TRUE(PngDecoder::decode(c.png, 4096, image, error)) << c.name << ": " << error;
        EXPECT_EQ(image.width, 3) << c.name;
        ASSERT_EQ(image.rgba.size(), 24u) << c.name;
        for (size_t i = 0; i < 24; ++i) {
            EXPECT_EQ(image.rgba[i], i * 10) << c.name << " byte " << i;
        }
    }
}

TEST(PngDecoder, RefusesWhatIsNotAWholePictureWithinTheSize)
{
    const std::string png = smallPng();
    const size_t idat = firstIdat(png);
    std::string huge = png;
    // The signature takes 8 bytes and the header chunk's length and type 8 more, so the width is
    // at byte 16 and the height at byte 20.
    huge.replace(16, 8, bigEndian(16000) + bigEndian(16000));
    std::string runaway = png;
    runaway.replace(idat, 4, bigEndian(0x7fffff00));
    std::string zeroWide = png;
    zeroWide.replace(16, 4, bigEndian(0));
    const std::string iend = chunk("IEND", "");
    std::string noData = png.substr(0, idat) + iend;

    struct Case {
        const char* name;
        std::string bytes;
        int maxSide;
        const char* reason;
    };
    // The same 16000 x 16000 header is refused for its side at 8192 and for its area at 16384: 256
    // million pixels of four bytes are about a gigabyte. Byte 33 is where the signature (8) and
    // the header chunk (12 + 13) end.
    const Case cases[] = {
        {"empty", "", 4096, "not a PNG file"},
        {"another format", "GIF89a......................", 4096, "not a PNG file"},
        {"larger than the largest texture", huge, 8192, "16000 x 16000 is larger than the largest texture (8192)"},
        // A software driver's largest texture is 16384 on a side.
        {"within the largest texture, but a gigabyte", huge, 16384, "16000 x 16000 is more than 16 M pixels"},
        {"just larger", png, 2, "3 x 2 is larger than the largest texture (2)"},
        {"cut in its data", png.substr(0, idat + 20), 4096, "runs past the end of the file"},
        {"cut between chunks", png.substr(0, idat), 4096, "truncated at byte"},
        {"chunk length past the end", runaway, 4096, "chunk IDAT runs past the end of the file"},
        {"no header first", png.substr(0, 8) + png.substr(idat), 4096, "no image header"},
        {"zero width", zeroWide, 4096, "empty image"},
        {"no data", noData, 4096, "no image data"},
        {"a chunk type of other bytes",
         png.substr(0, idat) + chunk(std::string("\0\0\0\x89", 4), "xy") + png.substr(idat), 4096,
         "no chunk at byte 33"},
    };
    for (const Case& c : cases) {
        PngDecoder::Image image;
        std::string error;
        EXPECT_FALSE(PngDecoder::decode(c.bytes, c.maxSide, image, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(image.rgba.empty()) << c.name;
    }
}

} // namespace
