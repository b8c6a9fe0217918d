#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "framework/Entity.h"
#include "framework/Events.h"
#include "framework/display/Root.h"
#include "framework/display/ui/Button.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/events/MouseEvent.h"
#include "platform/display/Rectangle.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/time/Timer.h"
#include "runtime/Point.h"
#include "runtime/Run.h"

namespace orv::display::ui {

using platform::Rectangle;
using rt::Point;

/// One named input layer, and (as statics) the input side of the whole program, kept per run.
///
/// A layer owns a sprite, the collection of the element trees it shows (`children`) and the
/// collection of the buttons whose elements live in it (`buttons`). Each button is indexed under
/// the 64 x 64 pixel tiles its global bounds cover, so a pointer position asks only the buttons of
/// one tile per layer whether they are hit. The topmost button hit on its picture wins; only where
/// no picture is hit does a button whose reach (`trapRadius`) takes the point win, the one whose
/// pivot is nearest (the topmost of equally near ones), so a button's reach never takes a point
/// another button shows its picture on.
///
/// The statics own the stage's pointer and keyboard events once `init` ran: pointer moves are
/// coalesced to one hover search per frame (plus one every 500 ms, so things moving under a still
/// pointer are noticed), presses, releases and clicks go to the hovered button (or the dragged
/// item) and then to the layers from the top down to the first modal one, and the keyboard state
/// is published in the context entity "pressed" with the context events "keyDown" and "keyUp".
///
/// Ownership: the run's layer list holds the layers; a layer holds its children, its buttons and
/// their tiles; a button holds its layer weakly. `reset` takes the layers off the stage and drops
/// them; the run's reset then forgets the rest (`rt::Run`).
class Layer : public Entity {
  ORV_CLASS(Layer, Entity)

 public:
  static constexpr int TILE_SIZE = 64;
  static constexpr int TILE_HASH_M = 100;
  /// The largest column or row, either way (about 1.07e9 pixels): farther places share the last
  /// one, so a key, column + 100 x row, always fits an Int.
  static constexpr int MAX_TILE_AXIS = 1 << 24;
  /// The most tiles `tiles` lists for one rectangle. A rectangle that covers more keeps only its
  /// tiles inside the window of TILE_WINDOW x TILE_WINDOW tiles centred on the origin (columns and
  /// rows -64 to 63, -4096 to 4096 pixels), where the pointer is.
  static constexpr int TILE_WINDOW = 128;
  static constexpr int MAX_TILES = TILE_WINDOW * TILE_WINDOW;

  Layer();
  ~Layer() override;

  void construct(const Value& params) override;
  void drop() override;
  /// Lets a path of two or more segments continue through a child entity by its name.
  HookRef reachSegments(Segments segments, const ReachFn& fn, bool immediate) override;

  // ---- Operations, reachable by name

  /// Debugging aid: paints every tile of the 1024 x 768 area that holds a button, half-transparent red.
  virtual void drawTiles();
  /// The number of distinct buttons in the tile index.
  [[nodiscard]] virtual int tileCount() const;
  /// The tile keys a stage rectangle covers once converted into this layer's coordinates.
  [[nodiscard]] std::vector<int> localTiles(const Rectangle& stageRect) const;
  /// `localTiles` written into `out` (emptied first), so a caller that keeps the vector reuses its room.
  virtual void localTiles(const Rectangle& stageRect, std::vector<int>& out) const;
  /// Listener of "buttons": starts following every appended button's tiles, and forgets removed ones.
  virtual void onButtons(const Value& notice);
  /// Listener of "children": the sprite's children follow the collection's order.
  virtual void onChildrenUpdated(const Value& notice);

  // ---- State for C++ callers

  [[nodiscard]] const Value& name() const { return name_; }
  [[nodiscard]] platform::DisplayObject* display() const { return display_.get(); }
  [[nodiscard]] bool enabled() const { return enabled_; }
  [[nodiscard]] bool modal() const { return modal_; }
  [[nodiscard]] Point dimensions() const { return dimensions_; }
  [[nodiscard]] const Ref<containers::Collection>& children() const { return children_; }
  [[nodiscard]] const Ref<containers::Collection>& buttons() const { return buttons_; }
  /// The buttons under the pointer in this layer, in the order they arrived there.
  [[nodiscard]] const std::vector<Ref<Button>>& mouseOverButtons() const { return mouseOverButtons_; }
  /// The buttons registered under one tile key (empty when none).
  [[nodiscard]] const std::vector<Ref<Button>>& buttonsAt(int tileKey) const;

  // ---- Statics

