/*
 * Asks both sound classes for their class information, which registers them.
 */
#include "platform/media/Package.h"

#include "platform/media/Sound.h"
#include "platform/media/SoundChannel.h"

namespace orv::platform {

void registerPackage() {
  Sound::staticClass();
  SoundChannel::staticClass();
}

}  // namespace orv::platform
