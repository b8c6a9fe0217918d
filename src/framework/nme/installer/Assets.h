#pragma once

#include <string>

#include "platform/display/BitmapData.h"
#include "platform/io/ByteArray.h"
#include "platform/media/Sound.h"
#include "runtime/Dict.h"

namespace orv::nme::installer {

using rt::Ref;
using rt::Value;

/// The manifest of packaged assets: 152 sound files under "content/sound/", each registered under
/// its own path (relative to the working directory) as id, with the type "sound". The getters
/// answer an id with a new engine object for it; one that finds nothing writes a trace line naming
/// the id and answers null. The tables are filled on the first call of any getter.
class Assets {
 public:
  Assets() = delete;

  /// Fills the tables once.
  static void initialize();
  /// The path of an id, or null.
  static Value getResourceName(const std::string& id);
  /// A new sound for the id's path (a sound or music entry); nothing is cached.
  static Ref<platform::Sound> getSound(const std::string& id);
  /// An image entry's picture, cached when `useCache`; the manifest holds no images.
  static Ref<platform::BitmapData> getBitmapData(const std::string& id, bool useCache = true);
  /// The whole file of any entry.
  static Ref<platform::ByteArray> getBytes(const std::string& id);
  /// The whole file of any entry as UTF-8 text, or null.
  static Value getText(const std::string& id);
  /// A font entry's font; the manifest holds no fonts, so this answers null.
  static Value getFont(const std::string& id);
  /// Symbols of asset libraries; there are none, so this answers null.
  static Value getMovieClip(const std::string& id);

  /// Images already loaded with caching on: id → picture.
  static Ref<rt::Dict> cachedBitmapData();
  [[nodiscard]] static bool initialized();
  /// Asset libraries by name; empty.
  static Ref<rt::Dict> libraryTypes();
  /// id → path.
  static Ref<rt::Dict> resourceNames();
  /// id → "sound", "music", "image" or "font".
  static Ref<rt::Dict> resourceTypes();

  static const rt::ClassInfo& staticClass();
};

}  // namespace orv::nme::installer
