#pragma once

#include <map>
#include <string>
#include <string_view>
#include <tuple>

struct _TTF_Font;

namespace orv::platform {

/// The TrueType faces text fields draw with: DejaVu from the system's font folder, chosen by family
/// name (names with "mono" or "courier" give the monospaced face, "serif" or "times" the serif face,
/// anything else the sans face) and style. Faces are opened once per file and pixel size.
class FontLibrary {
 public:
  static FontLibrary& instance();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  /// The face for a family, style and size; throws `rt::Error` naming the file when it cannot be opened.
  [[nodiscard]] _TTF_Font* face(std::string_view family, bool bold, bool italic, int pixelSize);
  /// The font file that family and style map to.
  [[nodiscard]] static std::string fileFor(std::string_view family, bool bold, bool italic);

 private:
  FontLibrary();
  ~FontLibrary();

  std::map<std::tuple<std::string, int>, _TTF_Font*> faces_;
};

}  // namespace orv::platform
