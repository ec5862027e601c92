#include "engine/base/Trig.h"

#include <cmath>

namespace engine {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double HalfPi = Pi / 2.0;
constexpr double TwoPi = 2.0 * Pi;

// Taylor series about 0, good to well past float precision on [-pi/2, pi/2].
double sinNear(double x)
{
    const double x2 = x * x;
    double term = x;
    double sum = x;
    for (int n = 1; n <= 9; ++n) {
        term = -term * x2 / static_cast<double>((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

// sin of any angle: into [-pi, pi) by whole turns (floor is exact), then
// folded into [-pi/2, pi/2] by sin(pi - x) = sin(x).
double sinAny(double x)
{
    x -= TwoPi * std::floor((x + Pi) / TwoPi);
    if (x > HalfPi) {
        x = Pi - x;
    } else if (x < -HalfPi) {
        x = -Pi - x;
    }
    return sinNear(x);
}

} // namespace

float sinRadians(float radians)
{
    if (!std::isfinite(radians)) {
        return std::nanf("");
    }
    return static_cast<float>(sinAny(static_cast<double>(radians)));
}

float cosRadians(float radians)
{
    if (!std::isfinite(radians)) {
        return std::nanf("");
    }
    return static_cast<float>(sinAny(static_cast<double>(radians) + HalfPi));
}

} // namespace engine
