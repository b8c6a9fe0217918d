/*
 * Turns a level's JSON solution into a checked list of timed clicks and plays that list on a
 * running game. Reading stops at the first bad field with an error that starts with the file's
 * path, so playing can rely on finite, non-negative times in ascending order. Playing enters the
 * level first, because frame counts start there, then advances frame by frame to each click and
 * finally waits for a result up to a limit. Clicks that fail are collected in the returned run,
 * while a hint that won't close throws.
 */
#include "playthrough/Solution.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "framework/Dynamo.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "runtime/Error.h"
#include "runtime/Reflect.h"
#include "support/BuildFolder.h"

namespace orv::game::playthrough {

using rt::Sym;
using rt::Value;

namespace {

/// Seconds between the last main task and the result (the level adds it to its own delay).
constexpr double kCompletionPause = 0.75;

[[noreturn]] void bad(const std::string& file, const std::string& what) {
  throw rt::Error(Value(file + ": " + what));
}

std::string text(const Value& holder, const char* key, const std::string& file, const std::string& where) {
  const Value v = Dynamo::get(holder, Sym(key));
  if (!v.isString() || v.str().empty()) bad(file, where + " has no text \"" + key + "\"");
  return v.str();
}

double number(const Value& holder, const char* key, const std::string& file, const std::string& where) {
  const Value v = Dynamo::get(holder, Sym(key));
  // The finite check matters because `play` later rounds these times to integer frame counts.
  if (!v.isNumber() || !std::isfinite(v.floatValue()) || v.floatValue() < 0)
    bad(file, where + " has no time \"" + key + "\" (a number of seconds, 0 or more)");
  return v.floatValue();
}

}  // namespace

Solution Solution::read(const std::string& path) {
  if (!platform::Files::exists(path)) bad(path, "the solution file is missing");
  Value doc;
  try {
    doc = platform::Json::parse(platform::Files::readText(path), path);
  } catch (const rt::Error& e) {
    bad(path, toString(e.value()));
  }
  if (!doc.isTree()) bad(path, "a solution is a JSON object");
  Solution s;
  s.level = text(doc, "level", path, "the solution");
  s.finish = number(doc, "finish", path, "the solution");
  const Value results = Dynamo::get(doc, ORV_SYM("results"));
  if (!results.isTree()) bad(path, "the solution has no \"results\" object");
  for (const char* mode : {"normalMode", "expertMode", "noTimeLimitMode"}) {
    const Value r = Dynamo::get(results, Sym(mode));
    if (!r.isInt() || r.intValue() < 0 || r.intValue() > 4) bad(path, std::string("results.") + mode + " is not a result 0 to 4");
    s.results[mode] = r.intValue();
  }
  const Value clicks = Dynamo::get(doc, ORV_SYM("clicks"));
  if (!clicks.isListLike()) bad(path, "the solution has no \"clicks\" array");
  int i = 0;
  double previous = 0;
  rt::forEachItem(clicks, [&](const Value& c) {
    // Numbering in messages starts at zero, so the first entry is reported as "click 0".
    const std::string where = "click " + std::to_string(i++);
    if (!c.isTree()) bad(path, where + " is not an object");
    Click click{text(c, "uid", path, where), number(c, "at", path, where), text(c, "job", path, where),
                number(c, "done", path, where), {}};
    const Value choice = Dynamo::get(c, ORV_SYM("anyOf"));
    // Without "anyOf" the list stays empty and `play` uses `uid`, which is required either way as
    // the fallback.
    if (!choice.isNull()) {
      if (!choice.isListLike()) bad(path, where + " has an \"anyOf\" that is not a list");
      rt::forEachItem(choice, [&](const Value& u) {
        if (!u.isString() || u.str().empty()) bad(path, where + " has an \"anyOf\" item that is not a name");
        click.anyOf.push_back(u.str());
      });
    }
    // Equal times pass, and such clicks run in file order; `play` only waits forward, so an
    // earlier time could not be honoured.
    if (click.at < previous) bad(path, where + " comes before the click ahead of it");
    previous = click.at;
    s.clicks.push_back(std::move(click));
  });
  return s;
}

Solution Solution::ofLevel(const std::string& level) {
  return read(orv::test::contentRoot() + "solutions/" + level + ".json");
}

SolutionRun play(Playthrough& game, const Solution& solution, const std::string& mode, double slack) {
  game.enterLevel(solution.level, mode);
  SolutionRun run;
  // The times count running game time: frames while a hint holds the game do not count.
  int held = 0;
  // With 30 frames spent on hints, a click due at frame 120 happens once `game.frame()` reaches
  // 150.
  auto playing = [&] { return game.frame() - held; };
  // One frame, or a hint read and clicked away as a player would.
  auto step = [&] {
    if (Playthrough::hintShown()) {
      const int before = game.frame();
      // Frames spent here don't advance `playing()`, so without the throw a stuck hint would keep
      // the loops below running forever.
      if (!game.readHint()) throw rt::Error(Value(solution.level + ": a hint does not go on a click"));
      held += game.frame() - before;
      return;
    }
    game.frames(1);
  };
  for (const Solution::Click& c : solution.clicks) {
    // Rounding keeps a quotient just under a whole number from losing a frame; 2.5 s gives frame
    // 150.
    const int due = static_cast<int>(std::lround(c.at / Playthrough::kFrame));
    while (playing() < due) step();
    while (Playthrough::hintShown()) step();
    std::string uid = c.uid;
    for (const std::string& choice : c.anyOf) {
      // The lookup throws for an unpublished name, so a missing choice ahead of a ready one ends
      // the run.
      display::Element& item = Playthrough::item(choice);
      if (toString(item.lookup(ORV_SYM("state"))) == "ready" && toBool(item.lookup(ORV_SYM("button.visible"))) &&
          toBool(item.lookup(ORV_SYM("button.enabled")))) {
        uid = choice;
        break;
      }
    }
    if (!game.click(uid)) run.failedClicks.push_back(uid);
  }
  const double delay = rt::numericValue(Playthrough::value("level.level.completionDelay"));
  // For example, finish 60, delay 1 and slack 10 give 71.75 s, or 4305 frames, not counting hint
  // frames.
  const int limit = static_cast<int>(std::lround((solution.finish + delay + kCompletionPause + slack) / Playthrough::kFrame));
  while (!game.result().has_value() && playing() < limit) step();
  run.result = game.result();
  // Unlike the limit, this total includes the frames spent on hints.
  run.frames = game.frame();
  return run;
}

}  // namespace orv::game::playthrough
