// The generated pictures and texts of the menus and screens, checked where the game places them:
// every text fits the box it is drawn on, the level map's marks stay apart, the story book is
// legible and tells what its pictures show, and the title screen's scenery holds together.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "StoryArt.h"
#include "Texts.h"
#include "game/interfaces/menus/LevelPicker.h"
#include "game/level/LevelTable.h"
#include "game/mapItems/GRules.h"
#include "platform/display/BitmapData.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Reflect.h"
#include "support/BuildFolder.h"

namespace orv {
namespace {

using platform::BitmapData;
using platform::Files;
using platform::Json;
using rt::Ref;
using rt::Value;

std::string path(const std::string& relative) { return orv::test::contentRoot() + relative; }

int alpha(const BitmapData& b, int x, int y) { return static_cast<int>(b.getPixel32(x, y) >> 24); }

/// The first frame of a picture as the game shows it: a grid picture's first cell, or the whole file.
struct Frame {
  Ref<BitmapData> image;
  int w = 0, h = 0;
  [[nodiscard]] int a(int x, int y) const { return x < 0 || y < 0 || x >= w || y >= h ? 0 : alpha(*image, x, y); }
  [[nodiscard]] uint32_t rgb(int x, int y) const { return image->getPixel(x, y); }
};

Frame frame(const std::string& name, const std::string& file = "") {
  Frame f;
  f.image = BitmapData::load(path("webp/" + (file.empty() ? name + ".webp" : file)));
  f.w = f.image->width();
  f.h = f.image->height();
  const std::string descriptor = path("webp/" + name.substr(0, name.find('.')) + ".json");
  if (Files::exists(descriptor)) {
    const Value d = Json::parseFile(descriptor);
    const Value columns = d.dict()->get(rt::Sym("columns")), rows = d.dict()->get(rt::Sym("rows"));
    if (!columns.isNull()) f.w /= std::max(1, static_cast<int>(columns.intValue()));
    if (!rows.isNull()) f.h /= std::max(1, static_cast<int>(rows.intValue()));
  }
  return f;
}

/// A bitmap font read from its descriptor and glyph sheet, laid out the way the game lays out a
/// line: cells side by side, the space as wide as "e".
class Font {
 public:
  explicit Font(const std::string& name) : name_(name) {
    sheet_ = BitmapData::load(path("interface/fonts/" + name + ".png"));
    std::istringstream in(Files::readText(path("interface/fonts/" + name + "Desc.fh")));
    std::string line;
    std::getline(in, line);
    height_ = std::atoi(line.substr(line.find(' ') + 1).c_str());
    std::getline(in, line);
    while (std::getline(in, line)) {
      int code = 0, x = 0, y = 0, h = 0, w = 0;
      if (std::sscanf(line.c_str(), "%d %d %d %d %d", &code, &x, &y, &h, &w) == 5) cells_[code] = {x, w};
    }
  }

  [[nodiscard]] int height() const { return height_; }
  [[nodiscard]] int width(unsigned char c) const {
    if (c == ' ') return cell('e').w;
    return cell(c).w;
  }
  [[nodiscard]] int width(const std::string& text) const {
    int w = 0;
    for (unsigned char c : text) w += width(c);
    return w;
  }

  /// The inked box of a line, relative to the top-left of its laid-out box (width(text) × height()).
  struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    [[nodiscard]] bool empty() const { return right < left; }
  };
  [[nodiscard]] Box ink(const std::string& text, int threshold = 64) const {
    Box b;
    int x = 0;
    for (unsigned char c : text) {
      if (c != ' ') {
        const Cell& k = cell(c);
        for (int cx = 0; cx < k.w; ++cx)
          for (int y = 0; y < height_; ++y)
            if (alpha(*sheet_, k.x + cx, y) > threshold) {
              b.left = std::min(b.left, x + cx);
              b.right = std::max(b.right, x + cx);
              b.top = std::min(b.top, y);
              b.bottom = std::max(b.bottom, y);
            }
      }
      x += width(c);
    }
    return b;
  }

  /// The blank columns between the ink of two letters set side by side.
  [[nodiscard]] int gap(unsigned char a, unsigned char b) const {
    auto inkColumns = [&](unsigned char c) {
      const Cell& k = cell(c);
      int first = k.w, last = -1;
      for (int cx = 0; cx < k.w; ++cx)
        for (int y = 0; y < height_; ++y)
          if (alpha(*sheet_, k.x + cx, y) > 64) {
            first = std::min(first, cx);
            last = std::max(last, cx);
          }
      return std::make_pair(first, k.w - 1 - last);
    };
    return inkColumns(a).second + inkColumns(b).first;
  }

  /// Greedy line breaking at spaces within `wrap` pixels; answers the number of lines.
  [[nodiscard]] int lines(const std::string& text, int wrap) const {
    std::istringstream words(text);
    std::string word;
    int lines = 0, used = 0;
    while (words >> word) {
      const int w = width(word);
      if (lines == 0 || used + width(' ') + w > wrap) {
        ++lines;
        used = w;
      } else {
        used += width(' ') + w;
      }
    }
    return lines;
  }

  /// The mean colour of the letters' fill: the brightest quarter of their opaque pixels.
  [[nodiscard]] std::array<double, 3> fill() const {
    std::vector<uint32_t> px;
    for (int y = 0; y < sheet_->height(); ++y)
      for (int x = 0; x < sheet_->width(); ++x)
        if (alpha(*sheet_, x, y) == 255) px.push_back(sheet_->getPixel(x, y));
    auto lum = [](uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF); };
    std::sort(px.begin(), px.end(), [&](uint32_t a, uint32_t b) { return lum(a) > lum(b); });
    std::array<double, 3> sum{};
    const size_t n = std::max<size_t>(1, px.size() / 4);
    for (size_t i = 0; i < n; ++i)
      for (int c = 0; c < 3; ++c) sum[static_cast<size_t>(c)] += (px[i] >> (16 - 8 * c)) & 0xFF;
    for (double& s : sum) s /= static_cast<double>(n);
    return sum;
  }

