#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/Object.h"

namespace orv::platform {

/// Character and paragraph settings for a text field. Unset values leave the field's current ones
/// alone when the format is applied. `align` is "left", "center", "right" or "justify" (shown as left).
class TextFormat : public rt::Object {
 public:
  TextFormat() = default;
  explicit TextFormat(std::optional<std::string> font, std::optional<double> size = std::nullopt,
                      std::optional<uint32_t> color = std::nullopt, std::optional<bool> bold = std::nullopt,
                      std::optional<bool> italic = std::nullopt, std::optional<bool> underline = std::nullopt,
                      std::optional<std::string> align = std::nullopt)
      : font_(std::move(font)), size_(size), color_(color), bold_(bold), italic_(italic), underline_(underline),
        align_(std::move(align)) {}

  [[nodiscard]] const std::optional<std::string>& font() const { return font_; }
  void setFont(std::optional<std::string> v) { font_ = std::move(v); }
  /// Pixels.
  [[nodiscard]] std::optional<double> size() const { return size_; }
  void setSize(std::optional<double> v) { size_ = v; }
  /// 0xRRGGBB.
  [[nodiscard]] std::optional<uint32_t> color() const { return color_; }
  void setColor(std::optional<uint32_t> v) { color_ = v; }
  [[nodiscard]] std::optional<bool> bold() const { return bold_; }
  void setBold(std::optional<bool> v) { bold_ = v; }
  [[nodiscard]] std::optional<bool> italic() const { return italic_; }
  void setItalic(std::optional<bool> v) { italic_ = v; }
  [[nodiscard]] std::optional<bool> underline() const { return underline_; }
  void setUnderline(std::optional<bool> v) { underline_ = v; }
  [[nodiscard]] const std::optional<std::string>& align() const { return align_; }
  void setAlign(std::optional<std::string> v) { align_ = std::move(v); }
  /// Extra pixels between lines.
  [[nodiscard]] std::optional<double> leading() const { return leading_; }
  void setLeading(std::optional<double> v) { leading_ = v; }
  /// Extra pixels after every character.
  [[nodiscard]] std::optional<double> letterSpacing() const { return letterSpacing_; }
  void setLetterSpacing(std::optional<double> v) { letterSpacing_ = v; }

  /// Copies every value that `other` sets.
  void merge(const TextFormat& other);
  [[nodiscard]] rt::Ref<TextFormat> clone() const;

 private:
  std::optional<std::string> font_;
  std::optional<double> size_;
  std::optional<uint32_t> color_;
  std::optional<bool> bold_;
  std::optional<bool> italic_;
  std::optional<bool> underline_;
  std::optional<std::string> align_;
  std::optional<double> leading_;
  std::optional<double> letterSpacing_;
};

}  // namespace orv::platform
