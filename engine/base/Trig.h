#pragma once

namespace engine {

// Sine and cosine made of plain arithmetic only. The C library's give
// results that differ in the last bit between libraries (glibc, musl, the
// web's), and where a result decides play every build must agree.
// Accurate to float precision for any finite argument; NaN stays NaN.
float sinRadians(float radians);
float cosRadians(float radians);

} // namespace engine