 private:
  struct Cell {
    int x = 0, w = 0;
  };
  [[nodiscard]] const Cell& cell(unsigned char c) const {
    static const Cell none;
    auto it = cells_.find(c);
    return it == cells_.end() ? none : it->second;
  }

  std::string name_;
  Ref<BitmapData> sheet_;
  int height_ = 0;
  std::map<int, Cell> cells_;
};

const Font& font(const std::string& name) {
  static std::map<std::string, Font> fonts;
  auto it = fonts.find(name);
  if (it == fonts.end()) it = fonts.emplace(name, Font(name)).first;
  return it->second;
}

std::string loc(const std::string& key) {
  static const Value table = Json::parseFile(path("localization.json"));
  const Value v = table.dict()->get(rt::Sym(key));
  return v.isString() ? v.str() : key;
}

// ---- Texts on their boxes

/// A line of text centred on (cx, cy) of a picture: its ink, grown by `margin`, lies on the
/// picture's opaque pixels. Answers "" or what sticks out.
std::string inkOnPicture(const Frame& f, const Font& fnt, const std::string& text, double cx, double cy, int margin) {
  const Font::Box ink = fnt.ink(text);
  if (ink.empty()) return "";
  const double left = cx - fnt.width(text) / 2.0, top = cy - fnt.height() / 2.0;
  int off = 0;
  for (int y = ink.top - margin; y <= ink.bottom + margin; ++y)
    for (int x = ink.left - margin; x <= ink.right + margin; ++x)
      off += f.a(static_cast<int>(std::lround(left + x)), static_cast<int>(std::lround(top + y))) < 200 ? 1 : 0;
  if (off == 0) return "";
  std::ostringstream s;
  s << "\"" << text << "\" (" << ink.right - ink.left + 1 << " x " << ink.bottom - ink.top + 1 << " px of ink) leaves its box by "
    << off << " px";
  return s.str();
}

TEST(ScreenTexts, EveryTitleAndSentenceFitsThePictureItIsDrawnOn) {
  struct Case {
    const char* picture;
    const char* font;
    double dy;  ///< the text's centre below the picture's centre
    std::vector<const char*> keys;
  };
  const Case cases[] = {
      // The results dialog: the title 20 px and the sentence 75 px below the pediment's centre.
      {"interface/fronton", "bigFont", 20, {"congrats", "tryAgain"}},
      {"interface/fronton", "comicsFont", 75, {"winZeroStars", "winOneStar", "winTwoStars", "winThreeStars", "winFourStars"}},
      // Dialog titles, centred on the header plate; the options window's in the big font.
      {"interface/headerBack", "comicsFont", 0, {"choosePlayer", "pickAName", "areYouSure", "difficulty", "scores"}},
      {"interface/headerBack", "bigFont", 0, {"options"}},
  };
  for (const Case& c : cases) {
    const Frame f = frame(c.picture);
    for (const char* key : c.keys) {
      SCOPED_TRACE(std::string(c.picture) + " " + c.font + " " + key);
      EXPECT_EQ(inkOnPicture(f, font(c.font), loc(key), f.w / 2.0, f.h / 2.0 + c.dy, 4), "");
      // The pediment's frieze has its triglyphs at its ends, 38 px in: the texts run between them.
      if (std::string(c.picture) != "interface/fronton") continue;
      const Font::Box ink = font(c.font).ink(loc(key));
      const double left = f.w / 2.0 - font(c.font).width(loc(key)) / 2.0;
      EXPECT_GE(left + ink.left, 38 + 4) << "\"" << loc(key) << "\" runs over the left triglyph";
      EXPECT_LE(left + ink.right, f.w - 38 - 4) << "\"" << loc(key) << "\" runs over the right triglyph";
    }
  }
}

/// A stretchable panel as the game lays it out: the middle strip cut to `width` and centred, each
/// end picture centred on an edge. Answers the alpha of the whole, `pad` pixels round the ends.
struct Pill {
  std::vector<int> a;
  int w = 0, h = 0;
  int stripTop = 0, stripBottom = 0;
  [[nodiscard]] int at(int x, int y) const { return x < 0 || y < 0 || x >= w || y >= h ? 0 : a[static_cast<size_t>(y * w + x)]; }
};

Pill pill(const std::string& size, int width) {
  const Frame center = frame("interface/center" + size), left = frame("interface/leftBrink" + size),
              right = frame("interface/rightBrink" + size);
  const int pad = std::max(left.w, right.w);
  Pill p;
  p.w = width + 2 * pad;
  p.h = center.h;
  p.a.assign(static_cast<size_t>(p.w * p.h), 0);
  auto over = [&](const Frame& f, int fx, int fy, int dx, int dy) {
    const int x = fx + dx, y = fy + dy;
    if (x < 0 || y < 0 || x >= p.w || y >= p.h) return;
    const int src = f.a(fx, fy);
    int& dst = p.a[static_cast<size_t>(y * p.w + x)];
    dst = src + dst * (255 - src) / 255;
  };
  for (int y = 0; y < center.h; ++y)
    for (int x = 0; x < std::min(width, center.w); ++x) over(center, x, y, pad, 0);
  for (const auto& [f, edge] : {std::pair<const Frame*, int>{&left, pad}, {&right, pad + width}})
    for (int y = 0; y < f->h; ++y)
      for (int x = 0; x < f->w; ++x) over(*f, x, y, edge - f->w / 2, (p.h - f->h) / 2);
  p.stripTop = p.h;
  for (int y = 0; y < center.h; ++y)
    if (center.a(center.w / 2, y) > 128) {
      p.stripTop = std::min(p.stripTop, y);
      p.stripBottom = y;
    }
  return p;
}

