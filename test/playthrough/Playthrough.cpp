/*
 * Runs the whole game headless for a test and plays it frame by frame, with injected pointer input
 * and the events its screens listen for. The constructor lays out a content folder, boots the
 * shell and waits for the loading screen to hide. `enterLevel` then walks the menus to a started
 * level and has `watchLevel` log it, after which `hover` and `click` work on its items. Game time
 * advances through `step`, whose count dates the log. Result and log last until `leaveLevel` or
 * `quitLevel` clears them, so a test reads them before that.
 */
#include "playthrough/Playthrough.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Maths.h"
#include "framework/display/ui/Layer.h"
#include "game/Package.h"
#include "game/mapItems/Hint.h"
#include "runtime/Array.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "support/BuildFolder.h"

namespace orv::game::playthrough {

namespace fs = std::filesystem;
using rt::Sym;
using rt::Value;

namespace {

/// Seconds of game time a step of the screen flow may take before it counts as stuck.
constexpr double kStepLimit = 30;

std::string defaultContent() { return orv::test::buildDir() + "/content"; }

/// Links every entry of `from` into `to`, the level files one by one so that `maps` can put files
/// of its own in the place of some.
void mirror(const fs::path& from, const fs::path& to, const std::map<std::string, std::string>& maps) {
  if (!fs::is_directory(from)) throw rt::Error(Value("The content folder " + from.string() + " is missing"));
  for (const auto& e : fs::directory_iterator(from)) {
    const std::string name = e.path().filename().string();
    if (name != "maps") {
      // A whole folder is linked at once. On POSIX a directory link is made like any other, so
      // plain files pass here too.
      fs::create_directory_symlink(e.path(), to / name);
      continue;
    }
    // `maps` becomes a real folder holding links. Were it a link itself, replacing a level below
    // would change the real content.
    fs::create_directory(to / name);
    for (const auto& m : fs::directory_iterator(e.path())) fs::create_symlink(m.path(), to / name / m.path().filename());
  }
  // An entry "levelO1" replaces maps/levelO1.json.
  for (const auto& [level, file] : maps) {
    const fs::path target = to / "maps" / (level + ".json");
    if (!fs::exists(file)) throw rt::Error(Value("The level file " + file + " for " + level + " is missing"));
    // Removing the link leaves the file it points to alone. It has to go first, because
    // `copy_file` without options refuses a target that exists.
    fs::remove(target);
    fs::copy_file(file, target);
  }
}

// Gives the zero-based row of the level, which is what the picker's event takes. The first row
// wins if a name occurs twice; the count runs on to the end of the table either way.
int levelIndex(const std::string& level) {
  int index = 0;
  int found = -1;
  rt::forEachItem(Context::lookup(ORV_SYM("levelMap")), [&](const Value& row) {
    if (found < 0 && toString(Dynamo::get(row, ORV_SYM("name"))) == level) found = index;
    ++index;
  });
  if (found < 0) throw rt::Error(Value("No level " + level + " in the level table"));
  return found;
}

std::string controllerState() { return toString(Context::lookup(ORV_SYM("interfaceController.state"))); }

}  // namespace

Playthrough::Playthrough(PlaythroughOptions options) : options_(std::move(options)) {
  const std::string content = options_.content.empty() ? defaultContent() : options_.content;
  mirror(content, content_.path(), options_.maps);
  // The shell makes its per-user folder below the application-data folder.
  ::setenv("APPDATA", appData_.path().c_str(), 1);
  program_ = std::make_unique<orv::test::Headless>(Program::Headless{.packages = {&game::registerPackage}});
  // Seeded before the shell starts, so that whatever it draws while starting already follows the
  // seed; two runs from one seed are expected to write the same log.
  Maths::seed(options_.seed);
  log_ = std::make_unique<EventLog>([this] { return frame(); });

  // Counting starts before `main` runs, so a loading screen that hides during that call is not
  // missed.
  int hides = 0;
  closures::HookRef watch = Context::on(ORV_SYM("loadingScreen.visible"), Value(rt::fn([&hides](Value v) {
                                          if (!toBool(v)) ++hides;
                                        })));
  // This listener stays for the whole run. It ignores results until a level has been started, and
  // it reads `log_` at each call, so it writes to the new log after `forgetLevel` has replaced the
  // old one.
  Context::on(ORV_SYM("currentProfile.applyLevelResults"), Value(rt::fn([this](Value r) {
                if (started_) {
                  result_ = static_cast<int>(rt::numericValue(r));
                  log_->add("profile", "applyLevelResults", r);
                }
              })));
  shell_ = MainCPP::main(program_->stage(), content_.path() + "/");
  const int limit = static_cast<int>(kStepLimit / kFrame);
  for (int i = 0; i < limit && hides == 0; ++i) step(1);
  // The listener writes to the local `hides`, so it is dropped before the check below can throw.
  watch->drop();
  if (hides == 0) throw rt::Error(Value("The game did not start within " + std::to_string(kStepLimit) + " s"));
}

Playthrough::~Playthrough() {
  // Stopped first, so that changes made while the game is torn down are not recorded.
  log_->stop();
  // The shell before the program that holds its context.
  shell_ = nullptr;
  program_.reset();
  ::unsetenv("APPDATA");
}

// Frames run one by one so that the count is right between them. An event raised inside a frame
// still sees the number of frames finished before it.
void Playthrough::step(int n) {
  for (int i = 0; i < n; ++i) {
    program_->frames(1);
    ++frame_;
  }
}

void Playthrough::frames(int n) { step(n); }

// Rounded rather than cut off: at 60 frames a second 0.3 s is 18 frames, even where the division
// lands just below 18.
void Playthrough::seconds(double s) { step(static_cast<int>(std::lround(s / kFrame))); }

// The condition is tested before each step and once more after the last. One that already holds
// costs no frame, and a limit of 0 still tests it once.
bool Playthrough::waitUntil(const std::function<bool()>& condition, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (condition()) return true;
    step(1);
  }
  return condition();
}

