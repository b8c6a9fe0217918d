#pragma once

#include <string>
#include <vector>

#include "Picture.h"

namespace orv::tools::content {

/// A figure of the main menu's foreground picture whose eyes blink: its key (the eyes' sheet is
/// "mainMenu/eyes/" + key), where the middle of its eyes is on the 1024 × 768 stage and the box the
/// pair fills.
struct MenuFigure {
  std::string key;
  double eyesX;
  double eyesY;
  double eyesWidth;
  double eyesHeight;
};

/// The eleven figures in the menu's child order. The second and sixth keys are ours to name.
const std::vector<MenuFigure>& menuFigures();

/// Gives the main menu's clouds their drawing: each stays above the hills at every height the
/// menu floats it at.
void adaptMenuPictures(std::vector<Picture>& pictures);

/// The full-screen pictures of the menus and the loading screen, and the menu's blinking eyes.
void addScreens(std::vector<Picture>& out);

}  // namespace orv::tools::content