/// Pixels inside the convex hull of a shape's opaque pixels that are clear: a rounded plaque has
/// none but for its rounding; square corners poking past its round ends leave notches.
int notches(const Pill& p) {
  std::vector<std::pair<int, int>> pts;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x)
      if (p.at(x, y) >= 128) pts.emplace_back(x, y);
  std::sort(pts.begin(), pts.end());
  auto cross = [](std::pair<int, int> o, std::pair<int, int> a, std::pair<int, int> b) {
    return static_cast<long>(a.first - o.first) * (b.second - o.second) - static_cast<long>(a.second - o.second) * (b.first - o.first);
  };
  std::vector<std::pair<int, int>> hull(2 * pts.size());
  size_t k = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
    hull[k++] = pts[i - 1];
  }
  hull.resize(k - 1);
  int clear = 0;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      bool inside = true;
      for (size_t i = 0; i < hull.size() && inside; ++i)
        inside = cross(hull[i], hull[(i + 1) % hull.size()], {x, y}) > 0;
      if (inside && p.at(x, y) < 128) ++clear;
    }
  return clear;
}

TEST(ScreenTexts, ButtonPlaquesAreRoundAtBothEnds) {
  for (const char* size : {"Small", "Medium", "Big", "Red"})
    for (const int width : {30, 90, 240}) {
      SCOPED_TRACE(std::string(size) + " " + std::to_string(width));
      EXPECT_LE(notches(pill(size, width)), 6) << "square corners stick out past the plaque's round ends";
    }
}

TEST(ScreenTexts, ButtonLabelsStayInsideTheirPlaquesBorders) {
  struct Case {
    const char* size;
    const char* font;
    std::vector<const char*> keys;
  };
  // The title screen's buttons are red, "Play" in the big font; the dialogs' buttons medium; the
  // player list's names big.
  const Case cases[] = {
      {"Red", "bigFont", {"play"}},
      {"Red", "comicsFont", {"player", "difficulty", "options", "scores", "exit"}},
      {"Medium", "comicsFont", {"ok", "cancel", "apply", "continue", "restart", "options", "exit", "menu", "book", "back", "next", "new", "clickToStart"}},
      {"Big", "comicsFont", {"player"}},
  };
  for (const Case& c : cases)
    for (const char* key : c.keys) {
      SCOPED_TRACE(std::string(c.size) + " " + c.font + " " + key);
      const Font& fnt = font(c.font);
      const std::string text = loc(key);
      const Pill p = pill(c.size, fnt.width(text));
      const Font::Box ink = fnt.ink(text);
      // The label is centred on the plaque; its ink keeps 2 px clear of the 3-px borders.
      const double top = p.h / 2.0 - fnt.height() / 2.0;
      EXPECT_GE(top + ink.top, p.stripTop + 5) << "\"" << text << "\" touches the top border";
      EXPECT_LE(top + ink.bottom, p.stripBottom - 5) << "\"" << text << "\" touches the bottom border";
    }
}

TEST(ScreenTexts, LettersAreSetCloseTogether) {
  // Every letter pair of a sentence: the blank between two inks is the font's spacing.
  const std::string sample = "the heroes sailed home under a clear sky";
  for (const char* name : {"bigFont", "comicsFont", "flyingFont", "interfaceFont", "taskFont", "infoFont"}) {
    const Font& fnt = font(name);
    int pairs = 0, total = 0;
    for (size_t i = 0; i + 1 < sample.size(); ++i) {
      if (sample[i] == ' ' || sample[i + 1] == ' ') continue;
      total += fnt.gap(static_cast<unsigned char>(sample[i]), static_cast<unsigned char>(sample[i + 1]));
      ++pairs;
    }
    EXPECT_LE(double(total) / pairs, 2.5) << name << ": letters stand " << double(total) / pairs << " px apart on average";
  }
}

TEST(ResourceIcons, NoFrameShowsAnythingBesideTheIconsShape) {
  // The counters show each icon beside its number; a mark that comes and goes outside the icon's
  // shape is a speck next to the digits.
  const Value resources = game::mapItems::GRules::resources();
  for (const Value& r : resources.array()->items()) {
    const std::string name = "interface/icons/" + r.str();
    const auto image = BitmapData::load(path("webp/" + name + ".webp"));
    const Frame one = frame(name);
    // An icon bobs a pixel up and down; anything farther than 2 px from its first frame's shape
    // was not there before.
    auto near = [&](int x, int y) {
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
          if (one.a(x + dx, y + dy) > 64) return true;
      return false;
    };
    int stray = 0;
    for (int top = 0; top + one.h <= image->height(); top += one.h)
      for (int left = 0; left + one.w <= image->width(); left += one.w)
        for (int y = 0; y < one.h; ++y)
          for (int x = 0; x < one.w; ++x)
            if (alpha(*image, left + x, top + y) > 64 && !near(x, y)) ++stray;
    EXPECT_EQ(stray, 0) << name << ": pixels appear outside the icon in later frames";
  }
}

TEST(HighScores, EveryPresetEntryCanBeBeaten) {
  // A score is the stars a player holds over the levels, one to four each.
  const int best = 4 * static_cast<int>(game::interfaces::LevelPicker::marks().size());
  const Value table = Json::parseFile(path("localization.json")).dict()->get(rt::Sym("scoreTable"));
  ASSERT_TRUE(table.isTree());
  for (const auto& e : table.dict()->entries()) {
    EXPECT_GE(e.value.intValue(), 1) << e.key.str();
    EXPECT_LE(e.value.intValue(), best) << e.key.str() << " holds more stars than the levels give";
  }
}

