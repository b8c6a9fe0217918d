#pragma once

namespace orv::platform {

/// Registers the classes the platform exposes by path ("platform.Sound", "platform.SoundChannel").
/// The program object calls it; safe to call more than once.
void registerPackage();

}  // namespace orv::platform