// Raises an event at its path as the screen's own control would, then runs one frame for the game
// to respond.
void Playthrough::report(const std::string& path, const Value& value) {
  Context::call(Sym(path), value);
  step(1);
}

// Waits up to `kStepLimit` for the screen flow to reach `wanted`, returning at once if it is
// there. A stuck flow throws, with `during` naming the step that failed.
void Playthrough::state(const char* wanted, const std::string& during) {
  if (!waitUntil([wanted] { return controllerState() == wanted; }, static_cast<int>(kStepLimit / kFrame)))
    throw rt::Error(Value(during + ": the game stays in \"" + controllerState() + "\" instead of \"" + wanted + "\""));
}

// Takes the game from the start, the main menu or the level picker to a running level. Each event
// is sent only once the screen that handles it is up, so the order of the steps matters.
void Playthrough::enterLevel(const std::string& level, const std::string& mode) {
  const int index = levelIndex(level);
  // Back at the level picker (`quitLevel`) in the mode wanted, the level is picked right there.
  const bool picking = controllerState() == "levelPicker" && toString(value("currentProfile.gameplayMode")) == mode;
  if (!picking) {
    // The mode is chosen from the main menu, so a picker open in another mode is left first.
    if (controllerState() == "levelPicker") {
      report("levelPicker.menuBtn.click", Value(true));
      state("mainMenu", "leaving the level picker");
    }
    // Without a player yet, the name dialog leads on to the difficulty dialog; otherwise the main
    // menu's button opens it. Both branches meet at "pickDifficulty".
    if (controllerState() == "addProfile") {
      // As a player does it: the name in the field, then the dialog's own OK, which closes it.
      report("newPlayer.input.text", Value(options_.player));
      report("newPlayer.btns.applyBtn.click", Value(true));
    } else {
      state("mainMenu", "opening the difficulty dialog");
      report("mainMenu.difficultyBtn.click", Value(true));
    }
    state("pickDifficulty", "creating the player");
    report("pickDifficulty.content." + mode + ".label.click", Value(true));
    report("pickDifficulty.closeBtns.applyBtn.click", Value(true));
    state("mainMenu", "picking the mode");
    // A mode the dialog does not offer leaves the player's mode as it was: asking for "easyMode"
    // on a new player finds normalMode here.
    if (toString(value("currentProfile.gameplayMode")) != mode)
      throw rt::Error(
          Value("No gameplay mode " + mode + ": the player plays " + toString(value("currentProfile.gameplayMode"))));

    report("mainMenu.playBtn.click", Value(true));
    state("levelPicker", "opening the level picker");
  }
  int hides = 0;
  closures::HookRef watch = Context::on(ORV_SYM("loadingScreen.visible"), Value(rt::fn([&hides](Value v) {
                                          if (!toBool(v)) ++hides;
                                        })));
  report("levelPicked", Value(index));
  // A story may stand between the picker and the level's start screen; it is passed over when it
  // does.
  if (controllerState() == "nextStory") report("story.nextLevel", Value(true));
  state("levelStart", "picking " + level);
  const bool built = waitUntil([&hides] { return hides > 0; }, static_cast<int>(kStepLimit / kFrame));
  watch->drop();
  if (!built) throw rt::Error(Value("The level " + level + " was not built within " + std::to_string(kStepLimit) + " s"));

  // Set before the start button is clicked: frames are then counted from the click, and the log
  // already listens when the level's first values change.
  started_ = true;
  startFrame_ = frame_;
  watchLevel();
  report("levelStartButton.click", Value(true));
  state("gameplay", "starting " + level);
}

