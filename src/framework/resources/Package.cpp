/*
 * Asks each listed type for its class description, or `EAbsent` for its enumeration info, and
 * discards the result: the calls are made for the registration they cause, so a type added to the
 * package needs its own line here.
 */
#include "framework/resources/Package.h"

#include "framework/nme/installer/Assets.h"
#include "framework/resources/EAbsent.h"
#include "framework/resources/Frame.h"
#include "framework/resources/FrameSequence.h"
#include "framework/resources/Frames.h"
#include "framework/resources/Resources.h"
#include "framework/resources/SoundFragment.h"
#include "framework/resources/Sounds.h"
#include "platform/io/ByteArray.h"

namespace orv::resources {

void registerPackage() {
  EAbsent::info();
  Frame::staticClass();
  FrameSequence::staticClass();
  FrameSequenceBig::staticClass();
  Resources::staticClass();
  Frames::staticClass();
  Sounds::staticClass();
  SoundFragment::staticClass();
  nme::installer::Assets::staticClass();
  platform::ByteArray::staticClass();
}

}  // namespace orv::resources