// ---- The story book

using Pages = std::vector<std::vector<std::vector<std::string>>>;

std::vector<std::string> words(const std::string& text) {
  static const std::set<std::string> small = {"the", "a", "an", "of", "and", "to", "in", "with", "at", "on", "for", "his", "her", "its"};
  std::vector<std::string> out;
  std::string w;
  auto flush = [&]() {
    if (w.size() > 2 && w.compare(w.size() - 2, 2, "'s") == 0) w.resize(w.size() - 2);
    if (!w.empty() && !small.count(w)) out.push_back(w);
    w.clear();
  };
  for (char c : text) {
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '\'') w += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    else flush();
  }
  flush();
  return out;
}

std::string pageText(const std::vector<std::vector<std::string>>& page) {
  std::string text;
  for (const auto& line : page)
    for (const auto& item : line) {
      const std::string key = item.rfind('=', 0) == 0 ? item.substr(1) : item;
      if (key.rfind("story", 0) == 0) text += loc(key) + " ";
    }
  return text;
}

TEST(StoryBook, EveryPictureHasATitleThatItsPageTells) {
  const Pages pages = tools::content::Texts::storyPages();
  std::set<std::string> captions;
  for (size_t i = 0; i < pages.size(); ++i) {
    const std::vector<std::string> told = words(pageText(pages[i]));
    for (const auto& line : pages[i])
      for (const auto& item : line) {
        if (item.rfind('/', 0) != 0) continue;
        SCOPED_TRACE("page " + std::to_string(i + 1) + " " + item);
        const std::string caption = tools::content::storyArt::caption("story" + item);
        ASSERT_FALSE(caption.empty()) << "no title";
        EXPECT_TRUE(captions.insert(caption).second) << "\"" << caption << "\" names two pictures";
        // A title, not a file name: words with spaces, no digits, no inner capital ("Intro2", "heroesFight").
        EXPECT_EQ(caption.find_first_of("0123456789_/."), std::string::npos) << caption;
        for (size_t k = 1; k < caption.size(); ++k)
          EXPECT_FALSE(std::islower(static_cast<unsigned char>(caption[k - 1])) && std::isupper(static_cast<unsigned char>(caption[k])))
              << caption;
        for (const std::string& w : words(caption))
          EXPECT_NE(std::find(told.begin(), told.end(), w), told.end())
              << "the page does not tell \"" << w << "\" of its picture \"" << caption << "\"";
      }
  }
}

TEST(StoryBook, NoTwoPicturesLookAlike) {
  // Each picture in 16 x 12 blocks of mean colour; two pictures look alike when most blocks agree.
  struct Thumb {
    std::string name;
    std::vector<std::array<double, 3>> blocks;
  };
  std::vector<Thumb> thumbs;
  for (const auto& page : tools::content::Texts::storyPages())
    for (const auto& line : page)
      for (const auto& item : line) {
        if (item.rfind('/', 0) != 0) continue;
        const auto image = BitmapData::load(path("webp/story" + item));
        Thumb t{item, std::vector<std::array<double, 3>>(16 * 12, {0, 0, 0})};
        std::vector<int> counts(16 * 12, 0);
        for (int y = 0; y < image->height(); ++y)
          for (int x = 0; x < image->width(); ++x) {
            const size_t b = static_cast<size_t>(y * 12 / image->height() * 16 + x * 16 / image->width());
            const uint32_t p = image->getPixel(x, y);
            for (int c = 0; c < 3; ++c) t.blocks[b][static_cast<size_t>(c)] += (p >> (16 - 8 * c)) & 0xFF;
            ++counts[b];
          }
        for (size_t b = 0; b < t.blocks.size(); ++b)
          for (double& c : t.blocks[b]) c /= std::max(1, counts[b]);
        thumbs.push_back(std::move(t));
      }
  ASSERT_GT(thumbs.size(), 20u);
  for (size_t i = 0; i < thumbs.size(); ++i)
    for (size_t j = i + 1; j < thumbs.size(); ++j) {
      int differing = 0;
      for (size_t b = 0; b < thumbs[i].blocks.size(); ++b) {
        double d = 0;
        for (size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(thumbs[i].blocks[b][c] - thumbs[j].blocks[b][c]));
        differing += d > 24 ? 1 : 0;
      }
      EXPECT_GE(differing, 16 * 12 / 4) << thumbs[i].name << " and " << thumbs[j].name << " look alike";
    }
}

