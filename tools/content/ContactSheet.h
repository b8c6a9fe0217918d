#pragma once

#include <string>
#include <vector>

#include "Picture.h"

namespace orv::tools::content {

/// A review picture of the generated set: a sample line in every font, then a sample of every
/// picture group (a few frames of its first animation, then thumbnails), read back from the files.
class ContactSheet {
 public:
  /// Reads the content below `root` and writes the sheet as a PNG to `path`.
  static void write(const std::string& root, const std::vector<Picture>& pictures, const std::string& path);
};

}  // namespace orv::tools::content
