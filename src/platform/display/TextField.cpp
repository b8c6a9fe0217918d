/*
 * Keeps a single-format text, breaks it into lines, edits it in place and paints it into a cached
 * bitmap. Setters whose value can move line breaks or the text's size run relayout(), which
 * rebuilds lines_ and ends in changed(); setters that only affect the look call changed() alone.
 * That raises version_, and renderSelf() repaints when imageVersion_ differs, so several changes
 * between two draws cost one repaint. Typing and deleting meet in replaceRange(). Selection
 * indexes count characters while lines_ holds byte offsets into text_, so every crossing between
 * them goes through charCount() or byteOffset().
 */
#include "platform/display/TextField.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/display/Canvas.h"
#include "platform/display/FontLibrary.h"
#include "platform/display/Pixels.h"
#include "platform/events/KeyCodes.h"

namespace orv::platform {

namespace {

// Taken off on both sides, so a box 100 wide leaves 96 for text.
constexpr double kGutter = 2;
constexpr int kMaxImageSide = 4096;
// Opaque, so it hides the background; the glyphs of a line are drawn after it and stay on top.
constexpr uint32_t kSelectionColour = 0xFFA8C8F0;
// A line wider than its box is drawn from pieces of this many bytes around the part that shows.
constexpr size_t kPieceBytes = 256;

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Counts the bytes that start a character: "a€" has four bytes, two of them continuations, and
// gives 2.
int charCount(std::string_view s) {
  int n = 0;
  for (unsigned char c : s) n += !isContinuation(c);
  return n;
}

/// The byte offset of character `index` (clamped to the end).
size_t byteOffset(std::string_view s, int index) {
  // In "aéb" index 2 gives byte 3, because the two bytes of "é" count once. A negative index never
  // matches and also gives the end.
  size_t i = 0;
  for (int n = 0; i < s.size(); ++i) {
    if (!isContinuation(static_cast<unsigned char>(s[i]))) {
      if (n == index) return i;
      ++n;
    }
  }
  return s.size();
}

TTF_Font* faceFor(const std::string& font, bool bold, bool italic, double size) {
  // Faces come in whole sizes, so 12.4 uses the face for 12. Underline is not part of the choice;
  // renderImage() sets it while drawing.
  return FontLibrary::instance().face(font, bold, italic, static_cast<int>(std::lround(size)));
}

}  // namespace

// Even an empty text gets one line here, so numLines() starts at 1 and the caret has a line to
// stand on.
TextField::TextField() { relayout(); }
TextField::~TextField() = default;

void TextField::setText(std::string text) {
  text_ = std::move(text);
  style_ = default_;
  // Counted after text_ is replaced: a selection of 3 to 8 over a new text of five characters
  // becomes 3 to 5.
  int n = length();
  selBegin_ = std::min(selBegin_, n);
  selEnd_ = std::min(selEnd_, n);
  relayout();
}

void TextField::appendText(std::string_view more) {
  text_ += more;
  relayout();
}

int TextField::length() const { return charCount(text_); }

void TextField::setWidth(double v) {
  // With 0.0 as the first argument, std::max turns NaN into 0 as well as negative widths. When the
  // field sizes itself without word wrap, relayout() at once puts the text's width in place of
  // this one.
  boxWidth_ = std::max(0.0, v);
  relayout();
}

void TextField::setHeight(double v) {
  // Line breaks do not depend on the height, so a repaint is enough.
  boxHeight_ = std::max(0.0, v);
  changed();
}

void TextField::setType(TextFieldType v) {
  type_ = v;
  changed();
}

void TextField::setWordWrap(bool v) {
  wordWrap_ = v;
  relayout();
}

void TextField::setTextColor(uint32_t rgb) {
  // Both styles take the colour, so it survives the next setText(), which copies default_ over
  // style_.
  style_.color = default_.color = rgb & 0xFFFFFF;
  changed();
}

void TextField::setAutoSize(TextFieldAutoSize v) {
  autoSize_ = v;
  relayout();
}

void TextField::setBorder(bool v) {
  border_ = v;
  changed();
}

void TextField::setBorderColor(uint32_t rgb) {
  borderColor_ = rgb & 0xFFFFFF;
  changed();
}

void TextField::setBackground(bool v) {
  background_ = v;
  changed();
}

void TextField::setBackgroundColor(uint32_t rgb) {
  backgroundColor_ = rgb & 0xFFFFFF;
  changed();
}

// Merges: a value the format leaves unset keeps what the style had. The size is held to at least
// 1, so the rounding in faceFor() cannot reach 0.
void TextField::applyFormat(Style& s, const TextFormat& f) {
  if (f.font()) s.font = *f.font();
  if (f.size()) s.size = std::max(1.0, *f.size());
  if (f.color()) s.color = *f.color() & 0xFFFFFF;
  if (f.bold()) s.bold = *f.bold();
  if (f.italic()) s.italic = *f.italic();
  if (f.underline()) s.underline = *f.underline();
  if (f.align()) s.align = *f.align();
  if (f.leading()) s.leading = *f.leading();
  if (f.letterSpacing()) s.letterSpacing = *f.letterSpacing();
}

rt::Ref<TextFormat> TextField::formatOf(const Style& s) {
  auto f = rt::make<TextFormat>(s.font, s.size, s.color, s.bold, s.italic, s.underline, s.align);
  f->setLeading(s.leading);
  f->setLetterSpacing(s.letterSpacing);
  return f;
}

rt::Ref<TextFormat> TextField::defaultTextFormat() const { return formatOf(default_); }

void TextField::setDefaultTextFormat(const TextFormat& f) {
  applyFormat(default_, f);
  // Until the field holds text, its look is the default format's.
  if (text_.empty()) style_ = default_;
  relayout();
}

void TextField::setTextFormat(const TextFormat& f) {
  applyFormat(style_, f);
  relayout();
}

rt::Ref<TextFormat> TextField::getTextFormat() const { return formatOf(style_); }

void TextField::setSelection(int begin, int end) {
  int n = length();
  begin = std::clamp(begin, 0, n);
  end = std::clamp(end, 0, n);
  // Stored in ascending order whichever way it was given: (7, 2) becomes 2 to 7. The editing code
  // relies on selBegin_ <= selEnd_, and the caret is the higher end.
  selBegin_ = std::min(begin, end);
  selEnd_ = std::max(begin, end);
  changed();
}

double TextField::measure(std::string_view s) const {
  if (s.empty()) return 0;
  TTF_Font* face = faceFor(style_.font, style_.bold, style_.italic, style_.size);
  // SDL_ttf needs a terminated string and a view into text_ is not one, hence the copy; the member
  // buffer keeps its room between calls.
  scratch_.assign(s);
  int w = 0, h = 0;
  TTF_SizeUTF8(face, scratch_.c_str(), &w, &h);
  // Spacing is added after every character, the last included: three characters 20 pixels wide
  // with spacing 2 measure 26.
  return w + style_.letterSpacing * charCount(s);
}

bool TextField::fits(std::string_view s, double avail) const {
  // Longer and longer prefixes first: a word far wider than the box is refused after measuring about
  // a box's width of it, not all of it. Widths grow with the text, so a prefix too wide decides.
  for (size_t probe = 64; probe < s.size(); probe *= 2) {
    // A probe may land inside a character, so the cut moves forward to the next character's start
    // before measuring.
    size_t end = probe;
    while (end < s.size() && isContinuation(static_cast<unsigned char>(s[end]))) ++end;
    if (measure(s.substr(0, end)) > avail) return false;
  }
  return measure(s) <= avail;
}

size_t TextField::fittingPrefix(std::string_view s, double avail, size_t hint) const {
  // The first character always goes, so that every line takes at least one.
  auto nextChar = [&](size_t i) {
    ++i;
    while (i < s.size() && isContinuation(static_cast<unsigned char>(s[i]))) ++i;
    return i;
  };
  // The lines of one long word are mostly as long as the one before: two measures confirm it.
  if (hint > 0 && hint < s.size() && !isContinuation(static_cast<unsigned char>(s[hint])) &&
      measure(s.substr(0, hint)) <= avail && measure(s.substr(0, nextChar(hint))) > avail) {
    // The hinted length fits and one character more does not, so it is the answer without a
    // search.
    return hint;
  }
  // Taken even when it is too wide, otherwise relayout() would never advance. For an empty `s`,
  // which a box narrower than its gutters produces at a space, this gives 1 and steps over that
  // space.
  size_t good = nextChar(0);
  if (good >= s.size() || measure(s.substr(0, nextChar(good))) > avail) return good;
  // Gallop to a prefix too wide, then halve the gap between the last that fits and it.
  size_t bad = s.size();
  // With one-byte letters of which 14 fit, 2, 4 and 8 fit and 16 does not. Halving then tries 12
  // and 14, which fit, and 15, which does not, and answers 14.
  for (size_t probe = 2 * good; probe < s.size(); probe *= 2) {
    size_t end = probe;
    while (end < s.size() && isContinuation(static_cast<unsigned char>(s[end]))) ++end;
    if (measure(s.substr(0, end)) > avail) {
      bad = end;
      break;
    }
    good = end;
  }
  // No probe was too wide, so the whole text has yet to be measured; if it does not fit, its end
  // is a valid upper bound.
  if (bad == s.size() && measure(s) <= avail) return s.size();
  // From here `good` fits and `bad` is too wide, both on character starts; the search ends when no
  // character start lies between them.
  while (true) {
    size_t mid = good + (bad - good) / 2;
    while (mid > good && isContinuation(static_cast<unsigned char>(s[mid]))) --mid;
    // Stepping back to a character start can land on `good` again; trying the next character
    // instead keeps the loop moving.
    if (mid <= good) mid = nextChar(good);
    if (mid >= bad) return good;
    if (measure(s.substr(0, mid)) > avail) {
      bad = mid;
    } else {
      good = mid;
    }
  }
}

void TextField::relayout() {
  TTF_Font* face = faceFor(style_.font, style_.bold, style_.italic, style_.size);
  lineHeight_ = TTF_FontLineSkip(face) + style_.leading;
  lines_.clear();
  double avail = boxWidth_ - 2 * kGutter;
  std::string_view all(text_);
  size_t start = 0;
  while (true) {
    size_t nl = all.find_first_of("\r\n", start);
    size_t paraEnd = nl == std::string_view::npos ? all.size() : nl;
    std::string_view para = all.substr(start, paraEnd - start);
    // An empty paragraph still adds a line of width 0, so blank lines take up height and can hold
    // the caret.
    if (!wordWrap_ || para.empty()) {
      lines_.push_back({start, paraEnd, measure(para)});
    } else {
      // Greedy: words join the line while they fit (a trailing space need not fit); a word wider
      // than the box alone is split between characters. No text is measured much past the box's
      // width, so a paragraph takes time in proportion to its length.
      size_t lineStart = start;
      // The bytes from lineStart to pos are words already accepted for the current line; pos
      // stands after the space that follows them.
      size_t pos = start;
      size_t lastCut = 0;
      while (pos < paraEnd) {
        size_t space = all.find(' ', pos);
        size_t wordEnd = space == std::string_view::npos || space >= paraEnd ? paraEnd : space;
        if (fits(all.substr(lineStart, wordEnd - lineStart), avail)) {
          pos = wordEnd < paraEnd ? wordEnd + 1 : paraEnd;
          continue;
        }
        if (pos > lineStart) {
          // With room for five letters, "aa bb cc" gives bytes 0 to 6 and 6 to 8. The space stays
          // with the first line, so a wrapped line ends exactly where the next begins, which the
          // caret code in renderImage() uses.
          lines_.push_back({lineStart, pos, measure(all.substr(lineStart, pos - lineStart))});
          lineStart = pos;
          // The refused word is not consumed; it is tried again at the start of the new line.
          continue;
        }
        size_t cut = lineStart + fittingPrefix(all.substr(lineStart, wordEnd - lineStart), avail, lastCut);
        lastCut = cut - lineStart;
        lines_.push_back({lineStart, cut, measure(all.substr(lineStart, cut - lineStart))});
        lineStart = pos = cut;
      }
      if (lineStart < paraEnd) lines_.push_back({lineStart, paraEnd, measure(all.substr(lineStart, paraEnd - lineStart))});
    }
    if (nl == std::string_view::npos) break;
    // "\r\n" counts as one break, a lone "\r" or "\n" also as one. A break at the very end leaves
    // an empty last line.
    start = nl + ((all[nl] == '\r' && nl + 1 < all.size() && all[nl + 1] == '\n') ? 2 : 1);
  }
  textWidth_ = 0;
  for (const Line& l : lines_) textWidth_ = std::max(textWidth_, l.width);
  textHeight_ = lines_.size() * lineHeight_;
  if (autoSize_ != TextFieldAutoSize::None) {
    double oldW = boxWidth_;
    // Lines need no second pass: unwrapped ones do not depend on the box's width, and wrapped text
    // keeps its width and changes only the height.
    if (!wordWrap_) boxWidth_ = std::ceil(textWidth_ + 2 * kGutter);
    boxHeight_ = std::ceil(textHeight_ + 2 * kGutter);
    // A box at x 10 shrinking from 100 to 60 moves to 50, keeping its right edge at 110; centred,
    // it moves to 30.
    if (autoSize_ == TextFieldAutoSize::Right) setX(x() + oldW - boxWidth_);
    if (autoSize_ == TextFieldAutoSize::Center) setX(x() + (oldW - boxWidth_) / 2);
  }
  changed();
}

// An overlong line starts left of the box: with 96 available and a width of 196, right alignment
// gives -98, so its end shows.
double TextField::lineX(const Line& l) const {
  double avail = boxWidth_ - 2 * kGutter;
  if (style_.align == "center") return kGutter + (avail - l.width) / 2;
  if (style_.align == "right") return kGutter + avail - l.width;
  return kGutter;
}

void TextField::replaceRange(int begin, int end, std::string_view with) {
  // Both offsets are taken before the text changes, since they index the old bytes.
  size_t b = byteOffset(text_, begin), e = byteOffset(text_, end);
  text_.replace(b, e - b, with);
  selBegin_ = selEnd_ = begin + charCount(with);
  relayout();
}

bool TextField::insertText(std::string_view utf8) {
  std::string add;
  for (char c : utf8) {
    if ((c == '\n' || c == '\r') && !multiline_) continue;
    add += c;
  }
  if (maxChars_ > 0) {
    // Selected characters are about to go, so they count as room: a limit of 10, a length of 9 and
    // 3 selected leave 4.
    int room = maxChars_ - (length() - (selEnd_ - selBegin_));
    if (room <= 0) add.clear();
    else if (charCount(add) > room) add.resize(byteOffset(add, room));
  }
  // An empty insertion over a selection still goes on and deletes it, even when the limit left no
  // room.
  if (add.empty() && selBegin_ == selEnd_) return false;
  replaceRange(selBegin_, selEnd_, add);
  return true;
}

bool TextField::editKey(int keyCode, KeyModifiers mods) {
  int n = length();
  switch (keyCode) {
    case key::Backspace:
      if (selBegin_ != selEnd_) {
        replaceRange(selBegin_, selEnd_, "");
      } else if (selBegin_ > 0) {
        replaceRange(selBegin_ - 1, selBegin_, "");
      } else {
        return false;
      }
      return true;
    case key::Delete:
      if (selBegin_ != selEnd_) {
        replaceRange(selBegin_, selEnd_, "");
      } else if (selEnd_ < n) {
        replaceRange(selEnd_, selEnd_ + 1, "");
      } else {
        return false;
      }
      return true;
    case key::Enter:
      return multiline_ && insertText("\n");
    case key::Left:
      // A selection collapses to its start without a further step; otherwise the caret moves by
      // one, and setSelection() clamps -1 to 0.
      setSelection(selBegin_ != selEnd_ ? selBegin_ : selBegin_ - 1, selBegin_ != selEnd_ ? selBegin_ : selBegin_ - 1);
      return false;
    case key::Right:
      setSelection(selBegin_ != selEnd_ ? selEnd_ : selEnd_ + 1, selBegin_ != selEnd_ ? selEnd_ : selEnd_ + 1);
      return false;
    case key::Home:
      setSelection(0, 0);
      return false;
    case key::End:
      setSelection(n, n);
      return false;
    default:
      return false;
  }
}

void TextField::focusChanged(bool focused) {
  focused_ = focused;
  // Caret and selection are painted only while focused, so the image has to be redone.
  changed();
}

std::optional<Rectangle> TextField::ownBounds(bool) const { return Rectangle{0, 0, boxWidth_, boxHeight_}; }

bool TextField::hitSelf(Point local) const { return Rectangle{0, 0, boxWidth_, boxHeight_}.containsPoint(local); }

void TextField::renderSelf(Canvas& canvas, const Matrix& world, const ColorTransform& ct) const {
  // The versions start at 1 and 0, so the first draw paints. Moving or transforming the field
  // alone reuses the image.
  if (imageVersion_ != version_) {
    renderImage();
    imageVersion_ = version_;
  }
  if (image_) canvas.drawImage(*image_, image_->rect(), world, ct, true);
}

void TextField::renderImage() const {
  // A box sized from the text (autosize) is NaN or endless when the format's leading or spacing is.
  const int w = pixels::toIntWithin(std::ceil(boxWidth_), 0, kMaxImageSide);
  const int h = pixels::toIntWithin(std::ceil(boxHeight_), 0, kMaxImageSide);
  if (w < 1 || h < 1) {
    image_ = nullptr;
    return;
  }
  if (!image_ || image_->width() != w || image_->height() != h) image_ = rt::make<BitmapData>(w, h, true, 0);
  BitmapData& img = *image_;
  img.fillRect(img.rect(), background_ ? (0xFF000000 | backgroundColor_) : 0);
  auto& px = img.mutablePixels();
  // Clips each pixel, so glyphs, selection and caret may be given positions outside the image.
  auto put = [&](int x, int y, uint32_t argb) {
    if (x >= 0 && y >= 0 && x < w && y < h) {
      uint32_t& d = px[size_t(y) * size_t(w) + size_t(x)];
      d = pixels::blendOver(d, argb);
    }
  };
  TTF_Font* face = faceFor(style_.font, style_.bold, style_.italic, style_.size);
  // The face comes from the FontLibrary singleton, not from this field, so the style is reset
  // after the lines; a return added in between would leave the underline set.
  TTF_SetFontStyle(face, style_.underline ? TTF_STYLE_UNDERLINE : TTF_STYLE_NORMAL);
  auto drawRun = [&](std::string_view run, double pen, int top) {
    scratch_.assign(run);
    SDL_Surface* s = TTF_RenderUTF8_Blended(face, scratch_.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) return;
    SDL_LockSurface(argb);
    int ox = static_cast<int>(std::lround(pen));
    for (int y = 0; y < argb->h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
      for (int x = 0; x < argb->w; ++x) {
        uint32_t a = row[x] >> 24;
        // Only the coverage of the white rendering is used: alpha 0x80 with text colour 0x112233
        // blends 0x80112233.
        if (a) put(ox + x, top + y, (a << 24) | style_.color);
      }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
  };
  auto pieceEnd = [&](std::string_view all, size_t from, size_t end) {
    size_t to = std::min(end, from + kPieceBytes);
    while (to < end && isContinuation(static_cast<unsigned char>(all[to]))) ++to;
    return to;
  };
  std::string_view all(text_);
  bool showSelection = focused_ && selBegin_ != selEnd_;
  // The rows a selection or the caret fills on a line.
  const int lineRows = pixels::toIntWithin(lineHeight_, 0, h);
  // Glyphs reach a little past their advance (italics); this much beyond the box is still drawn.
  const double margin = lineHeight_;
  // Character indexes are counted on from line to line, not from the start of the text each time.
  size_t countedTo = 0;
  int counted = 0;
  auto charsTo = [&](size_t byte) {
    // Counts only forward, so offsets must be passed in ascending order; line breaks between two
    // lines are counted too.
    counted += charCount(all.substr(countedTo, byte - countedTo));
    countedTo = byte;
    return counted;
  };
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    // Computed from the index rather than summed, so rounding does not pile up: a height of 14.5
    // puts lines at 2, 17 and 31.
    int top = static_cast<int>(std::lround(kGutter + double(i) * lineHeight_));
    if (top >= h) break;  // the lines below the box cannot show
    std::string_view text = all.substr(line.begin, line.end - line.begin);
    double lx = lineX(line);
    int lineFirst = charsTo(line.begin), lineLast = charsTo(line.end);
    auto xOf = [&](int index) { return lx + measure(text.substr(0, byteOffset(text, index - lineFirst))); };
    if (showSelection && selEnd_ > lineFirst && selBegin_ < lineLast) {
      double x0 = xOf(std::max(selBegin_, lineFirst)), x1 = xOf(std::min(selEnd_, lineLast));
      const int from = pixels::toIntWithin(std::floor(x0), 0, w), to = pixels::toIntWithin(std::ceil(x1), 0, w);
      for (int y = top; y < top + lineRows; ++y) {
        for (int x = from; x < to; ++x) put(x, y, kSelectionColour);
      }
    }
    // Only what lies across the box is drawn: pieces of a line left of it are stepped over by their
    // width, and drawing stops past its right edge.
    double pen = lx;
    size_t from = line.begin, to = line.end;
    if (lx < 0 || lx + line.width > w) {
      while (from < line.end) {
        size_t next = pieceEnd(all, from, line.end);
        double width = measure(all.substr(from, next - from));
        // With pieces 600 wide from -1000 and a margin of 15, the first ends at -400 and is
        // skipped; the second ends at 200 and is where drawing starts.
        if (pen + width >= -margin) break;
        pen += width;
        from = next;
      }
      to = from;
      for (double x = pen; to < line.end && x <= w + margin;) {
        size_t next = pieceEnd(all, to, line.end);
        x += measure(all.substr(to, next - to));
        to = next;
      }
    }
    if (style_.letterSpacing == 0) {
      if (from < to) drawRun(all.substr(from, to - from), pen, top);
    } else {
      // Character by character when letters are spaced out.
      while (from < to) {
        size_t next = from + 1;
        while (next < to && isContinuation(static_cast<unsigned char>(all[next]))) ++next;
        drawRun(all.substr(from, next - from), pen, top);
        // The measured width of one character already includes the letter spacing, so this also
        // makes the gap.
        pen += measure(all.substr(from, next - from));
        from = next;
      }
    }
    if (focused_ && type_ == TextFieldType::Input && selBegin_ == selEnd_ && selEnd_ >= lineFirst &&
        selEnd_ <= lineLast) {
      // At a wrap point the caret belongs to the start of the next line.
      bool wrapped = i + 1 < lines_.size() &&
                     lineLast + charCount(all.substr(line.end, lines_[i + 1].begin - line.end)) == selEnd_;
      // In "aa bb cc" wrapped at 6, caret 6 is both the first line's end and the second's start,
      // and only the second draws it. Before a line feed the next line begins later, so the caret
      // stays at the line's end.
      if (selEnd_ < lineLast || !wrapped) {
        int cx = static_cast<int>(std::lround(xOf(selEnd_)));
        for (int y = top; y < top + lineRows; ++y) put(cx, y, 0xFF000000 | style_.color);
      }
    }
  }
  TTF_SetFontStyle(face, TTF_STYLE_NORMAL);
  if (border_) {
    uint32_t c = 0xFF000000 | borderColor_;
    // Drawn last, over text that reaches the edge. These writes bypass put(); the size check at
    // the top guarantees that row h - 1 and column w - 1 exist.
    for (int x = 0; x < w; ++x) {
      px[size_t(x)] = c;
      px[size_t(h - 1) * size_t(w) + size_t(x)] = c;
    }
    for (int y = 0; y < h; ++y) {
      px[size_t(y) * size_t(w)] = c;
      px[size_t(y) * size_t(w) + size_t(w - 1)] = c;
    }
  }
  img.markChanged();
}

}  // namespace orv::platform