double luminance(const std::array<double, 3>& rgb) {
  auto lin = [](double c) {
    c /= 255;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(rgb[0]) + 0.7152 * lin(rgb[1]) + 0.0722 * lin(rgb[2]);
}

// The page's inner area, inside the book's border and below the frame with its buttons.
constexpr int kPageLeft = 60, kPageRight = 964, kPageTop = 70, kPageBottom = 738;

TEST(StoryBook, TheTextStandsOutFromThePage) {
  const Frame back = frame("interface/storyBack");
  std::array<double, 3> page{};
  long n = 0;
  for (int y = kPageTop; y < kPageBottom; y += 2)
    for (int x = kPageLeft; x < kPageRight; x += 2) {
      const uint32_t p = back.rgb(x, y);
      for (int c = 0; c < 3; ++c) page[static_cast<size_t>(c)] += (p >> (16 - 8 * c)) & 0xFF;
      ++n;
    }
  for (double& c : page) c /= static_cast<double>(n);
  const double text = luminance(font("comicsFont").fill()), ground = luminance(page);
  const double contrast = (std::max(text, ground) + 0.05) / (std::min(text, ground) + 0.05);
  EXPECT_GE(contrast, 4.5) << "the story's letters on the page: contrast " << contrast;
}

TEST(StoryBook, EveryPageFillsThePageAndStaysOnIt) {
  // The book's layout: rows 30 px apart, a row's items 30 px apart, pictures reserving at most 500
  // px of height, a text beside pictures wrapping in 800 less their widths (and the gaps between
  // them), a text alone in 800; the page centred at (512, 400).
  const Font& comics = font("comicsFont");
  const Pages pages = tools::content::Texts::storyPages();
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    int width = 0, height = 0, pictures = 0;
    for (const auto& line : pages[i]) {
      int picsW = 0, picsH = 0, m = 0;
      std::string text;
      for (const auto& item : line) {
        if (item.rfind('/', 0) == 0) {
          const auto picture = BitmapData::load(path("webp/story" + item));
          picsW += picture->width();
          picsH = std::max(picsH, std::min(picture->height(), 500));
          ++m;
        } else if (item != "*") {
          const std::string key = item.rfind('=', 0) == 0 ? item.substr(1) : item;
          text = key.rfind("story", 0) == 0 ? loc(key) : key;
        }
      }
      const int wrap = m == 0 ? 800 : 800 - picsW - 30 * (m - 1);
      const int textH = text.empty() ? 0 : comics.lines(text, wrap) * comics.height();
      const int items = m + (text.empty() ? 0 : 1);
      width = std::max(width, picsW + (text.empty() ? 0 : wrap) + 30 * std::max(0, items - 1));
      height += (height > 0 || &line != &pages[i].front() ? 30 : 0) + std::max(picsH, textH);
      pictures += m;
    }
    EXPECT_LE(width, kPageRight - kPageLeft) << "the page runs past the border";
    EXPECT_LE(400 + height / 2, kPageBottom) << "the page runs past the border";
    EXPECT_GE(400 - height / 2, kPageTop) << "the page runs under the frame";
    if (pictures == 0) continue;  // the closing card
    EXPECT_GE(double(width) * height, 0.5 * (kPageRight - kPageLeft) * (kPageBottom - kPageTop))
        << "pictures and text leave most of the page empty: " << width << " x " << height;
  }
}

// ---- The tutorial

/// The rows a hint's message breaks into, as the game's text lays it out: cut at spaces and
/// punctuation, each piece as wide as its glyphs with `spacing` between them, a new row where the
/// next piece (not a separator) would pass `wrap`.
std::vector<std::string> wrapped(const Font& f, const std::string& text, double wrap, double spacing) {
  auto measure = [&](const std::string& t) {
    double w = 0;
    for (unsigned char c : t) w += f.width(c) + spacing;
    return t.empty() ? 0 : w - spacing;
  };
  auto separator = [](const std::string& t) { return t.size() == 1 && std::string(" .,;:!?").find(t[0]) != std::string::npos; };
  std::vector<std::string> rows;
  std::string row;
  double used = 0;
  auto place = [&](const std::string& t) {
    const double w = measure(t);
    if (used > 0 && wrap < used + w && !separator(t)) {
      rows.push_back(row);
      row = t;
      used = w;
      return;
    }
    row += t;
    used += w;
  };
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (std::string(" .,;:!?").find(text[i]) == std::string::npos) continue;
    if (i > start) place(text.substr(start, i - start));
    place(text.substr(i, 1));
    start = i + 1;
  }
  if (start < text.size()) place(text.substr(start));
  if (!row.empty()) rows.push_back(row);
  return rows;
}

/// The bubble's three pictures stacked as the hint stacks them for a bubble `h` tall: the middle
/// centred, the top hanging 5 px above the top edge, the bottom 5 px below the bottom edge.
/// Answers the alpha of the whole, from 10 px above the bubble to 10 px below it.
Pill bubble(int h) {
  const Frame middle = frame("interface/hintCenter"), top = frame("interface/hintTop"), bottom = frame("interface/hintBottom");
  Pill p;
  p.w = std::max({middle.w, top.w, bottom.w});
  p.h = h + 20;
  p.a.assign(static_cast<size_t>(p.w * p.h), 0);
  auto over = [&](const Frame& f, int dy) {
    for (int y = 0; y < f.h; ++y)
      for (int x = 0; x < f.w; ++x) {
        const int ty = y + dy + 10, tx = x + (p.w - f.w) / 2;
        if (ty < 0 || ty >= p.h) continue;
        const int src = f.a(x, y);
        int& dst = p.a[static_cast<size_t>(ty * p.w + tx)];
        dst = src + dst * (255 - src) / 255;
      }
  };
  over(middle, (h - middle.h) / 2);
  over(bottom, h - bottom.h + 5);
  over(top, -5);
  return p;
}

