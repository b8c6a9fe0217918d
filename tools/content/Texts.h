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

  /// The key of a kind's hover line when the kind's own key is also a resource's name (the
  /// counters show that name): the kind's level entries name it as their "hint". Empty for any
  /// other kind.
  [[nodiscard]] static std::string entryHint(const std::string& kind);
  /// The key of the hover line of an item shown with `image` instead of its kind's own picture,
  /// when that picture is not what the kind's line names (a dead tree for a pine): its level
  /// entries name it as their "hint". Empty for any other image.
  [[nodiscard]] static std::string imageHint(const std::string& image);
  /// The key of the hint that tells a new player what a click on a kind does, shown in the first
  /// level that brings the kind.
  [[nodiscard]] static std::string teachingKey(const std::string& kind);
  /// Whether a kind gets that hint: a kind the player sees and clicks. Not a muted one, nor the
  /// beacon, which is never seen, nor the golden sheep, which the blessing's own hint teaches.
  [[nodiscard]] static bool teaches(const std::string& kind);

  /// Writes "localization.json" and "story/description.json".
  static void write(Output& out);
};

}  // namespace orv::tools::content