// Leaves a level that has ended, through its statistics, and stops at the main menu. The
// statistics screen must come within the step limit.
void Playthrough::leaveLevel() {
  state("levelStatistics", "leaving the level");
  report("levelStatistics.close", Value("continue"));
  // The last level of the table continues to the story's end first.
  if (!waitUntil([] { return controllerState() == "levelPicker" || controllerState() == "nextStory"; },
                 static_cast<int>(kStepLimit / kFrame)))
    throw rt::Error(Value("leaving the level: the game stays in \"" + controllerState() + "\""));
  if (controllerState() == "nextStory") report("story.hide", Value());
  state("levelPicker", "leaving the level");
  report("levelPicker.menuBtn.click", Value(true));
  state("mainMenu", "leaving the level picker");
  forgetLevel();
}

// Gives up a level in play and stops at the level picker, where `enterLevel` in the same mode can
// pick again without the menus.
void Playthrough::quitLevel() {
  state("gameplay", "quitting the level");
  report("menuBtn.click", Value(true));
  state("levelMenu", "opening the level's menu");
  // As a player does it: the menu's exit button, and yes in the dialog that asks.
  report("levelMenu.body.exitBtn.click", Value(true));
  state("levelExitConfirmation", "leaving through the level's menu");
  report("confirmationDialog.confirmation", Value(true));
  state("levelPicker", "quitting the level");
  forgetLevel();
}

// Replacing the log destroys the old one, so text wanted from it must be copied beforehand. With
// `started_` false, results are ignored until the next level starts.
void Playthrough::forgetLevel() {
  log_->stop();
  log_ = std::make_unique<EventLog>([this] { return frame(); });
  result_.reset();
  started_ = false;
}