// A level's hint as the game draws it: its message wraps in 220 px of infoFont with a letter
// spacing of 1, its rows `interval` -10 apart, 20 px in from the bubble's edges; the bubble is 260
// px wide and 60 px taller than the message (90 at least); it stands 60 px from the point it shows,
// on the side its `align` names, with its arrow's near end 25 px inside it. The bubble's pictures
// close around any such height without a gap or a corner sticking out, the arrow leaves the
// message clear, and nothing of it all leaves the stage.
TEST(Tutorial, EveryHintFitsItsBubbleAndItsBubbleTheStage) {
  const Font& info = font("infoFont");
  int hints = 0;
  for (const auto& level : game::LevelTable::levels()) {
    const std::string name = level.name;
    const Value doc = Json::parseFile(path("maps/" + name + ".json"));
    rt::forEachItem(doc.dict()->get(rt::Sym("items")), [&](const Value& entry) {
      if (entry.dict()->get(rt::Sym("item")).str() != "hint") return;
      ++hints;
      const std::string key = entry.dict()->get(rt::Sym("text")).str();
      SCOPED_TRACE(name + " " + key);
      const std::vector<std::string> rows = wrapped(info, loc(key), 220, 1);
      const int textH = rows.empty() ? 0 : static_cast<int>(rows.size() - 1) * (info.height() - 10) + info.height();
      const int h = std::max(textH + 60, 90);
      const Pill p = bubble(h);
      EXPECT_EQ(notches(p), 0) << "the bubble's pictures leave gaps or corners at a height of " << h;
      int row = 0;
      for (int y = 10; y < h + 10; ++y) row += p.at(p.w / 2, y) >= 128 ? 1 : 0;
      EXPECT_EQ(row, h) << "the bubble's pictures leave part of its " << h << " px open";
      for (int y : {0, 1, 2, 3, h + 16, h + 17, h + 18, h + 19})
        EXPECT_LT(p.at(p.w / 2, y), 128) << "a picture reaches past the bubble's rim at a height of " << h;

      // A point of the stage, or the uid of an item: where it stands.
      Value aim = entry.dict()->get(rt::Sym("target"));
      if (aim.isString())
        rt::forEachItem(doc.dict()->get(rt::Sym("items")), [&](const Value& other) {
          const Value uid = other.dict()->get(rt::Sym("uid"));
          if (uid.isString() && uid.str() == aim.str()) aim = other.dict()->get(rt::Sym("fPos"));
        });
      const std::vector<Value> target = aim.isArray() ? rt::itemsOf(aim) : std::vector<Value>{};
      ASSERT_EQ(target.size(), 2u) << "the hint shows no point of the stage";
      const double tx = target[0].floatValue(), ty = target[1].floatValue();
      const std::string side = entry.dict()->get(rt::Sym("align")).str();
      // The arrow's near end lies 25 px into the bubble, under the message's 20 px margin at most.
      const std::map<std::string, std::string> arrows = {
          {"top", "interface/arrowDown"}, {"bottom", "interface/arrowUp"}, {"left", "interface/arrowRight"}, {"right", "interface/arrowLeft"}};
      ASSERT_TRUE(arrows.count(side)) << "no side: " << side;
      const Frame arrow = frame(arrows.at(side));
      const bool upright = side == "top" || side == "bottom";
      const int length = upright ? arrow.h : arrow.w;
      int inner = length;
      for (int y = 0; y < arrow.h; ++y)
        for (int x = 0; x < arrow.w; ++x) {
          if (arrow.a(x, y) <= 64) continue;
          const int fromNearEnd = side == "top" ? y : side == "bottom" ? arrow.h - 1 - y : side == "left" ? x : arrow.w - 1 - x;
          inner = std::min(inner, fromNearEnd);
        }
      EXPECT_GE(inner, 25 - 20) << "the arrow covers the message";
      const double reach = length - 25;
      // The bubble with its rims, then the arrow beyond it.
      double left = tx - 130, top = ty + 60, right = tx + 130, bottom = ty + 60 + h;
      if (side == "top") {
        top = ty - 60 - h, bottom = ty - 60 + reach;
      } else if (side == "bottom") {
        top -= reach;
      } else {
        left = side == "left" ? tx - 60 - 260 : tx + 60 - reach;
        right = side == "left" ? tx - 60 + reach : tx + 60 + 260;
        top = ty - h / 2.0, bottom = ty + h / 2.0;
      }
      EXPECT_TRUE(left >= 0 && right <= 1024 && top - 5 >= 0 && bottom + 5 <= 768)
          << "the bubble spans " << left << ".." << right << " x " << top << ".." << bottom << " of the 1024 x 768 stage";
    });
  }
  EXPECT_GT(hints, 0);
}

// ---- The level map

// Where the game sets a mark's stars and number, relative to the mark's centre.
const std::array<std::array<int, 2>, 4> kStars = {{{-14, -30}, {1, -25}, {16, -30}, {1, -42}}};
constexpr int kNumberX = 1, kNumberY = 13;

/// The opaque pixels of a mark at rest with all four stars, relative to its centre.
std::set<std::pair<int, int>> markFootprint() {
  std::set<std::pair<int, int>> out;
  auto add = [&](const Frame& f, int cx, int cy) {
    for (int y = 0; y < f.h; ++y)
      for (int x = 0; x < f.w; ++x)
        if (f.a(x, y) > 64) out.emplace(cx + x - f.w / 2, cy + y - f.h / 2);
  };
  add(frame("globalMap/globalMarkBasic"), 0, 0);
  for (int anim = 0; anim < 4; ++anim) {
    // Every frame of every twinkle.
    const std::string name = "globalMap/star" + std::to_string(anim);
    const auto image = BitmapData::load(path("webp/" + name + ".webp"));
    const Frame one = frame(name);
    for (int top = 0; top + one.h <= image->height(); top += one.h)
      for (int left = 0; left + one.w <= image->width(); left += one.w)
        for (const auto& s : kStars)
          for (int y = 0; y < one.h; ++y)
            for (int x = 0; x < one.w; ++x)
              if (alpha(*image, left + x, top + y) > 64) out.emplace(s[0] + x - one.w / 2, s[1] + y - one.h / 2);
  }
  return out;
}

TEST(LevelMap, NeighbouringMarksStayApart) {
  const auto footprint = markFootprint();
  const auto& marks = game::interfaces::LevelPicker::marks();
  // Each badge bobs 3 px up and down; two neighbours may stand 3 px closer than at rest.
  for (size_t i = 0; i < marks.size(); ++i)
    for (size_t j = i + 1; j < marks.size(); ++j) {
      const int dx = marks[j].x - marks[i].x, dy = marks[j].y - marks[i].y;
      if (std::abs(dx) > 120 || std::abs(dy) > 120) continue;
      for (const int bob : {-3, 0, 3}) {
        int shared = 0;
        for (const auto& [x, y] : footprint) shared += footprint.count({x - dx, y - dy - bob}) ? 1 : 0;
        EXPECT_EQ(shared, 0) << "marks " << marks[i].index << " and " << marks[j].index << " overlap by " << shared << " px";
        if (shared) break;
      }
    }
}

