/*
 * Picks the set of driver switches by looking for known software rasterisers in the renderer
 * string.
 */
#include "engine/render/DriverProfile.h"

namespace engine {

DriverProfile DriverProfile::softwareRasteriser()
{
    DriverProfile profile;
    profile.quadsPerDraw = 170; // 1020 indices, inside the 1023 of a run
    profile.nearestForTexelExact = true;
    profile.flushAroundScissors = true;
    profile.primingDraw = true;
    profile.copiesThroughMemory = true;
    return profile;
}

DriverProfile DriverProfile::gpu()
{
    return DriverProfile{};
}

DriverProfile DriverProfile::forRenderer(const std::string& renderer)
{
    // A case-sensitive substring match, so text around the name does not matter: "llvmpipe (LLVM)"
    // matches, an empty string falls through to gpu().
    for (const char* software : {"llvmpipe", "softpipe", "SwiftShader"}) {
        if (renderer.find(software) != std::string::npos) {
            return softwareRasteriser();
        }
    }
    return gpu();
}

} // namespace engine
