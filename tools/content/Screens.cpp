#include "Screens.h"

#include <algorithm>
#include <cmath>

#include "MenuArt.h"
#include "PickerArt.h"
#include "Picture.h"

namespace orv::tools::content {

namespace {

constexpr double kFrontTop = 0;  // the foreground picture is 1024 × 600, centred at (512, 300)

/// The figure drawn for a key, as art, the size of its box and the colour of its face.
struct FigureArt {
  Art art;
  double w, h;
  Color face = draw::kSkin;
};

FigureArt figureArt(const std::string& key) {
  if (key == "deradi") return {Art{Look::Figure, Color::hex(0x3A9A4A), "stay", 5}, 96, 128};
  if (key == "vadez") return {Art{Look::Figure, Color::hex(0xC03A3A), "stay", 5}, 96, 128};
  if (key == "dirivo") return {Art{Look::Figure, Color::hex(0x3A6AC0), "stay", 5}, 96, 128};
  if (key == "zevuz") return {Art{Look::Figure, Color::hex(0xE8E0F0), "stay", 5}, 96, 128};
  if (key == "hades") return {Art{Look::Figure, Color::hex(0x3A2A4A), "stay", 5}, 110, 146};
  if (key == "poseidon") return {Art{Look::Figure, Color::hex(0x2A7AB0), "stay", 5}, 110, 146};
  if (key == "cyclops") return {Art{Look::Creature, Color::hex(0x8AAA6A), "", 1}, 140, 140};
  if (key == "sheep") return {Art{Look::Sheep, Color::hex(0xF2F0EA), ""}, 90, 80, Color::hex(0x4A3A2A)};
  return {Art{Look::Creature, Color::hex(0x4A3030), "", 0}, 120, 120};
}

/// Where each figure stands (its box's bottom centre), the middle of its eyes relative to that
/// point and the box the pair fills: on its face below the hair, over the figure's own small eyes
/// where it draws them, the pair and its lids inside the face with room to spare.
struct Placement {
  const char* key;
  double x, ground;
  double eyeDx, eyeDy;
  double eyeWidth, eyeHeight;
};

// Two groups on the near shore either side of the button column, the cyclops behind it. A hero's
// head (96 × 128) of radius 15 stands 100 px above the ground, its hair down to the middle and its
// own eyes 3 px below that; a god's (110 × 146) of radius 17 stands 114 px up, its eyes 3.4 px
// below the middle. The people of the creature pictures (120 × 120, 140 × 140) have heads of
// radius 11 and 13, 89 and 104 px up, their hair down to the middle and their eyes under it; the
// sheep's dark face looks right, 25 px aside and 45 px up.
const Placement kPlacements[] = {
    {"deradi", 70, 455, 0, -96, 20, 6},        {"vadez", 160, 462, 0, -96, 20, 6},
    {"cerberus1", 255, 440, 0, -86, 12, 6},    {"cerberus2", 285, 420, 0, -86, 12, 6},
    {"cerberus3", 315, 440, 0, -86, 12, 6},    {"cyclops", 520, 392, 0, -99, 16, 6},
    {"hades", 700, 450, 0, -110, 22, 8},       {"zevuz", 790, 458, 0, -96, 20, 6},
    {"poseidon", 880, 452, 0, -110, 22, 8},    {"dirivo", 966, 462, 0, -96, 20, 6},
    {"sheep", 390, 462, 25.5, -45, 11, 6},
};

/// The box a figure's pair of eyes fills on the stage, in whole pixels: the eyes painted open on
/// the foreground picture and the blink's lids over them share it.
struct EyesBox {
  double left, top;
  int w, h;
};

EyesBox eyesBox(const MenuFigure& f) {
  const int w = static_cast<int>(std::lround(f.eyesWidth)), h = static_cast<int>(std::lround(f.eyesHeight));
  return {std::round(f.eyesX - w / 2.0), std::round(f.eyesY - h / 2.0), w, h};
}

void drawFront(cairo_t* cr, double w, double h) {
  menuArt::frontScenery(cr, w, h);
  for (const Placement& p : kPlacements) {
    const FigureArt f = figureArt(p.key);
    draw::shadow(cr, p.x, p.ground - kFrontTop - 2, f.w * 0.4, 7);
  }
  // From the back to the front, so that no figure's arm reaches over the face of one behind it,
  // each with its eyes open.
  std::vector<size_t> order(std::size(kPlacements));
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [](size_t a, size_t b) { return kPlacements[a].ground < kPlacements[b].ground; });
  for (size_t i : order) {
    const Placement& p = kPlacements[i];
    const FigureArt f = figureArt(p.key);
    cairo_save(cr);
    cairo_translate(cr, p.x - f.w / 2, p.ground - kFrontTop - f.h);
    paintArt(cr, f.art, f.w, f.h, 0);
    cairo_restore(cr);
    const EyesBox e = eyesBox(menuFigures()[i]);
    cairo_save(cr);
    cairo_translate(cr, e.left, e.top - kFrontTop);
    paintArt(cr, Art{Look::Eyes, draw::kOutline, "", 1}, e.w, e.h, 0);
    cairo_restore(cr);
  }
}

Picture screen(const std::string& name, int w, int h, std::function<void(cairo_t*, double, double)> custom) {
  Picture p;
  p.name = name;
  p.file = "webp/" + name + ".webp";
  p.descriptor = "webp/" + name + ".json";
  p.group = name.rfind("mainMenu/", 0) == 0 ? "main menu" : "level picker";
  p.frameWidth = w;
  p.frameHeight = h;
  p.custom = std::move(custom);
  return p;
}


}  // namespace

