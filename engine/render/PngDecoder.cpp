/*
 * Walks a PNG held in memory chunk by chunk and hands it to stb_image only once the walk has
 * reached IEND. A single offset drives the walk, and the size tests at the top of each pass are
 * what make the reads at that offset valid. Each refusal sets the error text and returns false
 * with the image untouched, since the image is written only after decoding succeeds.
 */
#include "engine/render/PngDecoder.h"

#include <stb/stb_image.h>

#include <climits>
#include <cstring>
#include <memory>

namespace engine {

namespace {

constexpr std::string_view Signature("\x89PNG\r\n\x1a\n", 8);
constexpr size_t ChunkOverhead = 12; // length, type, CRC

// Does no bounds check, so the caller must know that four bytes exist at `at`. The bytes 00 00 01
// 02 give 258.
uint32_t bigEndian(std::string_view bytes, size_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Chunk types are four ASCII letters; stb_image names an unknown one in its
// message, which a zero byte would cut short.
bool isChunkType(std::string_view type)
{
    for (const char c : type) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
            return false;
        }
    }
    return true;
}

} // namespace

bool PngDecoder::decode(std::string_view bytes, int maxSide, Image& image, std::string& error)
{
    if (bytes.size() < Signature.size() || bytes.substr(0, Signature.size()) != Signature) {
        error = "not a PNG file";
        return false;
    }
    // stb_image takes the length as an int, so this test keeps the cast at the call below exact;
    // the copy without empty chunks is never longer than the input.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        error = "file too large";
        return false;
    }
    // Walks the chunks; the empty IDAT chunks are left out of a copy, since
    // stb_image copies from them into a buffer it has not allocated yet. A
    // file without one is decoded as it is: a large page's copy was more
    // memory at the peak of its decoding.
    std::string clean;
    bool emptyData = false;
    size_t at = Signature.size();
    bool header = false;
    bool data = false;
    bool end = false;
    while (!end) {
        // `at` never passes the end, so the subtraction cannot wrap. A bare signature leaves 0
        // bytes and fails at byte 8.
        if (bytes.size() - at < ChunkOverhead) {
            error = "truncated at byte " + std::to_string(at);
            return false;
        }
        const uint32_t length = bigEndian(bytes, at);
        const std::string_view type = bytes.substr(at + 4, 4);
        if (!isChunkType(type)) {
            error = "no chunk at byte " + std::to_string(at);
            return false;
        }
        // Comparing with what is left avoids a sum that could overflow. With 20 bytes left, a
        // length of 8 fits and 9 does not.
        if (length > static_cast<uint32_t>(INT_MAX) || bytes.size() - at - ChunkOverhead < length) {
            error = "chunk " + std::string(type) + " runs past the end of the file";
            return false;
        }
        // Requiring 13 bytes here also puts both size fields inside the chunk before they are
        // read.
        if (!header) {
            if (type != "IHDR" || length != 13) {
                error = "no image header";
                return false;
            }
            const uint32_t width = bigEndian(bytes, at + 8);
            const uint32_t height = bigEndian(bytes, at + 12);
            if (width == 0 || height == 0) {
                error = "empty image";
                return false;
            }
            if (width > static_cast<uint32_t>(maxSide) || height > static_cast<uint32_t>(maxSide)) {
                error = std::to_string(width) + " x " + std::to_string(height) +
                        " is larger than the largest texture (" + std::to_string(maxSide) + ")";
                return false;
            }
            // Widened first, since 65536 x 65536 would be 0 in 32 bits. Exactly 4096 x 4096 still
            // passes.
            if (static_cast<uint64_t>(width) * height > PngDecoder::MaxPixels) {
                error = std::to_string(width) + " x " + std::to_string(height) + " is more than " +
                        std::to_string(PngDecoder::MaxPixels >> 20) + " M pixels";
                return false;
            }
            header = true;
        }
        data = data || (type == "IDAT" && length > 0);
        end = type == "IEND";
        // The first empty IDAT starts the copy with everything before it; later chunks are then
        // appended one by one, except further empty ones.
        if (type == "IDAT" && length == 0 && !emptyData) {
            emptyData = true;
            clean.reserve(bytes.size());
            clean.append(bytes.substr(0, at));
        } else if (emptyData && (type != "IDAT" || length > 0)) {
            clean.append(bytes.substr(at, ChunkOverhead + length));
        }
        at += ChunkOverhead + length;
    }
    // Either way the data stops after IEND, so trailing bytes never reach stb_image.
    const std::string_view decoded = emptyData ? std::string_view(clean) : bytes.substr(0, at);
    if (!data) {
        error = "no image data";
        return false;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 4 forces RGBA output whatever the file holds; `channels` only receives the file's
    // own count.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(decoded.data()), static_cast<int>(decoded.size()),
                              &width, &height, &channels, 4),
        stbi_image_free);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        error = reason != nullptr && *reason != '\0' ? reason : "cannot decode";
        return false;
    }
    image.width = width;
    image.height = height;
    image.rgba.assign(pixels.get(), pixels.get() + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    return true;
}

} // namespace engine
