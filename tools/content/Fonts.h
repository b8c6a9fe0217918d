#pragma once

#include <string>
#include <vector>

#include "Output.h"

namespace orv::tools::content {

/// The bitmap fonts and the code page they are drawn in.
///
/// Every font covers every character of the code page: its glyph keys are code-page bytes, and the
/// code-page table maps each byte to the Unicode character it shows, so texts converted through
/// the table find their glyphs.
class Fonts {
 public:
  /// The code page the localisation names; its table is "interface/fonts/" + name + ".txt".
  static constexpr const char* kCodePage = "cp1251";

  /// The six fonts, in the order the game loads them.
  [[nodiscard]] static const std::vector<std::string>& names();

  /// The code page's Unicode code point of each byte; 0 for bytes it leaves undefined.
  [[nodiscard]] static const std::vector<int>& codePage();

  /// Writes the code-page table and, for each font, its glyph sheet "<name>.png" and descriptor
  /// "<name>Desc.fh".
  static void write(Output& out);

  /// The code-page table's text: a comment header, then one "byte<TAB>code point" line per byte.
  [[nodiscard]] static std::string codePageText();
};

}  // namespace orv::tools::content
