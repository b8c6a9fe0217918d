#pragma once

#include <numbers>

namespace orv::rt {

/// Half a turn, in radians.
inline constexpr double kPi = std::numbers::pi;
/// A whole turn, in radians.
inline constexpr double kTau = 2 * std::numbers::pi;
/// Radians per degree: an angle in degrees times this is the angle in radians.
inline constexpr double kDegToRad = std::numbers::pi / 180;
/// Degrees per radian: an angle in radians times this is the angle in degrees.
inline constexpr double kRadToDeg = 180 / std::numbers::pi;

}  // namespace orv::rt
