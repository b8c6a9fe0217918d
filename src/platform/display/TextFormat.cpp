/*
 * Merges one text format into another field by field, and clones a format by merging it into an
 * empty one.
 */
#include "platform/display/TextFormat.h"

namespace orv::platform {

void TextFormat::merge(const TextFormat& o) {
  // These tests ask whether a value is present, so a set false or 0 still overwrites.
  if (o.font_) font_ = o.font_;
  if (o.size_) size_ = o.size_;
  if (o.color_) color_ = o.color_;
  if (o.bold_) bold_ = o.bold_;
  if (o.italic_) italic_ = o.italic_;
  if (o.underline_) underline_ = o.underline_;
  if (o.align_) align_ = o.align_;
  if (o.leading_) leading_ = o.leading_;
  if (o.letterSpacing_) letterSpacing_ = o.letterSpacing_;
}

rt::Ref<TextFormat> TextFormat::clone() const {
  auto copy = rt::make<TextFormat>();
  copy->merge(*this);
  return copy;
}

}  // namespace orv::platform
