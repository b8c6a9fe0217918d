#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/display/Element.h"
#include "platform/display/Bitmap.h"

namespace orv::display {

/// An element that draws ready-made lines of text from a glyph table: one bitmap per character,
/// in rows. It does no line breaking.
///
/// `glyphs` maps a one-byte code-page string to its glyph image; the strip keeps its own copy of
/// the table. `lines` (an array or list of Strings; a single String is one line, null none) are
/// converted with `Text.unicodeToCodePage` first while `utfInput` is set. `interval` x is added
/// after every character and y between rows. Every glyph's bottom sits on its row's baseline, the
/// bottom of the tallest glyph placed so far in the row. A byte without a glyph leaves a gap of the
/// letter spacing. `multiAlign` (`Horizontal.Right` or `HCenter`) moves shorter rows against the
/// widest one after measuring.
///
/// Every write of `lines`, `glyphs`, `interval` or `multiAlign` redraws everything (one bitmap per
/// drawn character, within `kMaxExtent` and `kMaxGlyphs`; glyph images are shared, never copied). The bitmaps of the last drawing are
/// reused by the next one, and stay in the display hidden when the text gets shorter, so
/// redrawing a text no longer than the longest before makes none. Defaults: pivot `Center`,
/// `autoBounds` true, `utfInput` true; child elements are refused.
class Glyphs : public Element {
  ORV_CLASS(Glyphs, Element)

 public:
  void construct(const Value& params) override;

  /// How far from its top-left corner a strip draws, in its own pixels on either axis: four stages
  /// wide, beyond any text the game shows. A row's glyphs that would start further right are left
  /// out, as are rows that would start further down, so a text of megabytes costs no more bitmaps
  /// than a screenful.
  static constexpr double kMaxExtent = 4096;
  /// The most glyphs a strip draws, whatever their widths and spacing (a negative letter spacing
  /// can hold a row within `kMaxExtent` for ever).
  static constexpr size_t kMaxGlyphs = 16384;

  /// Redraws the strip from its fields; the argument is ignored.
  virtual void updateText(const Value& ignored = {});
  /// Stores a copy of the table `value` (null: an empty table); answers `value`.
  virtual Value set_glyphs(const Value& value);

  [[nodiscard]] const Value& lines() const { return lines_; }
  [[nodiscard]] const Value& glyphTable() const { return glyphs_; }

 protected:
  bool utfInput_ = true;
  Value multiAlign_;
  Point interval_;
  Value glyphs_;
  Value lines_;

 private:
  /// One drawn row: its bitmaps in the drawing's list and its width.
  struct RowSpan {
    size_t first;
    size_t end;
    double width;
  };
  // Kept between drawings for their room and their bitmaps; a drawing borrows them while it runs.
  std::vector<Ref<platform::Bitmap>> bitmaps_;
  std::vector<RowSpan> rows_;
  // The box holds bitmaps_[0, shown_) in order while its child list is as this strip left it
  // (shownChanges_); those past the text's end are hidden. A bitmap stays the box's child from one
  // drawing to the next, since adding one costs an allocation.
  size_t shown_ = 0;
  uint64_t shownChanges_ = 0;
  // The most glyphs one drawing has used: hidden ones are kept for a text that long.
  size_t longest_ = 0;
  // A line in the code page, kept for its room.
  std::string converted_;
};

}  // namespace orv::display
