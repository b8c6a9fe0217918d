#pragma once

#include <string>
#include <vector>

namespace orv::tools::content {

/// A rectangle on the map, in pixels; empty when it has no area.
struct Box {
  double left = 0, top = 0, right = 0, bottom = 0;

  [[nodiscard]] bool empty() const { return right <= left || bottom <= top; }
  [[nodiscard]] double width() const { return right - left; }
  [[nodiscard]] Box moved(double dx, double dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  [[nodiscard]] Box grown(double by) const { return {left - by, top - by, right + by, bottom + by}; }
  [[nodiscard]] Box joined(const Box& o) const;
  [[nodiscard]] bool meets(const Box& o) const;
};

/// The box that the solid pixels of a map item's pictures cover over its life, relative to the
/// item's position: every picture its class shows (a ruin and the standing figure, each stage, the
/// numbered and extra animations, a merchant's plate), each frame drawn as the catalogue draws it
/// and placed by its pivot. Soft shadows do not count. An item that draws nothing on the map (a
/// hint, a beacon, a scene, which draws at places of its own) covers nothing.
[[nodiscard]] Box footprint(const std::string& kind, const std::string& image = "",
                            const std::string& orientation = "");

/// The box that the solid pixels of what a map item shows when its level starts cover, relative to
/// the item's position: its pictures in the first `state` its entry gives (empty: its class's
/// first, a ruin), without the parts it shows only later or only at work (a standing figure, a
/// boost, a field, a merchant's plate). Empty for an item hidden at the start (a golden sheep).
[[nodiscard]] Box firstLook(const std::string& kind, const std::string& state = "", const std::string& image = "",
                            const std::string& orientation = "");

/// The boxes on the map that the solid pixels of a scene's own figures cover over its life, one
/// for each figure (a burning ship with its crew), where the game's scene puts them; none for a
/// scene whose figures stand by items of the level.
[[nodiscard]] std::vector<Box> sceneFigures(const std::string& scene);

/// The box of the solid pixels of each frame of a stored sequence, relative to the frame's top-left
/// corner, in the frames' order, with the frame's own size.
struct FrameBox {
  double width = 0, height = 0;
  Box solid;
};
[[nodiscard]] const std::vector<FrameBox>& frameBoxes(const std::string& sequence);

}  // namespace orv::tools::content
