#include "Screens.h"

#include <cmath>

#include "PickerArt.h"
#include "Picture.h"

namespace orv::tools::content {

namespace {

constexpr double kFrontTop = 0;  // the foreground picture is 1024 × 600, centred at (512, 300)

/// The figure drawn for a key, as art and the size of its box.
struct FigureArt {
  Art art;
  double w, h;
};

FigureArt figureArt(const std::string& key) {
  if (key == "deradi") return {Art{Look::Figure, Color::hex(0x3A9A4A), "stay", 5}, 96, 128};
  if (key == "vadez") return {Art{Look::Figure, Color::hex(0xC03A3A), "stay", 5}, 96, 128};
  if (key == "dirivo") return {Art{Look::Figure, Color::hex(0x3A6AC0), "stay", 5}, 96, 128};
  if (key == "zevuz") return {Art{Look::Figure, Color::hex(0xE8E0F0), "stay", 5}, 96, 128};
  if (key == "hades") return {Art{Look::Figure, Color::hex(0x3A2A4A), "stay", 5}, 110, 146};
  if (key == "poseidon") return {Art{Look::Figure, Color::hex(0x2A7AB0), "stay", 5}, 110, 146};
  if (key == "cyclops") return {Art{Look::Creature, Color::hex(0x8AAA6A), "", 1}, 140, 140};
  if (key == "sheep") return {Art{Look::Sheep, Color::hex(0xF2F0EA), ""}, 90, 80};
  return {Art{Look::Creature, Color::hex(0x4A3030), "", 0}, 120, 120};
}

/// Where each figure stands (its box's bottom centre) and its eyes relative to that point.
struct Placement {
  const char* key;
  double x, ground;
  double eyeDx, eyeDy;
};

const Placement kPlacements[] = {
    {"deradi", 110, 560, 0, -95},    {"vadez", 200, 560, 0, -95},     {"cerberus1", 300, 540, 34, -88},
    {"cerberus2", 330, 520, 34, -88}, {"cerberus3", 360, 540, 34, -88}, {"cyclops", 480, 560, 0, -117},
    {"hades", 590, 565, 0, -109},    {"zevuz", 690, 560, 0, -95},     {"poseidon", 790, 565, 0, -109},
    {"dirivo", 880, 560, 0, -95},    {"sheep", 960, 560, 18, -38},
};

void drawFront(cairo_t* cr, double w, double h) {
  (void)w;
  (void)h;
  for (const Placement& p : kPlacements) {
    const FigureArt f = figureArt(p.key);
    cairo_save(cr);
    cairo_translate(cr, p.x - f.w / 2, p.ground - kFrontTop - f.h);
    paintArt(cr, f.art, f.w, f.h, 0);
    cairo_restore(cr);
  }
}

/// The menu's land in front of the water: everything but the lake the water tiles fill.
void drawMenuOverlay(cairo_t* cr, double w, double h) {
  cairo_rectangle(cr, 0, 0, w, h);
  draw::ellipse(cr, 270, 275, 300, 62);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgba(p, 0.3, 0.55, 0.72, 0.38, 0);
  cairo_pattern_add_color_stop_rgba(p, 0.32, 0.55, 0.72, 0.38, 1);
  cairo_pattern_add_color_stop_rgba(p, 1, 0.36, 0.52, 0.24, 1);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  draw::text(cr, "ORVATHIL", 512, 96, 84, Color::hex(0xF5D77A), Face::SerifBold, 6);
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

Picture jpegScene(const std::string& name, int w, int h, const std::string& caption, int variant) {
  Picture p;
  p.name = name;
  p.file = "webp/" + name;
  p.descriptor = "webp/" + name.substr(0, name.find('.')) + ".json";
  p.group = name.rfind("mainMenu/", 0) == 0 ? "main menu" : "interface";
  p.frameWidth = w;
  p.frameHeight = h;
  p.art = Art{Look::Scene, Color::hex(0x6A9A4A), caption, variant};
  p.jpeg = true;
  return p;
}

}  // namespace

const std::vector<MenuFigure>& menuFigures() {
  static const std::vector<MenuFigure> figures = [] {
    std::vector<MenuFigure> out;
    for (const Placement& p : kPlacements) out.push_back({p.key, p.x + p.eyeDx, p.ground + p.eyeDy});
    return out;
  }();
  return figures;
}

void addScreens(std::vector<Picture>& out) {
  out.push_back(jpegScene("mainMenu/back.jpg", 1024, 768, "", 0));
  out.push_back(jpegScene("interface/loadingScreen.jpg", 1024, 768, "Loading...", 0));
  out.push_back(jpegScene("interface/side.jpg", 256, 768, "", 0));
  out.push_back(screen("mainMenu/back", 1024, 768, drawMenuOverlay));
  out.push_back(screen("mainMenu/front", 1024, 600, drawFront));
  out.push_back(screen("globalMap/back", 1024, 768, drawPickerMap));
  // Eyes: one small drawn cell each, placed by its atlas offset within a stage-sized frame box.
  for (const MenuFigure& f : menuFigures()) {
    Picture p;
    p.name = "mainMenu/eyes/" + f.key;
    p.file = "webp/" + p.name + ".webp";
    p.descriptor = "webp/" + p.name + ".json";
    p.group = "main menu";
    p.frameWidth = 20;
    p.frameHeight = 8;
    p.cells.push_back(Cell{Art{Look::Eyes, Color::hex(f.key == "hades" ? 0xE04020 : 0x2B1D12)}, 0});
    p.atlas.push_back(AtlasFrame{0, std::round(f.eyesX - 10), std::round(f.eyesY - 4), 1024, 768});
    out.push_back(std::move(p));
  }
}

}  // namespace orv::tools::content
