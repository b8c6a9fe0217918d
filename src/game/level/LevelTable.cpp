/*
 * Holds the fixed list of levels and ties it to the context. define() publishes the list as
 * "levelMap" and derives the level count and the all-complete flag from it, while listen() turns
 * writes of "levelStart" and "levelRestart" into a delayed reset or restart behind the loading
 * screen. Starting a level looks its index up in the context's "levelMap", not in the constant
 * table, so both follow whatever that key holds. That is why define() has to run before a level
 * can start.
 */
#include "game/level/LevelTable.h"

#include <cmath>
#include <string>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/closures/Call.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Trace.h"

namespace orv::game {

using rt::Value;

namespace {

// Position is the level's index, counted from 0 with eight levels to an episode: index 9 is
// "levelS2", 10 is "levelS1" and 39 is the last, "levelA7". Inserting or moving a row changes what
// every later index means.
constexpr LevelTable::Level kLevels[] = {
    {1, "levelO0", "coast"},   {1, "levelO1", "coast"},     {1, "levelO2", "coast"},   {1, "levelO3", "coast"},
    {1, "levelO4", "coast"},   {1, "levelO5", "coast"},     {1, "levelO6", "coast"},   {1, "levelO7", "waterfall"},
    {2, "levelS0", "coast"},   {2, "levelS2", "forest"},    {2, "levelS1", "coast"},   {2, "levelS3", "forest"},
    {2, "levelS4", "forest"},  {2, "levelS5", "forest"},    {2, "levelS6", "forest"},  {2, "levelS7", "coast"},
    {3, "level1", "desert"},   {3, "level4", "desert"},     {3, "level5", "desert"},   {3, "level7", "desert"},
    {3, "level10", "desert"},  {3, "level8", "desert"},     {3, "level6", "desert"},   {3, "level9", "desert"},
    {4, "levelH0", "waterfall"}, {4, "levelH1", "waterfall"}, {4, "levelH2", "hyper1"}, {4, "levelH3", "hyper1"},
    {4, "levelH4", "hyper1"},  {4, "levelH5", "hyper2"},    {4, "levelH6", "hyper1"},  {4, "levelH7", "hyper1"},
    {5, "levelA0", "coast"},   {5, "levelA1", "lava"},      {5, "levelA2", "lava"},    {5, "levelA3", "lava"},
    {5, "levelA4", "hades2"},  {5, "levelA5", "lava"},      {5, "levelA6", "hades1"},  {5, "levelA7", "hades2"},
};

/// The name at `index` of the context's "levelMap", or null when the index names no level there.
Value levelName(const Value& index) {
  Value map = Context::lookup(ORV_SYM("levelMap"));
  auto* levels = map.as<rt::Array>();
  // Fractions are cut off, so 9.7 finds index 9. A value that is not a number becomes NAN, which
  // fails every comparison; the range test is written as a negated condition so that NAN is
  // rejected along with 40 or -1.
  double i = index.isNumber() ? std::trunc(index.floatValue()) : NAN;
  if (!levels || !(i >= 0 && i < static_cast<double>(levels->size()))) return Value();
  return Dynamo::get(levels->get(static_cast<size_t>(i)), ORV_SYM("name"));
}

/// Shows the loading screen and writes `key` of the level with `arg` once the screen had time to appear.
void behindLoadingScreen(const char* key, const Value& arg) {
  Context::call(ORV_SYM("showLoadingScreen"), Value());
  rt::Sym path(key);
  // The closure owns copies of the path and the argument, since it runs after this function has
  // returned.
  closures::Call::delayed(Value(rt::fn([path, arg] { Context::call(path, arg); })), Value(LevelTable::kResetDelay));
}

}  // namespace

std::span<const LevelTable::Level> LevelTable::levels() { return kLevels; }

// Builds a new array on each call, so changing one result does not touch the constant table or an
// earlier result.
Value LevelTable::levelMap() {
  auto out = rt::Array::make();
  for (const Level& l : kLevels)
    out->push(rt::record({{"episode", Value(l.episode)}, {"name", Value(l.name)}, {"ambient", Value(l.ambient)}}));
  return Value(out);
}

void LevelTable::define() {
  Context::define(ORV_SYM("levelMap"), levelMap());
  Context::wire(ORV_SYM("totalLevels"), rt::record({{"on", "levelMap"}, {"pass", Value(rt::fn([](Value args) {
                                                      auto* map = Dynamo::get(args, ORV_SYM("p0")).as<rt::Array>();
                                                      // Counts as 0 when "levelMap" does not hold an
                                                      // array.
                                                      return Value(map ? static_cast<int>(map->size()) : 0);
                                                    }))}}));
  Context::wire(ORV_SYM("allLevelsAreComplete"),
                rt::record({{"on", rt::Value(rt::Array::make({Value("currentProfile.nextLevel"), Value("totalLevels")}))},
                            {"pass", Value(rt::fn([](Value args) {
                               // p0 is the profile's next level and p1 the total, in the order of
                               // the "on" list. Indices start at 0, so with 40 levels a next level
                               // of 39 is still to be played and 40 means all are done.
                               return Value(rt::dynEquals(Dynamo::get(args, ORV_SYM("p0")),
                                                          Dynamo::get(args, ORV_SYM("p1"))));
                             }))}}));
  Context::on(ORV_SYM("currentProfile.progress"),
              Value(rt::fn([](Value v) { ORV_TRACE("PROGRESS >> " + rt::toString(v)); })));
  Context::on(ORV_SYM("currentProfile.nextLevel"),
              Value(rt::fn([](Value v) { ORV_TRACE("NEXT LEVEL >> " + rt::toString(v)); })));
}

// The name is looked up when "levelStart" is written, before the loading screen appears, so a bad
// index leaves the screen as it was. A restart needs no index and passes null.
void LevelTable::listen() {
  Context::on(ORV_SYM("levelStart"), Value(rt::fn([](Value index) {
                Value name = levelName(index);
                // The flow never asks for another level; a stray write must not load "maps/null".
                if (name.isNull()) {
                  ORV_TRACE("LEVEL START >> no level " + rt::toString(index));
                  return;
                }
                behindLoadingScreen("level.reset", name);
              })));
  Context::on(ORV_SYM("levelRestart"), Value(rt::fn([](Value) { behindLoadingScreen("level.restart", Value()); })));
}

}  // namespace orv::game
