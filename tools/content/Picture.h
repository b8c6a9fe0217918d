#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Art.h"

namespace orv::tools::content {

/// One frame of an atlas descriptor: which drawn cell it shows and where that cell sits inside the
/// untrimmed frame box.
struct AtlasFrame {
  int cell = 0;
  double left = 0, top = 0;           ///< spriteSourceSize.x/y: the cell's place in the frame box
  double boxWidth = 0, boxHeight = 0;  ///< sourceSize: the frame box; 0 means the cell's size
};

/// One drawn cell of an atlas sheet.
struct Cell {
  Art art;
  double t = 0;
};

/// One image file of the content set and how to draw it.
///
/// Grid pictures draw `art` once per frame (phase t = (first + k) / total) into `columns` × `rows`
/// cells of frameWidth × frameHeight, row by row. Atlas pictures draw `cells` into a grid and
/// describe their frames with `atlas`, so many frames can share one drawn cell.
struct Picture {
  std::string name;        ///< the frames-library name; for part files the part's own name
  std::string file;        ///< path below the content folder
  std::string descriptor;  ///< path of the JSON descriptor to write beside it, or empty
  std::string group;       ///< for the contact sheet

  int frameWidth = 64;
  int frameHeight = 64;
  int columns = 1;
  int rows = 1;
  int count = 0;  ///< frames drawn; 0 means columns × rows

  int first = 0;  ///< phase offset of this file's first frame within the whole animation
  int total = 0;  ///< frames of the whole animation; 0 means this file's own count

  Art art;
  std::optional<Art> overlay;  ///< drawn over `art` in every frame
  enum class Fade { None, In, Out } fade = Fade::None;

  std::vector<Cell> cells;
  std::vector<AtlasFrame> atlas;

  /// Draws each frame instead of `art` (w, h: the frame's size; t: its phase, as for `art`).
  std::function<void(cairo_t*, double, double, double)> painter;

  /// Draws the whole picture instead of `art`, for the one-off screens (w, h: its size).
  std::function<void(cairo_t*, double, double)> custom;

  /// Stored trimmed: each grid frame keeps only the box around its visible pixels, the frames sit
  /// side by side in the file, and an atlas descriptor puts each back in its frame box. A frame
  /// shows as before; its file, its decoding and the screen it changes are smaller.
  bool trim = false;
  /// How many frames in a row the atlas of a trimmed picture shows each drawn frame.
  int hold = 1;

  bool jpeg = false;
  /// Encoded as lossy WebP: for big opaque pictures that need not be exact, much faster to write.
  bool lossy = false;

  [[nodiscard]] int frames() const { return count > 0 ? count : columns * rows; }
};

/// Every picture of the content set, in a fixed order: the animation layout table's entries, the
/// heroes' sheets, the item kinds' pictures of the rules table and the interface, menu and story
/// pictures the screens name. Names appear once; the layout table's form wins.
std::vector<Picture> catalogue();

/// The pictures of one sequence drawn as `catalogue` draws it (its part files for a sequence in
/// parts), made alone: a map item's size is read from them before the levels are written.
std::vector<Picture> sequencePictures(const std::string& name);

}  // namespace orv::tools::content
