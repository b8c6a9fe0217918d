#pragma once

#include <cstdint>
#include <string_view>

namespace orv::platform {

/// An event name, interned to a small number so that matching a listener never compares strings.
/// The engine's own names have fixed numbers (the constants in `events`); other names are added on
/// first use and keep their number for the life of the program.
class EventType {
 public:
  constexpr EventType() = default;
  constexpr explicit EventType(uint16_t id) : id_(id) {}

  /// The type of that name, interning it when it is new.
  [[nodiscard]] static EventType named(std::string_view name);
  [[nodiscard]] std::string_view name() const;
  [[nodiscard]] constexpr uint16_t id() const { return id_; }

  friend constexpr bool operator==(EventType, EventType) = default;

 private:
  uint16_t id_ = 0;
};

/// The engine's event names.
namespace events {
inline constexpr EventType enterFrame{0};
inline constexpr EventType added{1};
inline constexpr EventType removed{2};
inline constexpr EventType addedToStage{3};
inline constexpr EventType removedFromStage{4};
inline constexpr EventType mouseDown{5};
inline constexpr EventType mouseUp{6};
inline constexpr EventType mouseMove{7};
inline constexpr EventType mouseOver{8};
inline constexpr EventType mouseOut{9};
inline constexpr EventType rollOver{10};
inline constexpr EventType rollOut{11};
inline constexpr EventType click{12};
inline constexpr EventType mouseWheel{13};
inline constexpr EventType mouseLeave{14};
inline constexpr EventType rightMouseDown{15};
inline constexpr EventType rightMouseUp{16};
inline constexpr EventType middleMouseDown{17};
inline constexpr EventType middleMouseUp{18};
inline constexpr EventType keyDown{19};
inline constexpr EventType keyUp{20};
inline constexpr EventType resize{21};
inline constexpr EventType activate{22};
inline constexpr EventType deactivate{23};
inline constexpr EventType focusIn{24};
inline constexpr EventType focusOut{25};
inline constexpr EventType change{26};
/// How many names have fixed numbers.
inline constexpr uint16_t kBuiltinCount = 27;
}  // namespace events

}  // namespace orv::platform