// Needs a built level. "level" logs the course of the level, "values" its flags and one key for
// each resource, and items and workers log under their own names.
void Playthrough::watchLevel() {
  auto* level = Context::lookup(ORV_SYM("level")).as<Entity>();
  auto* values = value("level.level").as<Entity>();
  if (!level || !values) throw rt::Error(Value("The level is not built"));
  log_->watch(*level, "level", {"taskComplete", "timeExpired", "zeroIncoming", "doEmit", "levelComplete", "colossusIsDone"});
  std::vector<std::string> keys = {"started", "bonusTimeExpired", "mainTasksComplete", "collect", "repair"};
  const Value resources = Context::lookup(ORV_SYM("resources"));
  if (!resources.isNull()) rt::forEachItem(resources, [&keys](const Value& r) { keys.push_back(toString(r)); });
  log_->watch(*values, "values", keys);
  int i = 0;
  const Value items = level->lookup(ORV_SYM("items"));
  if (items.isNull()) throw rt::Error(Value("The level has no items"));
  rt::forEachItem(items, [&](const Value& one) {
    auto* item = one.as<Entity>();
    const Value uid = item ? item->lookup(ORV_SYM("uid")) : Value();
    // An item without a uid is named by its kind and its place in the list: a "tree" at index 4
    // logs as "tree#4".
    const std::string source = uid.isString() && !uid.str().empty()
                                   ? uid.str()
                                   : toString(item ? item->lookup(ORV_SYM("item")) : Value()) + "#" + std::to_string(i);
    // Counted for unwatched items too, so the number stays the item's index in the level's list.
    ++i;
    if (item && !Dynamo::get(one, ORV_SYM("mapBinding")).isNull())
      log_->watch(*item, source, {"state", "interact", "complete", "repairStarted", "repairComplete"});
  });
  Dynamo::iterate(level->lookup(ORV_SYM("workers")), [this](Sym name, const Value& w) {
    if (auto* worker = w.as<Entity>()) log_->watch(*worker, name.str(), {"busy", "currentNode"});
  });
}

// Moves the pointer over the item until its button reports it, and leaves it there for `click`. A
// missing item throws; one that takes the pointer nowhere records a test failure and returns
// false.
bool Playthrough::hover(const std::string& uid) {
  display::Element& target = item(uid);
  Value button = target.lookup(ORV_SYM("button"));
  auto* area = button.as<display::Element>();
  // An obstacle's picture is its child named "button" rather than a key of its own.
  if (!area)
    rt::forEachItem(target.lookup(ORV_SYM("children")), [&area](const Value& child) {
      auto* e = child.as<display::Element>();
      if (!area && e && toString(e->name()) == "button") area = e;
    });
  const platform::Rectangle r = (area ? *area : target).globalBounds();
  // The middle first, then a grid over the picture: a pixel-wise button ignores its clear pixels.
  std::vector<rt::Point> points = {{r.x + r.width / 2, r.y + r.height / 2}};
  // The points lie at eighths of the picture, edges left out: 80 wide from x = 100 gives 110 to
  // 170. With the middle, a miss costs 50 frames.
  for (int gy = 1; gy < 8; ++gy)
    for (int gx = 1; gx < 8; ++gx) points.push_back({r.x + r.width * gx / 8, r.y + r.height * gy / 8});
  for (const rt::Point& p : points) {
    program_->backend->injectPointerMove(p.x, p.y);
    pointer_ = p;
    // The flag is read only after a frame has run with the pointer at its new place.
    step(1);
    if (toBool(target.lookup(ORV_SYM("button.mouseOverFlag")))) return true;
  }
  // What takes the pointer at the middle instead, named from the top of the display list down.
  std::string under;
  for (const platform::DisplayObject* o = program_->stage().hitTarget(points.front()); o; o = o->parent())
    under = (o->name().empty() ? std::string("?") : o->name()) + (under.empty() ? "" : "/" + under);
  ADD_FAILURE() << "No point of " << uid << " takes the pointer (its picture spans " << r.x << "," << r.y << " "
                << r.width << "x" << r.height << "; state " << toString(target.lookup(ORV_SYM("state")))
                << ", item " << (target.visible() ? "shown" : "hidden") << " at alpha " << target.alpha()
                << (area ? std::string(", button ") + (area->visible() ? "shown" : "hidden") : std::string(", no button"))
                << ", " << target.classInfo()->path() << ", frame " << frame() << "; the pointer lands on " << under << ")";
  return false;
}