TEST(LevelMap, EveryNumberHasRoomOnItsBadge) {
  const Frame badge = frame("globalMap/globalMarkBasic");
  const Font& fnt = font("flyingFont");
  for (int level = 1; level <= 40; ++level) {
    const std::string n = std::to_string(level);
    EXPECT_EQ(inkOnPicture(badge, fnt, n, badge.w / 2.0 + kNumberX, badge.h / 2.0 + kNumberY, 1), "") << "level " << level;
  }
}

TEST(LevelMap, IslandsEndShortOfTheMapsEdges) {
  // Land is anything not sea-blue; the frame covers the map's top edge.
  const Frame map = frame("globalMap/back");
  auto land = [&](int x, int y) {
    const uint32_t p = map.rgb(x, y);
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return !(b > r + 20 && b >= g - 25);
  };
  int left = 0, right = 0, bottom = 0;
  for (int y = 60; y < map.h; ++y)
    for (int k = 0; k < 4; ++k) {
      left += land(k, y) ? 1 : 0;
      right += land(map.w - 1 - k, y) ? 1 : 0;
    }
  for (int x = 0; x < map.w; ++x)
    for (int k = 0; k < 4; ++k) bottom += land(x, map.h - 1 - k) ? 1 : 0;
  EXPECT_EQ(left, 0) << "an island is cut by the left edge";
  EXPECT_EQ(right, 0) << "an island is cut by the right edge";
  EXPECT_EQ(bottom, 0) << "an island is cut by the bottom edge";
}

// ---- The title screen and the window's side bars

TEST(TitleScreen, CloudsDriftAboveTheHills) {
  const Frame hills = frame("mainMenu/back");
  int crest = hills.h;
  for (int x = 0; x < hills.w; ++x)
    for (int y = 0; y < crest; ++y)
      if (hills.a(x, y) > 128) crest = y;
  // The menu's clouds and the heights it centres them at.
  const std::pair<const char*, std::vector<int>> clouds[] = {
      {"mainMenu/cloud1", {80, 150, 100}}, {"mainMenu/cloud2", {130, 185}}, {"mainMenu/cloud3", {160}}};
  for (const auto& [name, heights] : clouds) {
    const Frame f = frame(name);
    int inkBottom = -1;
    for (int y = 0; y < f.h; ++y)
      for (int x = 0; x < f.w; ++x)
        if (f.a(x, y) > 8) inkBottom = y;
    for (const int cy : heights)
      EXPECT_LT(cy - f.h / 2 + inkBottom, crest) << name << " at y " << cy << " drifts in front of the hills (crest at " << crest << ")";
  }
}

TEST(TitleScreen, TheWaterfallFallsIntoAPool) {
  // The foreground picture lies over the animated fall (at the top left); what the fall does not
  // cover, the picture must paint as water, down to a pool wider than the fall.
  const Frame front = frame("mainMenu/front");
  // The menu's fall plays the big waterfall of the maps ("mainMenu/waterfall" is its alias).
  const Frame fall = frame("animations/heavy/moar/waterfallPart0");
  auto water = [&](int x, int y) {
    if (front.a(x, y) < 128) return y < fall.h && fall.a(x, y) > 128;
    const uint32_t p = front.rgb(x, y);
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    const bool foam = r > 220 && g > 220 && b > 220;
    return foam || b > r + 40;
  };
  const int x = fall.w / 2;
  int y = 4;
  while (y < front.h && water(x, y)) ++y;
  EXPECT_GE(y, 150) << "the water stops at y " << y << ", halfway down the cliff";
  int widest = 0;
  for (int row = std::max(0, y - 30); row < y; ++row) {
    int n = 0;
    for (int col = 0; col < 400; ++col) n += water(col, row) ? 1 : 0;
    widest = std::max(widest, n);
  }
  EXPECT_GE(widest, fall.w + 8) << "no pool wider than the fall where the water lands";
}

