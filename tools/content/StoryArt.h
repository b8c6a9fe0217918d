#pragma once

#include <string>
#include <vector>

#include "Picture.h"

namespace orv::tools::content {

/// The story book's pictures: each shows its own scene of the voyage under a caption that names it.
namespace storyArt {

/// The caption of a story picture ("story/levels/intro.jpg" gives "The Storm"); empty for a name
/// that is no story picture.
[[nodiscard]] std::string caption(const std::string& name);

/// The size a story picture is drawn at: pages with one picture give it most of the row beside
/// the text, pages with two share the row between them. {0, 0} for a name that is no story picture.
struct Size {
  int w = 0, h = 0;
};
[[nodiscard]] Size size(const std::string& name);

/// Gives every story picture of the list its own drawing and size.
void add(std::vector<Picture>& pictures);

}  // namespace storyArt
}  // namespace orv::tools::content