  /// Sets up the layers under `root`: `layers` topmost first, `clip` (or null) follows the pointer.
  /// Throws "Layers already initialized!" on a second call.
  static void init(const Value& root, const Value& layers, const Value& clip = Value());
  /// The layer of that name; throws "There isn't layer named " + name.
  [[nodiscard]] static Ref<Layer> named(const Value& name);
  /// A stage point in the root container's coordinates; the point itself while no root is set.
  [[nodiscard]] static Point toRoot(Point stagePoint);
  /// A point of the root container's coordinates on the stage; the point itself while no root is set.
  [[nodiscard]] static Point toGlobal(Point rootPoint);
  /// Every layer, top first, receives "resize".
  static void onResize();
  /// floor(v / 64), kept within -MAX_TILE_AXIS to MAX_TILE_AXIS; 0 for not-a-number.
  [[nodiscard]] static int tileAxis(double v);
  /// floor(x / 64) + 100 x floor(y / 64).
  [[nodiscard]] static int tile(Point p);
  /// The keys of the tiles a rectangle touches, column by column, each top to bottom; an edge on a
  /// tile border also covers the tile beyond it. At most MAX_TILES keys (see there); none for a
  /// rectangle that is not finite.
  [[nodiscard]] static std::vector<int> tiles(const Rectangle& r);
  /// `tiles` written into `out` (emptied first).
  static void tiles(const Rectangle& r, std::vector<int>& out);
  /// Makes `item` the dragged item; any other drag ends first.
  static void drag(const Value& item);
  /// Ends the drag when `target` is null or the dragged item itself.
  static void dropItem(const Value& target);
  /// Delivers a pointer event to the hovered button (or the dragged item) and the layers.
  static void dispatchEvent(Sym type);
  /// Entry point of every pointer event the layers handle. A press, release or click at a place the
  /// hover search has not seen yet (a move waiting for the frame, or none at all) runs the search
  /// there first, so it reaches what lies under its own position.
  static void handleMouseEventWrapper(const platform::MouseEvent& event);
  /// The hover search (pointer moves) and the routing of presses, releases and clicks.
  static void handleMouseEvent(const platform::MouseEvent& event);
  /// The pointer left the window.
  static void handleMouseLeave();
  /// Updates "pressed" and emits "keyDown" or "keyUp" in the context.
  static void handleKeyboardEvent(const platform::KeyboardEvent& event);
  /// Makes a pointer move pending, so the hover search runs again at the next frame.
  static void autoUpdateMousePos(const Value& ignored = Value());
  /// Runs the pending pointer move, if any (what the stage's enter-frame listener does).
  static void handlePendingMove();

  /// Forgets a button that is going away: it stops being hovered and leaves every roll-over set,
  /// without events (nobody may send it anything any more).
  static void forgetButton(Button* button);

  /// The root display container, or null before one is set.
  [[nodiscard]] static platform::DisplayObjectContainer* rootContainer() { return Root::container().get(); }
  /// Sets only the root container (for elements shown without layers); null clears it again.
  static void setRootContainer(rt::Ref<platform::DisplayObjectContainer> root) { Root::container() = std::move(root); }
  /// Drops every layer and forgets the statics and the stage listeners, as before `init`.
  static void reset();

  [[nodiscard]] static const Ref<containers::Collection>& list() { return run_->list; }
  [[nodiscard]] static Point mouse() { return run_->mouse; }
  [[nodiscard]] static const Ref<Events>& events() { return run_->events; }
  [[nodiscard]] static Button* mouseOverButton() { return run_->mouseOverButton.get(); }
  [[nodiscard]] static Entity* draggedItem() { return run_->draggedItem.get(); }
  /// Whether a pointer move waits for the next frame.
  [[nodiscard]] static bool movePending() { return run_->pendingMove.has_value(); }
  /// The pointer move waiting for the next frame as a record of the engine's event, or null.
  [[nodiscard]] static Value pendingMoveValue();
  /// Makes a pointer move wait for the next frame (a record of a "mouseMove" event, or the type's
  /// name), or forgets the one waiting (null). Any other value is refused: "Invalid pending pointer
  /// move: <value>".
  static void setPendingMove(const Value& move);

 protected:
  Value name_;
  Point dimensions_;
  rt::Ref<platform::DisplayObject> display_;
  bool enabled_ = true;
  bool modal_ = false;
  Ref<containers::Collection> buttons_;
  Ref<containers::Collection> children_;

 private:
  struct Registration {
    Ref<Button> button;
    std::vector<int> tiles;
    HookRef tilesHook;
    HookRef layerHook;
  };

  void registerButton(Button* button);
  void moveInIndex(Button* button, const Value& keys);
  void unregisterButton(Button* button);
  void removeFromTiles(Button* button, const std::vector<int>& keys);
  /// One layer's part of the hover search; answers the hovered button of this layer, or null.
  Button* search(Point stagePoint);
  /// Runs the hover search at once when the pointer stands elsewhere than where it last ran, or a
  /// move waits: before a press, release or click.
  static void catchUpWithPointer();
  [[nodiscard]] Value tilesValue() const;
  [[nodiscard]] Value mouseOverButtonsValue() const;

  std::vector<Ref<Button>> mouseOverButtons_;
  std::unordered_map<int, std::vector<Ref<Button>>> tileIndex_;
  std::unordered_map<const Button*, Registration> registered_;
  // Reused by every search, so a steady pointer allocates nothing.
  std::vector<Button::Hit> hits_;
  std::vector<Button*> hitButtons_;

  /// The input side of one run (kept in `rt::Run`, see `Program`).
  struct Statics {
    Statics();
    Statics(const Statics&) = delete;
    Statics& operator=(const Statics&) = delete;
    ~Statics();

    Ref<containers::Collection> list;
    Ref<Events> events;
    rt::Weak<platform::Stage> stage;
    Point mouse;
    Ref<Button> mouseOverButton;
    Ref<Entity> draggedItem;
    std::optional<platform::MouseEvent> pendingMove;
    rt::Ref<platform::Timer> updateTimer;
    rt::Ref<platform::Sprite> topSprite;
    std::vector<platform::ListenerId> stageListeners;
    Value clip;
    platform::ListenerId clipListener = 0;
  };
  static inline rt::RunLocal<Statics> run_;
};

}  // namespace orv::display::ui