TEST(TitleScreen, EveryFigureLooksOutAndBlinksOnItsFace) {
  // The foreground picture lies at the stage's top left and shows each figure with its eyes open;
  // each figure's blink is one small frame of lids, placed by its offset in a stage-sized box over
  // them. Under the lids lie the open eyes (their whites and pupils) and the face around them: skin
  // (or the sheep's dark face) and its outline; not hair, clothes or the grass beside a head. The
  // lids are shut, of the face's colour, and leave no white of the eyes showing around them. And
  // the face goes on around the lids, level with the eyes and below them: a pair on an arm, a
  // sleeve or the edge of a head has something else beside it.
  const Frame front = frame("mainMenu/front");
  const std::map<std::string, uint32_t> faces = {{"sheep", 0x4A3A2A}};
  constexpr uint32_t kSkin = 0xE8B98A, kOutline = 0x2B1D12;
  auto near = [](uint32_t p, uint32_t c) {
    for (int shift : {0, 8, 16})
      if (std::abs(int((p >> shift) & 0xFF) - int((c >> shift) & 0xFF)) > 24) return false;
    return true;
  };
  constexpr uint32_t kWhite = 0xFFFFFF;
  auto white = [](uint32_t p) { return ((p >> 16) & 0xFF) > 215 && ((p >> 8) & 0xFF) > 215 && (p & 0xFF) > 215; };
  // One of the colours, or a blend of two of them where they meet.
  auto blendOf = [&](uint32_t p, std::initializer_list<uint32_t> colours) {
    for (uint32_t a : colours)
      for (uint32_t b : colours)
        for (int k = 0; k <= 10; ++k) {
          uint32_t mix = 0;
          for (int shift : {0, 8, 16})
            mix |= static_cast<uint32_t>((int((a >> shift) & 0xFF) * (10 - k) + int((b >> shift) & 0xFF) * k) / 10) << shift;
          if (near(p, mix)) return true;
        }
    return false;
  };
  int figures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(path("webp/mainMenu/eyes"))) {
    if (entry.path().extension() != ".json") continue;
    const std::string key = entry.path().stem().string();
    SCOPED_TRACE(key);
    ++figures;
    const Value at = Json::parseFile(entry.path().string()).dict()->get(rt::Sym("frames")).array()->get(0);
    auto number = [&](const char* object, const char* field) {
      return static_cast<int>(at.dict()->get(rt::Sym(object)).dict()->get(rt::Sym(field)).intValue());
    };
    const auto lids = BitmapData::load(path("webp/mainMenu/eyes/" + key + ".webp"));
    const uint32_t face = faces.count(key) ? faces.at(key) : kSkin;
    const int w = number("frame", "w"), h = number("frame", "h");
    const int left = number("spriteSourceSize", "x"), top = number("spriteSourceSize", "y");
    // The lids on the stage: solid where they hide what lies under them.
    auto lid = [&](int x, int y) {
      const int u = x - left, v = y - top;
      return u >= 0 && v >= 0 && u < w && v < h && alpha(*lids, number("frame", "x") + u, number("frame", "y") + v) >= 128;
    };
    auto shown = [&](int x, int y) { return front.a(x, y) == 255; };
    int solid = 0, onFace = 0, pupils = 0, whiteLids = 0;
    int whites[2] = {0, 0};
    for (int y = top; y < top + h; ++y)
      for (int x = left; x < left + w; ++x) {
        if (!lid(x, y)) continue;
        ++solid;
        whiteLids += white(lids->getPixel(number("frame", "x") + x - left, number("frame", "y") + y - top)) ? 1 : 0;
        if (!shown(x, y)) continue;
        const uint32_t p = front.rgb(x, y);
        whites[2 * (x - left) < w ? 0 : 1] += white(p) ? 1 : 0;
        pupils += near(p, kOutline) ? 1 : 0;
        onFace += blendOf(p, {face, kOutline, kWhite}) ? 1 : 0;
      }
    ASSERT_GT(solid, 10);
    EXPECT_GE(std::min(whites[0], whites[1]), 3) << "the picture shows no open eye under a lid: whites " << whites[0]
                                                  << " and " << whites[1];
    EXPECT_GE(pupils, 2) << "the open eyes have no pupils";
    EXPECT_EQ(whiteLids, 0) << "the blink shows white: eyes, not lids";
    EXPECT_GE(onFace * 100, solid * 95) << onFace << " of the lids' " << solid << " pixels lie on the face and its eyes";
    // No white of the open eyes beside the lids; and around them the face, from the eyes' middle
    // down (the hair may begin above it).
    int uncovered = 0, around = 0, aroundOnFace = 0;
    for (int y = top - 3; y < top + h + 3; ++y)
      for (int x = left - 3; x < left + w + 3; ++x) {
        if (lid(x, y) || !shown(x, y)) continue;
        uncovered += white(front.rgb(x, y)) ? 1 : 0;
        bool beside = false;
        for (int dy = -2; dy <= 2; ++dy)
          for (int dx = -2; dx <= 2; ++dx) beside = beside || lid(x + dx, y + dy);
        if (!beside || 2 * (y - top) < h) continue;
        ++around;
        aroundOnFace += near(front.rgb(x, y), face) ? 1 : 0;
      }
    EXPECT_EQ(uncovered, 0) << "white of the open eyes shows beside the shut lids";
    EXPECT_GE(aroundOnFace * 100, around * 95) << "only " << aroundOnFace << " of the " << around
                                               << " pixels around the lids are the face";
  }
  EXPECT_EQ(figures, 11);
}

TEST(TitleScreen, TheSideBarsRepeatInsteadOfShowingAScene) {
  // A window of another shape shows any width of the bars and any height of them: only a picture
  // that repeats down its length shows nothing cut in half or stretched.
  const auto side = BitmapData::load(path("webp/interface/side.jpg"));
  constexpr int kPeriod = 64;
  double worst = 0;
  for (int y = 0; y + kPeriod < side->height(); ++y) {
    double sum = 0;
    for (int x = 0; x < side->width(); ++x) {
      const uint32_t a = side->getPixel(x, y), b = side->getPixel(x, y + kPeriod);
      for (int s : {0, 8, 16}) sum += std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF));
    }
    worst = std::max(worst, sum / (3.0 * side->width()));
  }
  EXPECT_LE(worst, 4) << "rows " << kPeriod << " px apart differ by " << worst << " on average";
}

TEST(PauseMenu, ItsColumnHasATitleAndHoldsEveryButtonOnItsShaft) {
  // The column's top lies 100 px above the menu's origin; its buttons, 44 px tall, at y 170 to 320.
  const Frame column = frame("interface/levelDialog/menuColumn");
  auto rowWidth = [&](int y) {
    int n = 0;
    for (int x = 0; x < column.w; ++x) n += column.a(x, y) > 128 ? 1 : 0;
    return n;
  };
  const int shaft = rowWidth(100 + 245);
  for (const int button : {170, 220, 270, 320})
    for (int y = button + 100 - 22; y <= button + 100 + 22; ++y)
      EXPECT_LE(rowWidth(y), shaft + 2) << "the button at y " << button << " stands on the column's base or capital";
  int plaque = 0;
  for (int y = 60; y < 170 + 100 - 22; ++y) plaque = std::max(plaque, rowWidth(y));
  EXPECT_GE(plaque, shaft + 20) << "no title plaque between the capital and the first button";
}

}  // namespace
}  // namespace orv
