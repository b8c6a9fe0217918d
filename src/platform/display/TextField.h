#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"
#include "platform/events/KeyModifiers.h"
#include "platform/display/TextFormat.h"

namespace orv::platform {

enum class TextFieldType { Dynamic, Input };
enum class TextFieldAutoSize { None, Left, Right, Center };

/// A box of text drawn with a TrueType face (DejaVu; see `FontLibrary`), one format for the whole text.
///
/// The box is `width` × `height` pixels with a 2-pixel gutter; setting `width` or `height` changes the
/// box, not the scale. Text wraps at spaces when `wordWrap` is set, and line feeds always break lines.
/// With `autoSize` the box follows the text (keeping its left edge, right edge or centre). An input
/// field takes the characters the stage routes to it while it has the focus, edits with Backspace,
/// Delete, the arrows, Home and End, and then dispatches "change". Positions are counted in
/// characters (code points); a selection's end is exclusive.
class TextField : public DisplayObject {
 public:
  TextField();
  ~TextField() override;

  [[nodiscard]] const std::string& text() const { return text_; }
  /// Replaces the text; its format becomes the default text format again.
  void setText(std::string text);
  void appendText(std::string_view more);
  /// Number of characters.
  [[nodiscard]] int length() const;
  /// Size of the laid-out text without the gutter.
  [[nodiscard]] double textWidth() const { return textWidth_; }
  [[nodiscard]] double textHeight() const { return textHeight_; }
  [[nodiscard]] int numLines() const { return static_cast<int>(lines_.size()); }
  void setWidth(double v) override;
  void setHeight(double v) override;

  [[nodiscard]] TextFieldType type() const { return type_; }
  void setType(TextFieldType v);
  [[nodiscard]] bool selectable() const { return selectable_; }
  void setSelectable(bool v) { selectable_ = v; }
  /// Whether typing Enter makes a new line.
  [[nodiscard]] bool multiline() const { return multiline_; }
  void setMultiline(bool v) { multiline_ = v; }
  [[nodiscard]] bool wordWrap() const { return wordWrap_; }
  void setWordWrap(bool v);
  /// Most characters the user may type (0: no limit).
  [[nodiscard]] int maxChars() const { return maxChars_; }
  void setMaxChars(int v) { maxChars_ = v < 0 ? 0 : v; }
  [[nodiscard]] uint32_t textColor() const { return style_.color; }
  void setTextColor(uint32_t rgb);
  [[nodiscard]] TextFieldAutoSize autoSize() const { return autoSize_; }
  void setAutoSize(TextFieldAutoSize v);
  [[nodiscard]] bool border() const { return border_; }
  void setBorder(bool v);
  [[nodiscard]] uint32_t borderColor() const { return borderColor_; }
  void setBorderColor(uint32_t rgb);
  [[nodiscard]] bool background() const { return background_; }
  void setBackground(bool v);
  [[nodiscard]] uint32_t backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(uint32_t rgb);
  /// Stored only: every face is a system font.
  [[nodiscard]] bool embedFonts() const { return embedFonts_; }
  void setEmbedFonts(bool v) { embedFonts_ = v; }

  /// The format new text gets (a copy).
  [[nodiscard]] rt::Ref<TextFormat> defaultTextFormat() const;
  void setDefaultTextFormat(const TextFormat& f);
  /// Applies the format's set values to the whole text.
  void setTextFormat(const TextFormat& f);
  /// The format of the text (a copy).
  [[nodiscard]] rt::Ref<TextFormat> getTextFormat() const;

  /// Selects the characters from `begin` up to `end` (exclusive); both are clamped to the text.
  void setSelection(int begin, int end);
  [[nodiscard]] int selectionBeginIndex() const { return selBegin_; }
  [[nodiscard]] int selectionEndIndex() const { return selEnd_; }
  [[nodiscard]] int caretIndex() const { return selEnd_; }

  // Called by the stage while the field has the focus.

  /// Replaces the selection with typed text (line breaks only when `multiline`, up to `maxChars`);
  /// answers whether the text changed.
  bool insertText(std::string_view utf8);
  /// Applies an editing key; answers whether the text changed.
  bool editKey(int keyCode, KeyModifiers mods);
  void focusChanged(bool focused);

  void renderSelf(Canvas& canvas, const Matrix& world, const ColorTransform& ct) const override;
  [[nodiscard]] std::optional<Rectangle> ownBounds(bool strokes) const override;
  [[nodiscard]] bool hitSelf(Point local) const override;
  [[nodiscard]] uint64_t contentVersion() const override { return version_; }
  [[nodiscard]] bool interactive() const override { return true; }

 private:
  struct Style {
    std::string font = "_sans";
    double size = 12;
    uint32_t color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::string align = "left";
    double leading = 0;
    double letterSpacing = 0;
  };
  struct Line {
    size_t begin;
    size_t end;
    double width;
  };
  static void applyFormat(Style& s, const TextFormat& f);
  [[nodiscard]] static rt::Ref<TextFormat> formatOf(const Style& s);
  [[nodiscard]] double measure(std::string_view s) const;
  /// Whether `s` is at most `avail` wide, measuring little more than `avail` of a long text.
  [[nodiscard]] bool fits(std::string_view s, double avail) const;
  /// The bytes of the longest start of `s` (at least one character) that is at most `avail` wide;
  /// `hint` is a likely answer (the previous line's length), tried first.
  [[nodiscard]] size_t fittingPrefix(std::string_view s, double avail, size_t hint) const;
  [[nodiscard]] double lineX(const Line& l) const;
  void relayout();
  void changed() {
    ++version_;
    touch();
  }
  void renderImage() const;
  void replaceRange(int begin, int end, std::string_view with);

  std::string text_;
  Style default_;
  Style style_;
  TextFieldType type_ = TextFieldType::Dynamic;
  TextFieldAutoSize autoSize_ = TextFieldAutoSize::None;
  bool selectable_ = true;
  bool multiline_ = false;
  bool wordWrap_ = false;
  bool border_ = false;
  bool background_ = false;
  bool embedFonts_ = false;
  bool focused_ = false;
  int maxChars_ = 0;
  uint32_t borderColor_ = 0;
  uint32_t backgroundColor_ = 0xFFFFFF;
  double boxWidth_ = 100;
  double boxHeight_ = 100;
  std::vector<Line> lines_;
  double textWidth_ = 0;
  double textHeight_ = 0;
  double lineHeight_ = 0;
  int selBegin_ = 0;
  int selEnd_ = 0;
  uint64_t version_ = 1;
  mutable rt::Ref<BitmapData> image_;
  mutable uint64_t imageVersion_ = 0;
  mutable std::string scratch_;
};

}  // namespace orv::platform