// True means the pointer was pressed over the item, not that the item accepted it; a caller who
// needs that checks the item's state. Press and release fall in separate frames.
bool Playthrough::click(const std::string& uid) {
  if (!hover(uid)) return false;
  program_->backend->injectPointerDown(pointer_.x, pointer_.y);
  step(1);
  program_->backend->injectPointerUp(pointer_.x, pointer_.y);
  step(1);
  return true;
}

// Takes stage coordinates, unlike `pointAt`, and does not check what lies under the pointer.
void Playthrough::moveTo(rt::Point at) {
  // The stage's 1024 x 768 is letterboxed into the window the pointer moves over.
  const rt::Point p = inWindow(at);
  program_->backend->injectPointerMove(p.x, p.y);
  pointer_ = p;
  step(2);
}

void Playthrough::press() {
  program_->backend->injectPointerDown(pointer_.x, pointer_.y);
  step(1);
  program_->backend->injectPointerUp(pointer_.x, pointer_.y);
  step(1);
}

// Passes the pending move on at once instead of running a frame, so the frame count stays as it
// is.
void Playthrough::pointAt(rt::Point windowPoint) {
  program_->backend->injectPointerMove(windowPoint.x, windowPoint.y);
  pointer_ = windowPoint;
  display::ui::Layer::handlePendingMove();
}

// Press and release with no frame between them; the caller decides when the game runs on.
void Playthrough::tap() {
  program_->backend->injectPointerDown(pointer_.x, pointer_.y);
  program_->backend->injectPointerUp(pointer_.x, pointer_.y);
}

rt::Point Playthrough::inWindow(rt::Point stagePoint) const { return shell_->sprite()->localToGlobal(stagePoint); }

rt::Point Playthrough::onStage(rt::Point windowPoint) const { return shell_->sprite()->globalToLocal(windowPoint); }

bool Playthrough::hintShown() { return toBool(value("hintBlockScreen.visible")); }

// A hint still at alpha 0 does not count, so this can be null just after the overlay appears. The
// last visible one wins.
mapItems::Hint* Playthrough::showingHint() {
  mapItems::Hint* found = nullptr;
  rt::forEachItem(value("level.items"), [&found](const Value& item) {
    auto* h = item.as<mapItems::Hint>();
    if (h && h->alpha() > 0) found = h;
  });
  return found;
}

bool Playthrough::readHint() {
  if (!hintShown()) return false;
  // A corner of the stage: the holes stand over the items and panels a hint shows.
  for (const rt::Point p : {rt::Point{512, 760}, rt::Point{8, 760}, rt::Point{1016, 400}}) {
    program_->backend->injectPointerMove(p.x, p.y);
    pointer_ = p;
    step(1);
    program_->backend->injectPointerDown(p.x, p.y);
    step(1);
    program_->backend->injectPointerUp(p.x, p.y);
    step(1);
    // Stops at the first spot that closed the hint, so that no further click falls on the map
    // behind it.
    if (!hintShown()) return true;
  }
  return false;
}

::testing::AssertionResult Playthrough::expect(const std::string& path, const Value& expected) {
  const Value actual = value(path);
  if (dynEquals(actual, expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << path << " is " << EventLog::json(actual) << ", not "
                                       << EventLog::json(expected) << " (frame " << frame() << ")";
}

// Draws the present state without running a frame, so taking a picture does not shift the play.
rt::Ref<platform::BitmapData> Playthrough::screenshot() {
  program_->backend->render();
  return program_->backend->capture();
}

Value Playthrough::value(const std::string& path) { return Context::lookup(Sym(path)); }

// Throws instead of returning null, so callers can use the reference directly. It belongs to the
// current level and is looked up anew at each call.
display::Element& Playthrough::item(const std::string& uid) {
  auto* e = value("level.level." + uid).as<display::Element>();
  if (!e) throw rt::Error(Value("No map item " + uid + " in the level"));
  return *e;
}

std::string Playthrough::profileFolder() const { return toString(value("profileFolder")); }

}  // namespace orv::game::playthrough