const std::vector<MenuFigure>& menuFigures() {
  static const std::vector<MenuFigure> figures = [] {
    std::vector<MenuFigure> out;
    for (const Placement& p : kPlacements) out.push_back({p.key, p.x + p.eyeDx, p.ground + p.eyeDy, p.eyeWidth, p.eyeHeight});
    return out;
  }();
  return figures;
}

void adaptMenuPictures(std::vector<Picture>& pictures) {
  // Each cloud between two heights relative to its picture's centre, which the menu places at
  // y 80 to 185: the lowest cloud still ends above the hills' crest at y 166.
  struct CloudBand {
    const char* name;
    int width;
    double top, bottom;
  };
  static const CloudBand kClouds[] = {
      {"mainMenu/cloud1", 260, -50, 6}, {"mainMenu/cloud2", 300, -78, -27}, {"mainMenu/cloud3", 340, -58, -6}};
  for (Picture& p : pictures)
    for (int i = 0; i < 3; ++i) {
      const CloudBand& c = kClouds[i];
      if (p.name != c.name) continue;
      const double half = std::max(-c.top, c.bottom) + 4;
      p.frameWidth = c.width;
      p.frameHeight = static_cast<int>(2 * half);
      p.painter = [c, half, i](cairo_t* cr, double w, double, double) { menuArt::cloud(cr, w, half + c.top, half + c.bottom, i); };
    }
}

void addScreens(std::vector<Picture>& out) {
  Picture sky = screen("mainMenu/back.jpg", 1024, 768, menuArt::sky);
  sky.file = "webp/mainMenu/back.jpg";
  sky.descriptor = "webp/mainMenu/back.json";
  sky.jpeg = true;
  out.push_back(std::move(sky));
  Picture loading = screen("interface/loadingScreen.jpg", 1024, 768, menuArt::loading);
  loading.file = "webp/interface/loadingScreen.jpg";
  loading.descriptor = "webp/interface/loadingScreen.json";
  loading.group = "interface";
  loading.jpeg = true;
  out.push_back(std::move(loading));
  Picture side = screen("interface/side.jpg", 256, 768, menuArt::side);
  side.file = "webp/interface/side.jpg";
  side.descriptor = "webp/interface/side.json";
  side.group = "interface";
  side.jpeg = true;
  out.push_back(std::move(side));
  out.push_back(screen("mainMenu/back", 1024, 768, menuArt::land));
  out.push_back(screen("mainMenu/front", 1024, 600, drawFront));
  out.push_back(screen("globalMap/back", 1024, 768, drawPickerMap));
  // The blinks: each figure's lids in one small drawn cell, placed by its atlas offset within a
  // stage-sized frame box over the eyes painted open.
  for (const MenuFigure& f : menuFigures()) {
    const EyesBox e = eyesBox(f);
    Picture p;
    p.name = "mainMenu/eyes/" + f.key;
    p.file = "webp/" + p.name + ".webp";
    p.descriptor = "webp/" + p.name + ".json";
    p.group = "main menu";
    p.frameWidth = e.w;
    p.frameHeight = e.h;
    p.cells.push_back(Cell{Art{Look::Eyes, figureArt(f.key).face, "", 0}, 0});
    p.atlas.push_back(AtlasFrame{0, e.left, e.top, 1024, 768});
    out.push_back(std::move(p));
  }
}

}  // namespace orv::tools::content
