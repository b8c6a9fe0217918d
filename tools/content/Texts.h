#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Output.h"

namespace orv::tools::content {

/// The localisation table and the story book.
class Texts {
 public:
  /// Every text of the localisation table, key and English text, in file order: the screens'
  /// texts, a hover hint per item kind, the resource names and the story pages' texts.
  [[nodiscard]] static std::vector<std::pair<std::string, std::string>> localisation();
  /// The story pages: each page a list of lines, each line a list of items ("/picture.jpg",
  /// "story.." keys, "=" for centred text).
  [[nodiscard]] static std::vector<std::vector<std::vector<std::string>>> storyPages();

  /// Writes "localization.json" and "story/description.json".
  static void write(Output& out);
};

}  // namespace orv::tools::content
