/*
 * Builds the rule table for map items: one record per kind, with placement keys, job keys and, for
 * big items, a list of stages. kindTable fills a Kinds collector through five family functions, in
 * which a kind's placement row must come before its job rows, and resolveInheritance then lays
 * each inheriting kind over its base, one level deep. get runs both steps and returns the finished
 * table. Apart from that flow, classMap links the names used under `instantiate` to classes, and
 * resources lists the names that jobs demand and emit.
 */
#include "game/mapItems/GRules.h"

#include <array>
#include <initializer_list>
#include <string>
#include <utility>

#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Enum.h"
#include "runtime/Error.h"
#include "runtime/IntHash.h"
#include "runtime/Reflect.h"

namespace orv::game::mapItems {

using rt::Dict;
using rt::Sym;

namespace {

using Fields = std::initializer_list<std::pair<Sym, Value>>;

// ---- Pivots
//
// Pivots are `display.Alignment` values, made with the display package's registered enumerations.

const rt::EnumInfo& horizontalEnum() { return display::Horizontal::info(); }

const rt::EnumInfo& verticalEnum() { return display::Vertical::info(); }

const rt::EnumInfo& alignmentEnum() { return display::Alignment::info(); }

// The arguments go by position, horizontal first, so the order of the pair in `args` matters.
Value alignB(const Value& h, const Value& v) {
  const std::array<Value, 2> args{h, v};
  return alignmentEnum().create("B", args);
}

Value hCenter() { return horizontalEnum().create("HCenter", {}); }

/// B(HCenter, R(f)): centred, anchored at the fraction f of the picture's height from its top.
Value BR(double f) {
  // `rt::Args` is given a pointer and a length of one, so the value needs a name and must live
  // until `create` returns.
  const Value fraction(f);
  return alignB(hCenter(), verticalEnum().create("R", rt::Args(&fraction, 1)));
}

/// B(HCenter, Bottom): anchored at the middle of the picture's bottom edge.
Value BBottom() { return alignB(hCenter(), verticalEnum().create("Bottom", {})); }

/// Center.
Value Center() { return alignmentEnum().create("Center", {}); }

// ---- Literal data

Value rec(Fields fields) { return rt::record(fields); }
Value arr(std::initializer_list<Value> items) { return rt::array(items); }

/// A sound that starts `delay` seconds after the work begins.
Value snd(const char* name, Value delay) { return rec({{"name", name}, {"delay", std::move(delay)}}); }

/// Collects the kind records into one record keyed by kind name, in the shape of the design
/// tables: a placement row per kind, then its job rows.
class Kinds {
 public:
  /// A kind's placement row: its base kind (null when it stands alone) and the keys it sets.
  void kind(const char* name, const char* inherits, Fields keys) {
    // A base is recorded only when there is one, because resolveInheritance asks whether the
    // `inherits` key exists, not what it holds: a null stored here would be taken for an unknown
    // base. Writing the same kind twice replaces the first record, job rows included.
    auto r = Dict::makeRecord();
    if (inherits) r->set("inherits", inherits);
    for (const auto& [key, value] : keys) r->set(key, value);
    table_->set(name, Value(r));
  }

  /// The job keys of a single-job kind, at the top level of its record.
  void item(const char* name, Fields keys) {
    // Job keys land beside the placement keys in one record, so a key used in both rows ends with
    // the job row's value.
    Dict& r = record(name);
    for (const auto& [key, value] : keys) r.set(key, value);
  }

  /// A named job ("repair", "upgrade", "extinguish", "boost") of a building or an altar.
  void job(const char* name, const char* job, Fields keys) { record(name).set(job, rec(keys)); }

  /// Stage `number` (counted from 1) of a big item; stages are written in order.
  void stage(const char* name, int number, Fields keys) {
    // The list goes into the record while it is still empty and is filled through the shared
    // handle afterwards, so no second write to the record is needed. Stage 1 finds no list and
    // makes one; stage 2 gets the same list back and appends to it.
    Dict& r = record(name);
    Value stages = r.get("stages");
    if (!stages.isArray()) {
      stages = arr({});
      r.set("stages", stages);
    }
    // The number must be one more than the stages already there: stage 3 with only one present
    // compares 1 with 2 and throws. A repeated number throws as well, since stage 1 written twice
    // compares 1 with 0.
    if (static_cast<int>(stages.array()->size()) != number - 1)
      throw rt::Error(std::string("Stage ") + std::to_string(number) + " of " + name + " is out of order");
    stages.array()->push(rec(keys));
  }

  [[nodiscard]] Value table() const { return Value(table_); }

 private:
  // The placement row has to come first: a job or stage row for a name that has none throws here,
  // which also catches a misspelled kind while the table is being built. The record is returned by
  // reference, so callers write straight into the table.
  Dict& record(const char* name) {
    const Value* v = table_->find(name);
    if (!v) throw rt::Error(std::string("Job row for unknown kind ") + name);
    return *v->dict();
  }

  rt::Ref<Dict> table_ = Dict::makeRecord();
};

// ---- The kinds, family by family. `one` and `two` are the shared worker lists.

void campAltarsBuildingsBridges(Kinds& k, const Value& one, const Value& two) {
  // Placement and look: inherits; instantiate, prefix, image, access, groundMark, zLayer, pivot; further keys.
  k.kind("camp", nullptr, {{"instantiate", "Camp"}, {"prefix", "animations/buildings/"}});
  // `production` and `boostMultiplier` sit on the base, so the three altars below share them by
  // inheriting: each resolves to mana 1 and a multiplier of 3.
  k.kind("altar", nullptr, {{"instantiate", "Altar"}, {"prefix", "animations/altars/"}, {"access", 35}, {"groundMark", "medium"}, {"pivot", BR(0.75)}, {"boostMultiplier", 3}, {"production", rec({{"mana", 1}})}});
  // By Decor's reading of `dice`, two weights mean two animations, here with "anim0" three times
  // as likely as "anim1" when both may be picked.
  k.kind("altarZeus", "altar", {{"dice", arr({3, 1})}});
  // An empty row still matters: it names the base, and the job rows further down need the record
  // to exist.
  k.kind("altarHermes", "altar", {});
  k.kind("altarAphrodite", "altar", {});
  // The base of the six producing kinds below. Single values given by an inheriting kind replace
  // these, so `access` resolves to 80 for grainFarm, 60 for quarry and stays 70 for oliveGarden.
  k.kind("building", nullptr, {{"instantiate", "Building"}, {"prefix", "animations/buildings/"}, {"access", 70}, {"groundMark", "big"}, {"boostMultiplier", 3}, {"maxUpgradeLevel", 3}, {"upgradeLevel", 1}});
  k.kind("grainFarm", "building", {{"access", 80}, {"production", rec({{"food", 1}})}});
  k.kind("dateGarden", "building", {{"image", "persian/dateGarden"}, {"production", rec({{"dates", 1}})}});
  k.kind("oliveGarden", "building", {{"production", rec({{"oil", 1}})}});
  k.kind("sheepFarm", "building", {{"access", 80}, {"production", rec({{"meat", 1}})}});
  k.kind("logger", "building", {{"access", 60}, {"production", rec({{"materials", 1}})}});
  k.kind("quarry", "building", {{"access", 60}, {"production", rec({{"marble", 1}})}});
  k.kind("bridge", nullptr, {{"instantiate", "Bridge"}, {"prefix", "animations/bridges/"}, {"access", 40}, {"groundMark", "medium"}, {"zLayer", "ground"}});
  k.kind("bridgeWood", "bridge", {});
  k.kind("bridgeStone", "bridge", {});

  // Jobs: an inheriting kind's row holds only what it adds to or changes in its base's job.
  // How a worker comes up to the site (read by the job controller): repairs and upgrades of
  // buildings come as with a log, an altar's repair as with a bag.
  k.job("altar", "repair", {{"duration", 5}, {"demands", rec({{"materials", 5}, {"marble", 5}})}, {"workerMode", "build"}, {"workerSound", "repairStone"}, {"approachMode", "bag"}, {"extraEffects", arr({"buildDust"})}, {"availableTo", one}, {"sound", snd("altarRepaired", 4.5)}});
  // The base gives no `demands` and no `sound`: each altar adds its own in its `boost` row, and
  // the two halves meet when the inheritance is resolved.
  k.job("altar", "boost", {{"duration", 1.5}, {"workerMode", "pray"}, {"availableTo", two}});
  // Merged over the altar's row, this job reads: 1.5 seconds, mode "pray", the second worker list,
  // demands of 3 food and 1 gold, and the sound 0.3 seconds in.
  k.job("altarZeus", "boost", {{"demands", rec({{"food", 3}, {"gold", 1}})}, {"sound", snd("altarZeusBoost", 0.3)}});
  k.job("altarHermes", "boost", {{"demands", rec({{"food", 3}, {"gold", 1}})}, {"sound", snd("altarHermesBoost", 0.3)}});
  k.job("altarAphrodite", "boost", {{"demands", rec({{"food", 3}, {"gold", 1}})}, {"sound", snd("altarAphroditeBoost", 0.3)}});
  // Has no `demands`, so a kind based on `building` without a repair row of its own would resolve
  // to a repair that names none; the six kinds below each give theirs.
  k.job("building", "repair", {{"duration", 4}, {"workerMode", "build"}, {"workerSound", "repairBuilding"}, {"approachMode", "log"}, {"returnMode", "run"}, {"extraEffects", arr({"buildDust"})}, {"availableTo", one}, {"sound", snd("buildingRepaired", 4)}});
  k.job("building", "upgrade", {{"duration", 4}, {"demands", rec({{"materials", 5}})}, {"workerMode", "build"}, {"workerSound", "repairBuilding"}, {"approachMode", "log"}, {"returnMode", "run"}, {"extraEffects", arr({"buildDust"})}, {"availableTo", one}, {"sound", snd("buildingUpgraded", 4)}});
  // `sound` is a bare name here instead of a record with a delay, so whoever reads the table has
  // to accept both forms.
  k.job("building", "extinguish", {{"duration", 1.5}, {"demands", rec({{"mana", 4}})}, {"workerMode", "pray"}, {"extraEffects", arr({"rain"})}, {"availableTo", two}, {"sound", "rain"}});
  k.job("building", "boost", {{"duration", 3}, {"returnMode", "bag"}, {"extraEffects", arr({"boostDust", "boostSparkles"})}, {"availableTo", one}});
  k.job("grainFarm", "repair", {{"demands", rec({{"materials", 6}})}});
  // Repeating the worker list changes nothing in the result: lists join without repeats, and the
  // three names are already in the base's boost row.
  k.job("grainFarm", "boost", {{"demands", rec({{"mana", 2}})}, {"availableTo", one}, {"sound", snd("grainFarmBoost", 0.1)}});
  k.job("dateGarden", "repair", {{"demands", rec({{"materials", 6}})}});
  k.job("dateGarden", "boost", {{"demands", rec({{"mana", 2}})}, {"availableTo", one}, {"sound", snd("gardenBoost", 0.1)}});
  k.job("oliveGarden", "repair", {{"demands", rec({{"materials", 6}})}});
  k.job("oliveGarden", "boost", {{"demands", rec({{"mana", 2}})}, {"availableTo", one}, {"sound", snd("gardenBoost", 0.1)}});
  k.job("sheepFarm", "repair", {{"demands", rec({{"materials", 4}, {"mana", 4}})}});
  k.job("sheepFarm", "boost", {{"demands", rec({{"mana", 2}})}, {"sound", snd("sheepFarmBoost", 0.1)}});
  k.job("logger", "repair", {{"demands", rec({{"materials", 4}})}, {"workerMode", "build"}, {"availableTo", one}});
  // "log" replaces the base's "bag", since a text is replaced whole and not joined.
  k.job("logger", "boost", {{"demands", rec({{"mana", 1}})}, {"returnMode", "log"}, {"sound", snd("loggerBoost", 0.1)}});
  k.job("quarry", "repair", {{"demands", rec({{"materials", 6}, {"mana", 4}})}, {"workerMode", "build"}, {"availableTo", one}});
  k.job("quarry", "boost", {{"demands", rec({{"mana", 2}})}, {"returnMode", "bag"}, {"sound", snd("quarryBoost", 0.1)}});
  k.item("bridge", {{"workerMode", "build"}, {"availableTo", one}, {"sound", snd("blockageRepaired", 4)}});
  k.item("bridgeWood", {{"duration", 5}, {"demands", rec({{"materials", 6}, {"mana", 2}})}, {"workerSound", "repairWooden"}, {"availableTo", one}});
  k.item("bridgeStone", {{"duration", 5}, {"demands", rec({{"materials", 6}, {"mana", 2}})}, {"workerSound", "repairStone"}, {"availableTo", one}});
}

void pickupsObstaclesMinesMerchants(Kinds& k, const Value& one, const Value& two) {
  // Placement and look: inherits; instantiate, prefix, access, groundMark, zLayer, pivot; further keys.
  k.kind("mana", nullptr, {{"instantiate", "Guard"}, {"prefix", "animations/boosts/"}, {"access", 25}, {"groundMark", "small"}, {"zLayer", "items"}, {"pivot", BR(0.72)}, {"slowdown", 3}, {"dice", arr({5, 1})}});
  k.kind("gold", nullptr, {{"instantiate", "Blockage"}, {"prefix", "animations/boosts/"}, {"access", 25}, {"groundMark", "small"}, {"zLayer", "items"}, {"slowdown", 4}});
  k.kind("fish", nullptr, {{"instantiate", "Blockage"}, {"prefix", "animations/boosts/"}, {"access", 25}, {"groundMark", "small"}, {"zLayer", "items"}, {"pivot", BR(0.6)}, {"slowdown", 3}});
  k.kind("meat", nullptr, {{"instantiate", "Blockage"}, {"prefix", "animations/boosts/"}, {"access", 25}, {"groundMark", "small"}, {"zLayer", "items"}, {"pivot", BR(0.6)}});
  k.kind("hole", nullptr, {{"instantiate", "Blockage"}, {"prefix", "animations/blockages/"}, {"access", 25}, {"groundMark", "small"}, {"zLayer", "ground"}, {"pivot", BR(0.6)}});
  k.kind("holeWood", "hole", {});
  k.kind("holeStone", "hole", {});
  k.kind("pile", nullptr, {{"instantiate", "Blockage"}, {"prefix", "animations/blockages/"}, {"access", 30}, {"groundMark", "small"}, {"pivot", BR(0.55)}});
  k.kind("bigStone", nullptr, {{"instantiate", "Blockage"}, {"prefix", "animations/blockages/"}, {"access", 25}, {"groundMark", "medium"}});
  k.kind("fire", nullptr, {{"instantiate", "Bonfire"}, {"prefix", "animations/blockages/"}, {"access", 40}, {"groundMark", "small"}});
  k.kind("goldmine", nullptr, {{"instantiate", "Blockage"}, {"prefix", "animations/blockages/"}, {"access", 30}, {"groundMark", "small"}, {"pivot", BR(0.55)}});
  k.kind("oremine", nullptr, {{"instantiate", "Blockage"}, {"prefix", "animations/blockages/"}, {"access", 30}, {"groundMark", "small"}, {"pivot", BR(0.55)}});
  k.kind("magicCrystal", nullptr, {{"instantiate", "Blockage"}, {"prefix", "animations/blockages/"}, {"groundMark", "small"}, {"pivot", BR(0.55)}});
  k.kind("merchant", nullptr, {{"instantiate", "Merchant"}, {"prefix", "animations/merchants/"}, {"access", 40}, {"groundMark", "small"}});
  k.kind("persianMerchant", "merchant", {{"pivot", BR(0.7)}, {"dice", arr({8, 1})}, {"boostAffected", true}});
  k.kind("persianFisherman", "merchant", {{"dice", arr({12, 1})}});
  k.kind("greekMerchant", "merchant", {{"pivot", BR(0.7)}, {"dice", arr({8, 1})}, {"boostAffected", true}});
  k.kind("hyperMerchant", "merchant", {{"pivot", BR(0.7)}, {"dice", arr({8, 1})}, {"boostAffected", true}});
  k.kind("caveMerchant", "merchant", {{"pivot", BBottom()}, {"dice", arr({8, 1, 1})}});
  // Stands alone although it is built as a Merchant like the kinds above. With `merchant` as base
  // the worker lists would join, and its job row's single "Deradi" would resolve to all three
  // names of the first list.
  k.kind("hyperFishingPlace", nullptr, {{"instantiate", "Merchant"}, {"prefix", "animations/merchants/"}, {"access", 3}, {"groundMark", "small"}, {"slowdown", 2}, {"dice", arr({8, 1})}, {"boostAffected", true}, {"tableDistance", 5}});
  // One weight gives one animation by Decor's reading, so picking can only return to "anim0".
  k.kind("orichalcumVein", "merchant", {{"access", 30}, {"pivot", BR(0.8)}, {"dice", arr({1})}, {"table", false}, {"noTrade", true}});
  k.kind("goldVein", "merchant", {{"access", 30}, {"pivot", BR(0.6)}, {"dice", arr({1})}, {"table", false}, {"noTrade", true}});

  // Jobs, at the top level of each record.
  k.item("mana", {{"duration", 1.2}, {"emits", rec({{"mana", 2}})}, {"workerMode", "pray"}, {"availableTo", two}});
  // `gold`, `fish` and `meat` are kinds and also resource names: the same word is a key of the
  // kind table in one place and a key of `emits` in the other.
  k.item("gold", {{"duration", 0.1}, {"emits", rec({{"gold", 1}})}, {"workerMode", "stay"}, {"returnMode", "bag"}, {"availableTo", one}});
  k.item("fish", {{"duration", 0.1}, {"emits", rec({{"fish", 2}})}, {"workerMode", "stay"}, {"returnMode", "bag"}, {"availableTo", one}});
  k.item("meat", {{"duration", 0.1}, {"emits", rec({{"meat", 2}})}, {"workerMode", "stay"}, {"returnMode", "bag"}, {"availableTo", one}});
  // A third form of `sound`: a list of delayed sounds, where other rows give one record or a bare
  // name. Both hole kinds inherit it, as neither sets `sound`.
  k.item("hole", {{"duration", 4}, {"workerMode", "build"}, {"availableTo", one}, {"sound", arr({snd("blockageRepaired", 4)})}});
  // Resolved, a wooden hole takes 4 seconds in mode "build", demands 3 materials and ends on the
  // base's sound, which starts 4 seconds in.
  k.item("holeWood", {{"demands", rec({{"materials", 3}})}, {"workerSound", "repairWooden"}});
  k.item("holeStone", {{"demands", rec({{"materials", 5}})}, {"workerSound", "repairStone"}});
  k.item("pile", {{"duration", 3}, {"emits", rec({{"materials", 2}})}, {"workerMode", "axe"}, {"workerSound", "chop"}, {"returnMode", "log"}, {"availableTo", one}});
  k.item("bigStone", {{"duration", 4}, {"demands", rec({{"mana", 8}})}, {"emits", rec({{"materials", 8}})}, {"workerMode", "pick"}, {"workerSound", "hack"}, {"returnMode", "bag"}, {"extraEffects", arr({"turmoil", "lightning"})}, {"availableTo", one}});
  k.item("fire", {{"duration", 3}, {"demands", rec({{"mana", 4}})}, {"workerMode", "pray"}, {"extraEffects", arr({"rain"})}, {"availableTo", two}, {"sound", "rain"}});
  k.item("goldmine", {{"duration", 3}, {"emits", rec({{"gold", 1}, {"marble", 2}})}, {"workerMode", "pick"}, {"workerSound", "hack"}, {"returnMode", "bag"}, {"availableTo", one}});
  k.item("oremine", {{"duration", 3}, {"demands", rec({{"mana", 3}})}, {"emits", rec({{"orichalcum", 1}})}, {"workerMode", "pick"}, {"workerSound", "hack"}, {"returnMode", "bag"}, {"availableTo", one}});
  k.item("magicCrystal", {{"duration", 3}, {"demands", rec({{"mana", 3}})}, {"emits", rec({{"orichalcum", 1}})}, {"workerMode", "axe"}, {"returnMode", "bag"}, {"availableTo", one}});
  k.item("merchant", {{"duration", 2.5}, {"workerMode", "stay"}, {"returnMode", "bag"}, {"availableTo", one}});
  // The `workerMode` key exists with a null value, so a test for the key finds it while a read
  // gives null, just as for a missing one.
  k.item("hyperFishingPlace", {{"duration", 2.5}, {"workerMode", nullptr}, {"returnMode", "bag"}, {"availableTo", arr({"Deradi"})}});
  // Replaces the merchant's 2.5 seconds and "stay" with 3 and "pick"; the return mode "bag" and
  // the worker list come from the base.
  k.item("orichalcumVein", {{"duration", 3}, {"workerMode", "pick"}, {"workerSound", "hack"}});
  k.item("goldVein", {{"duration", 3}, {"workerMode", "pick"}, {"workerSound", "hack"}});
}

void guardsAndCreatures(Kinds& k, const Value& one, const Value& two) {
  // Placement and look: inherits; instantiate, prefix, access, groundMark, pivot; further keys.
  k.kind("guard", nullptr, {{"instantiate", "Guard"}, {"prefix", "animations/guards/"}, {"access", 30}});
  // The weights 8, 1 and 2 add up to 11, so by Decor's reading "anim0" follows itself 8 times in
  // 11; after "anim1" one of the other two must follow.
  k.kind("persianWarrior", "guard", {{"groundMark", "small"}, {"pivot", BR(0.6)}, {"dice", arr({8, 1, 2})}});
  k.kind("elephant", "guard", {{"access", 50}, {"groundMark", "small"}, {"pivot", BR(0.6)}, {"dice", arr({10, 1})}, {"slowdown", 4}});
  k.kind("centaur", "guard", {{"access", 40}, {"groundMark", "small"}, {"pivot", BR(0.6)}, {"dice", arr({20, 1, 1, 1})}, {"slowdown", 2}});
  k.kind("hydra", "guard", {{"groundMark", "small"}, {"pivot", BR(0.6)}, {"dice", arr({20, 1, 1, 1})}, {"slowdown", 3}});
  k.kind("cyclops", "guard", {{"access", 50}, {"groundMark", "small"}, {"pivot", BR(0.6)}, {"dice", arr({20, 1, 2})}, {"slowdown", 3}});
  k.kind("lion", "guard", {{"groundMark", "small"}, {"pivot", BR(0.6)}, {"dice", arr({20, 1, 1})}, {"slowdown", 3}});
  k.kind("dog", "guard", {{"groundMark", "small"}, {"pivot", BR(0.6)}, {"dice", arr({10, 1})}, {"slowdown", 3}});
  k.kind("greekWarrior", "guard", {{"groundMark", "small"}, {"pivot", BR(0.6)}, {"dice", arr({8, 1, 2})}});
  k.kind("bear", "guard", {{"access", 40}, {"groundMark", "small"}, {"pivot", BR(0.6)}, {"dice", arr({20, 1, 2})}, {"slowdown", 3}});
  k.kind("elk", "guard", {{"access", 45}, {"groundMark", "small"}, {"pivot", BR(0.6)}, {"dice", arr({20, 1, 2, 2})}, {"slowdown", 3}});
  k.kind("wolf", "guard", {{"groundMark", "small"}, {"pivot", BR(0.6)}, {"dice", arr({10, 1})}, {"slowdown", 4}});
  k.kind("troll", "guard", {{"access", 40}, {"groundMark", "small"}, {"pivot", BR(0.75)}, {"dice", arr({12, 3, 1})}, {"slowdown", 3}});
  k.kind("soul", "guard", {{"groundMark", "small"}, {"pivot", BR(0.6)}, {"dice", arr({8, 1})}});
  k.kind("minotaur", "guard", {{"groundMark", "small"}, {"pivot", BR(0.6)}, {"dice", arr({15, 1, 1})}, {"slowdown", 3}});
  k.kind("caveGuard", "guard", {{"groundMark", "small"}, {"pivot", BR(0.8)}, {"dice", arr({8, 1, 1})}});
  k.kind("crabe", "guard", {{"access", 40}, {"groundMark", "small"}, {"pivot", BR(0.6)}, {"dice", arr({8, 1, 2})}, {"slowdown", 4}});
  k.kind("octopus", "guard", {{"groundMark", "small"}, {"pivot", BR(0.7)}, {"dice", arr({20, 1})}, {"slowdown", 4}});
  // Built as a Guard through its base: the RCBlockage class is the one named by `firewall` below.
  // With no job row of its own, this kind resolves to the base's 0.8 seconds and nothing more
  // about the job.
  k.kind("rcBlockage", "guard", {{"mute", true}});
  k.kind("greekProtester", "guard", {{"pivot", BR(0.8)}, {"dice", arr({8, 1})}, {"mute", true}});
  k.kind("firewall", nullptr, {{"instantiate", "RCBlockage"}, {"prefix", "animations/guards/"}, {"pivot", BR(0.6)}, {"dice", arr({3, 1})}, {"disappearAnimation", true}});

  // Jobs, at the top level of each record.
  k.item("guard", {{"duration", 0.8}});
  // The 1.5 seconds replace the guard's 0.8. The rows here with mode "kiss" also carry the "charm"
  // effect and the second worker list; a new creature of that sort needs all three keys written
  // out, as the base supplies none of them.
  k.item("persianWarrior", {{"duration", 1.5}, {"demands", rec({{"mana", 3}, {"gold", 5}})}, {"workerMode", "kiss"}, {"extraEffects", arr({"charm"})}, {"availableTo", two}});
  k.item("elephant", {{"duration", 1.5}, {"demands", rec({{"mana", 5}, {"food", 7}})}, {"workerMode", "kiss"}, {"extraEffects", arr({"charm"})}, {"availableTo", two}});
  k.item("centaur", {{"duration", 1.5}, {"demands", rec({{"mana", 7}, {"orichalcum", 1}})}, {"workerMode", "kiss"}, {"extraEffects", arr({"charm"})}, {"availableTo", two}});
  // Neither this row nor the base sets `workerMode`, so the key is missing from the resolved
  // record, and the same holds for `lion` and `minotaur`. A reader of the table gets null for it.
  k.item("hydra", {{"duration", 2}, {"demands", rec({{"mana", 9}})}, {"emits", rec({{"gold", 7}})}, {"extraEffects", arr({"turmoil", "lightning"})}, {"availableTo", one}});
  k.item("cyclops", {{"duration", 1.5}, {"demands", rec({{"mana", 5}, {"meat", 3}})}, {"workerMode", "kiss"}, {"extraEffects", arr({"charm"})}, {"availableTo", two}});
  k.item("lion", {{"duration", 2}, {"demands", rec({{"mana", 9}})}, {"emits", rec({{"gold", 7}})}, {"extraEffects", arr({"turmoil", "lightning"})}, {"availableTo", one}});
  k.item("dog", {{"duration", 1.5}, {"demands", rec({{"mana", 3}, {"meat", 5}})}, {"workerMode", "kiss"}, {"extraEffects", arr({"charm"})}, {"availableTo", two}});
  k.item("greekWarrior", {{"duration", 1.5}, {"demands", rec({{"mana", 3}, {"gold", 5}})}, {"workerMode", "kiss"}, {"extraEffects", arr({"charm"})}, {"availableTo", two}});
  k.item("bear", {{"duration", 1.5}, {"demands", rec({{"mana", 5}, {"fish", 3}})}, {"workerMode", "kiss"}, {"extraEffects", arr({"charm"})}, {"availableTo", two}});
  k.item("elk", {{"duration", 1.5}, {"demands", rec({{"mana", 5}, {"herbs", 3}})}, {"workerMode", "kiss"}, {"extraEffects", arr({"charm"})}, {"availableTo", two}});
  k.item("wolf", {{"duration", 1.5}, {"demands", rec({{"mana", 3}, {"meat", 5}})}, {"workerMode", "kiss"}, {"extraEffects", arr({"charm"})}, {"availableTo", two}});
  k.item("troll", {{"duration", 1.5}, {"demands", rec({{"mana", 3}, {"gold", 5}})}, {"emits", rec({{"magicCrystal", 1}})}, {"workerMode", "kiss"}, {"extraEffects", arr({"charm"})}, {"availableTo", two}});
  k.item("soul", {{"duration", 1.5}, {"demands", rec({{"mana", 9}})}, {"emits", rec({{"magicCrystal", 1}})}, {"workerMode", "pray"}, {"availableTo", two}});
  k.item("minotaur", {{"duration", 2}, {"demands", rec({{"mana", 10}})}, {"emits", rec({{"gold", 3}})}, {"extraEffects", arr({"turmoil", "lightning"})}, {"availableTo", one}});
  k.item("caveGuard", {{"duration", 1.5}, {"demands", rec({{"gold", 3}})}, {"workerMode", "stay"}, {"availableTo", one}});
  k.item("crabe", {{"duration", 1.5}, {"demands", rec({{"mana", 3}, {"meat", 5}})}, {"workerMode", "kiss"}, {"extraEffects", arr({"charm"})}, {"availableTo", two}});
  k.item("octopus", {{"duration", 1.5}, {"demands", rec({{"mana", 5}, {"fish", 3}})}, {"workerMode", "kiss"}, {"extraEffects", arr({"charm"})}, {"availableTo", two}});
}

void bigItems(Kinds& k, const Value& one, const Value& two) {
  // Placement and look: inherits; instantiate, prefix, access, groundMark, pivot; further keys.
  k.kind("bigItem", nullptr, {{"instantiate", "BigItem"}, {"prefix", "animations/bigItems/"}, {"access", 60}, {"groundMark", "big"}, {"pivot", BR(0.8)}});
  // A bare row is enough for a kind that takes its whole look from the base, but it has to be
  // here: the stage rows below throw for a kind without a record.
  k.kind("zeus", "bigItem", {});
  k.kind("poseidon", "bigItem", {});
  k.kind("thor", "bigItem", {});
  k.kind("angryZeus", "bigItem", {});
  k.kind("dionysus", "bigItem", {});
  k.kind("aphrodite", "bigItem", {{"groundMark", "medium"}});
  k.kind("hermes", "bigItem", {{"groundMark", "medium"}});
  // Three kinds carry this same `taskGroup`; the base has none, so it must be written on each.
  k.kind("persianPinkPalace", "bigItem", {{"taskGroup", "palace"}});
  k.kind("persianOrnamentedBuilding", "bigItem", {{"taskGroup", "palace"}});
  k.kind("persianArc1", "bigItem", {{"taskGroup", "palace"}});
  k.kind("mechHands", "bigItem", {{"groundMark", "big"}, {"pivot", Center()}});
  k.kind("persianHouse", "bigItem", {{"groundMark", "medium"}, {"pivot", BR(0.8)}});
  k.kind("greekHouse", "bigItem", {{"groundMark", "medium"}, {"pivot", BR(0.8)}});
  k.kind("hyperHouse", "bigItem", {{"groundMark", "medium"}, {"pivot", BR(0.7)}});
  k.kind("hyperRushmore", "bigItem", {{"groundMark", "big"}, {"pivot", BR(0.8)}});
  k.kind("granary", "bigItem", {{"groundMark", "medium"}, {"pivot", BR(0.7)}});
  k.kind("dateDepot", "bigItem", {{"groundMark", "medium"}, {"pivot", BR(0.7)}});
  k.kind("oilDepot", "bigItem", {{"groundMark", "medium"}, {"pivot", BR(0.7)}});
  k.kind("hyperMeatDepot", "bigItem", {{"groundMark", "medium"}, {"pivot", BR(0.7)}});
  k.kind("hyperFishDepot", "bigItem", {{"groundMark", "medium"}, {"pivot", BR(0.7)}});
  // This switch stands on the kind, while single stages may carry one of their own, as stage 1 of
  // this palm does with true. Nothing in the table code combines the two; both reach the reader as
  // written.
  k.kind("datePalm", "bigItem", {{"groundMark", "small"}, {"alphaTransition", false}});
  k.kind("goldenPalm", "bigItem", {{"groundMark", "small"}, {"alphaTransition", false}});
  k.kind("pine", "bigItem", {{"access", 30}, {"groundMark", "small"}, {"pivot", BR(0.9)}, {"alphaTransition", false}, {"slowdown", 4}});
  k.kind("herbs", "bigItem", {{"groundMark", "small"}, {"pivot", BR(0.7)}, {"slowdown", 5}});
  k.kind("prophecyStone", "bigItem", {{"access", 15}, {"groundMark", "medium"}, {"pivot", BR(0.9)}, {"slowdown", 4}, {"loopAnimation", true}});
  k.kind("entrance", "bigItem", {{"pivot", Center()}, {"slowdown", 4}});

  // Stages, in order.
  k.stage("zeus", 1, {{"duration", 7}, {"demands", rec({{"materials", 15}, {"marble", 10}})}, {"workerMode", "build"}, {"availableTo", one}});
  // The base has no `stages`, so this list comes out of the merge with just these entries. Were
  // the base to get stages, they would join the list of each kind and shift the numbering.
  k.stage("zeus", 2, {{"duration", 7}, {"demands", rec({{"marble", 15}, {"orichalcum", 15}})}, {"workerMode", "build"}, {"availableTo", one}});
  k.stage("zeus", 3, {{"duration", 1.5}, {"demands", rec({{"mana", 15}})}, {"workerMode", "pray"}, {"extraEffects", arr({"lightning"})}, {"availableTo", two}});
  k.stage("poseidon", 1, {{"duration", 7}, {"demands", rec({{"materials", 15}, {"marble", 10}})}, {"workerMode", "build"}, {"availableTo", one}});
  k.stage("poseidon", 2, {{"duration", 7}, {"demands", rec({{"marble", 15}, {"orichalcum", 15}})}, {"workerMode", "build"}, {"availableTo", one}});
  k.stage("poseidon", 3, {{"duration", 1.5}, {"demands", rec({{"mana", 15}})}, {"workerMode", "pray"}, {"extraEffects", arr({"lightning"})}, {"availableTo", two}, {"sound", "poseidonComplete"}});
  k.stage("thor", 1, {{"duration", 7}, {"demands", rec({{"marble", 30}, {"magicCrystal", 3}})}, {"workerMode", "build"}, {"availableTo", one}});
  k.stage("thor", 2, {{"duration", 1.5}, {"demands", rec({{"mana", 15}})}, {"workerMode", "pray"}, {"extraEffects", arr({"lightning"})}, {"availableTo", two}, {"sound", "thorComplete"}});
  k.stage("angryZeus", 1, {{"duration", 7}, {"demands", rec({{"orichalcum", 10}, {"marble", 15}})}, {"workerMode", "build"}, {"availableTo", one}});
  k.stage("angryZeus", 2, {{"duration", 1.5}, {"demands", rec({{"mana", 15}})}, {"workerMode", "pray"}, {"extraEffects", arr({"lightning"})}, {"availableTo", two}, {"alphaTransition", false}});
  k.stage("dionysus", 1, {{"duration", 7}, {"demands", rec({{"materials", 15}, {"marble", 15}})}, {"workerMode", "build"}, {"availableTo", one}, {"sound", "dionysusComplete"}});
  k.stage("aphrodite", 1, {{"duration", 7}, {"demands", rec({{"materials", 10}, {"marble", 8}})}, {"workerMode", "build"}, {"availableTo", one}});
  k.stage("aphrodite", 2, {{"duration", 7}, {"demands", rec({{"marble", 5}, {"orichalcum", 2}})}, {"workerMode", "build"}, {"availableTo", one}});
  k.stage("hermes", 1, {{"duration", 7}, {"demands", rec({{"materials", 15}, {"marble", 10}})}, {"workerMode", "build"}, {"availableTo", one}});
  k.stage("hermes", 2, {{"duration", 7}, {"demands", rec({{"marble", 5}, {"orichalcum", 2}})}, {"workerMode", "build"}, {"availableTo", one}});
  k.stage("persianPinkPalace", 1, {{"duration", 7}, {"demands", rec({{"marble", 20}, {"mana", 10}})}, {"workerMode", "build"}, {"availableTo", one}, {"sound", "palaceComplete"}});
  k.stage("persianOrnamentedBuilding", 1, {{"duration", 7}, {"demands", rec({{"materials", 15}, {"marble", 10}})}, {"workerMode", "build"}, {"availableTo", one}, {"sound", "palaceComplete"}});
  k.stage("persianArc1", 1, {{"duration", 5}, {"demands", rec({{"materials", 10}, {"marble", 8}})}, {"workerMode", "build"}, {"availableTo", one}, {"sound", "palaceComplete"}});
  k.stage("mechHands", 1, {{"duration", 7}, {"demands", rec({{"orichalcum", 5}, {"materials", 15}})}, {"workerMode", "build"}, {"availableTo", one}, {"sound", "mechHandsComplete"}});
  // Equal in content to the stage before, but a stage counts by its place in the list: the hands
  // need both rows, 30 materials and 10 orichalcum in sum.
  k.stage("mechHands", 2, {{"duration", 7}, {"demands", rec({{"orichalcum", 5}, {"materials", 15}})}, {"workerMode", "build"}, {"availableTo", one}, {"sound", "mechHandsComplete"}});
  k.stage("persianHouse", 1, {{"duration", 5}, {"demands", rec({{"materials", 8}, {"mana", 4}})}, {"workerMode", "build"}, {"availableTo", one}, {"sound", snd("houseComplete", 3)}});
  k.stage("greekHouse", 1, {{"duration", 5}, {"demands", rec({{"materials", 8}, {"mana", 4}})}, {"workerMode", "build"}, {"availableTo", one}, {"sound", snd("houseComplete", 3)}});
  k.stage("hyperHouse", 1, {{"duration", 5}, {"demands", rec({{"materials", 8}, {"mana", 4}})}, {"workerMode", "build"}, {"availableTo", one}, {"sound", snd("houseComplete", 3)}});
  k.stage("hyperRushmore", 1, {{"duration", 5}, {"demands", rec({{"materials", 8}, {"marble", 8}})}, {"workerMode", "build"}, {"availableTo", one}});
  // Here the sound's delay equals the work's 5 seconds, so it starts as the work ends; the house
  // rows above, with 3 of 5, start theirs 2 seconds before the end. Changing a duration means
  // looking at the delay too.
  k.stage("granary", 1, {{"duration", 5}, {"demands", rec({{"materials", 15}})}, {"workerMode", "build"}, {"availableTo", one}, {"sound", snd("depotComplete", 5)}});
  // The depot's second stage takes the goods: 15 of the one resource the depot is for, after the
  // 15 materials of the build. The other four depots differ from this one only in that resource.
  k.stage("granary", 2, {{"duration", 0.5}, {"demands", rec({{"food", 15}})}, {"workerMode", "stay"}, {"availableTo", one}, {"sound", "depotFull"}, {"alphaTransition", false}});
  k.stage("dateDepot", 1, {{"duration", 5}, {"demands", rec({{"materials", 15}})}, {"workerMode", "build"}, {"availableTo", one}, {"sound", snd("depotComplete", 5)}});
  k.stage("dateDepot", 2, {{"duration", 0.5}, {"demands", rec({{"dates", 15}})}, {"workerMode", "stay"}, {"availableTo", one}, {"sound", "depotFull"}, {"alphaTransition", false}});
  k.stage("oilDepot", 1, {{"duration", 5}, {"demands", rec({{"materials", 15}})}, {"workerMode", "build"}, {"availableTo", one}, {"sound", snd("depotComplete", 5)}});
  k.stage("oilDepot", 2, {{"duration", 0.5}, {"demands", rec({{"oil", 15}})}, {"workerMode", "stay"}, {"availableTo", one}, {"sound", "depotFull"}, {"alphaTransition", false}});
  k.stage("hyperMeatDepot", 1, {{"duration", 5}, {"demands", rec({{"materials", 15}})}, {"workerMode", "build"}, {"availableTo", one}, {"sound", snd("depotComplete", 5)}});
  k.stage("hyperMeatDepot", 2, {{"duration", 0.5}, {"demands", rec({{"meat", 15}})}, {"workerMode", "stay"}, {"availableTo", one}, {"sound", "depotFull"}, {"alphaTransition", false}});
  k.stage("hyperFishDepot", 1, {{"duration", 5}, {"demands", rec({{"materials", 15}})}, {"workerMode", "build"}, {"availableTo", one}, {"sound", snd("depotComplete", 5)}});
  k.stage("hyperFishDepot", 2, {{"duration", 0.5}, {"demands", rec({{"fish", 15}})}, {"workerMode", "stay"}, {"availableTo", one}, {"sound", "depotFull"}, {"alphaTransition", false}});
  k.stage("datePalm", 1, {{"duration", 1.5}, {"demands", rec({{"dates", 1}, {"mana", 3}})}, {"workerMode", "kiss"}, {"availableTo", two}, {"sound", snd("palmStage1", 1.5)}, {"alphaTransition", true}});
  k.stage("datePalm", 2, {{"duration", 1.5}, {"demands", rec({{"mana", 5}})}, {"workerMode", "pray"}, {"extraEffects", arr({"rain"})}, {"availableTo", two}, {"sound", snd("palmStage2", 1.5)}});
  k.stage("goldenPalm", 1, {{"duration", 1.5}, {"demands", rec({{"gold", 3}, {"mana", 3}})}, {"workerMode", "kiss"}, {"availableTo", two}, {"sound", snd("palmStage1", 1.5)}, {"alphaTransition", true}});
  k.stage("goldenPalm", 2, {{"duration", 1.5}, {"demands", rec({{"mana", 5}})}, {"workerMode", "pray"}, {"extraEffects", arr({"rain"})}, {"availableTo", two}, {"sound", snd("palmStage2", 1.5)}});
  k.stage("pine", 1, {{"duration", 3}, {"demands", rec({{"mana", 2}})}, {"emits", rec({{"materials", 5}})}, {"workerMode", "axe"}, {"workerSound", "chop"}, {"returnMode", "log"}, {"availableTo", one}, {"sound", snd("pineDown", 2)}});
  k.stage("herbs", 1, {{"duration", 1.5}, {"demands", rec({{"mana", 5}})}, {"emits", rec({{"herbs", 3}})}, {"workerMode", "pray"}, {"availableTo", two}});
  k.stage("prophecyStone", 1, {{"duration", 1.5}, {"demands", rec({{"mana", 3}, {"magicCrystal", 1}})}, {"workerMode", "pray"}, {"availableTo", two}, {"sound", "prophecyStone"}});
  k.stage("entrance", 1, {{"duration", 5}, {"demands", rec({{"marble", 10}, {"materials", 10}})}, {"workerMode", "build"}, {"availableTo", one}});
  k.stage("entrance", 2, {{"duration", 1.5}, {"demands", rec({{"mana", 15}})}, {"workerMode", "pray"}, {"availableTo", two}, {"sound", "entranceComplete"}, {"alphaTransition", false}});
}

// The first worker list is left unnamed because no row here uses it; the second serves the golden
// sheep alone.
void sceneryCollectiblesSpecial(Kinds& k, const Value& /*one*/, const Value& two) {
  // Placement and look: inherits; instantiate, prefix, access, groundMark, zLayer, pivot; further keys.
  k.kind("goldenSheep", nullptr, {{"instantiate", "GoldenSheep"}, {"prefix", "animations/collectibles/"}, {"access", 40}, {"groundMark", "small"}, {"pivot", BR(0.7)}, {"slowdown", 3}});
  k.kind("scenery", nullptr, {{"instantiate", "Scenery"}, {"prefix", "animations/scenery/"}, {"slowdown", 3}});
  // A text is replaced, not appended, so the longer prefix has to repeat the base's folders in
  // full.
  k.kind("sceneryTree", "scenery", {{"prefix", "animations/scenery/tree/"}, {"pivot", BBottom()}});
  k.kind("sceneryHouse", "scenery", {{"pivot", BR(0.9)}});
  // A null `dice` reads as [1] in Decor, the same as no `dice` at all.
  k.kind("sceneryCrowd", "scenery", {{"prefix", "animations/scenery/crowd/"}, {"pivot", BR(0.7)}, {"slowdown", 5}, {"dice", nullptr}});
  // Six weights, so six animations by Decor's reading: 4 in 9 throws fall on "anim0" and 1 in 9 on
  // each of the others.
  k.kind("waterShine", "scenery", {{"dice", arr({4, 1, 1, 1, 1, 1})}});
  k.kind("jumpingFish", "scenery", {{"dice", arr({4, 1})}});
  k.kind("fishingPlaceMark", "scenery", {{"dice", arr({1, 3, 3})}});
  k.kind("candle", "scenery", {{"pivot", BR(0.7)}});
  k.kind("sparks", "scenery", {{"pivot", BBottom()}, {"slowdown", 3}, {"dice", arr({2, 1, 1, 1})}});
  // `count` in place of `dice`: in Decor this gives "anim0" and "anim1" but no picking, so the
  // picture changes only when ordered to.
  k.kind("roadSign", nullptr, {{"instantiate", "Scenery"}, {"prefix", "animations/scenery/signs/"}, {"pivot", BR(0.7)}, {"slowdown", 3}, {"count", 2}});
  k.kind("emerging", nullptr, {{"instantiate", "Scenery"}, {"prefix", "animations/scenery/parts/"}, {"slowdown", 3}, {"count", 2}});
  k.kind("grille", nullptr, {{"instantiate", "Scenery"}, {"prefix", "animations/scenery/"}, {"zLayer", "floor"}, {"slowdown", 4}, {"count", 2}});
  k.kind("bird", nullptr, {{"instantiate", "Scenery"}, {"prefix", "animations/scenery/birds/"}, {"zLayer", "front2"}, {"slowdown", 2}, {"dice", arr({3, 1, 1, 1})}});
  k.kind("custom", nullptr, {{"instantiate", "Custom"}, {"prefix", "animations/custom/"}});
  k.kind("beacon", nullptr, {{"instantiate", "Beacon"}});
  k.kind("hint", nullptr, {{"instantiate", "Hint"}});
  k.kind("alphaLayer", nullptr, {{"instantiate", "Scenery"}, {"prefix", "animations/scenery/"}});

  // Jobs, at the top level of each record.
  k.item("goldenSheep", {{"duration", 0.1}, {"workerMode", "stay"}, {"availableTo", two}});
  k.item("beacon", {{"workerMode", "stay"}});
}

// ---- Resolution: the one-level merge of a kind over its base

const Sym kInherits("inherits");

/// Calls f(key, value) for every entry of a holder: a map's or a record's entries, an integer-keyed
/// map's with the key as text, a class instance's members; nothing for anything else.
template <class F>
void forEachEntry(const Value& holder, F&& f) {
  if (const Dict* d = holder.dict()) {
    // Copy first: f may not change the holder, but a caller's holder must not change under us either.
    const auto entries = d->entries();
    for (const auto& e : entries) f(e.key, e.value);
  } else if (const rt::IntHash* h = holder.intHash()) {
    // Key 7 becomes the symbol "7", so integer-keyed and text-keyed tables give f the same kind of
    // key.
    const auto entries = h->entries();
    for (const auto& e : entries) f(Sym(std::to_string(e.key)), e.value);
  } else if (holder.isInstance()) {
    for (Sym name : rt::fieldNames(holder)) f(name, rt::getField(holder, name));
  }
}

/// Whether a holder has the key: a map or record by its key test, a class instance by its members.
bool hasKey(const Value& holder, Sym key) {
  // An integer-keyed map falls through to false, so a kind row of that form counts as having no
  // base.
  if (const Dict* d = holder.dict()) return d->exists(key);
  if (holder.isInstance()) return rt::hasField(holder, key);
  return false;
}

/// A holder's value for the key; null when it has none.
Value valueAt(const Value& holder, Sym key) {
  // Null stands for both a missing key and a stored null; hasKey is what tells them apart.
  if (const Dict* d = holder.dict()) return d->get(key);
  if (holder.isInstance()) return rt::getField(holder, key);
  return {};
}

bool isHolder(const Value& v) { return v.isTree() || v.isInstance(); }

std::string quoted(const Value& v) { return "\"" + rt::toString(v) + "\""; }

}  // namespace

Value GRules::workerListOne() { return arr({"Dirivo", "Deradi", "Vadez"}); }

Value GRules::workerListTwo() { return arr({"Zevuz"}); }

Value GRules::kindTable() {
  // Each list is made once and the same object goes into many rows. Writing into one row's
  // `availableTo` would therefore change the others, and kinds that stand alone keep that very
  // list even after resolving, since they are passed through unmerged.
  const Value one = workerListOne();
  const Value two = workerListTwo();
  Kinds k;
  // The five calls may come in any order: each family defines the bases it uses, and bases are
  // looked up by name only when the table is complete. Within a family, placement rows must stay
  // ahead of job rows.
  campAltarsBuildingsBridges(k, one, two);
  pickupsObstaclesMinesMerchants(k, one, two);
  guardsAndCreatures(k, one, two);
  bigItems(k, one, two);
  sceneryCollectiblesSpecial(k, one, two);
  return k.table();
}

// Works from scratch on each call, so no caller sees another's changes, at the cost of building
// and merging the whole table again. Callers that read it often should keep the result.
Value GRules::get() { return resolveInheritance(kindTable()); }

// The names must cover every `instantiate` value in the kind rows: a new class in a row needs its
// name here, or the map has no entry for it.
Value GRules::classMap() {
  // Each name is also the name of its class in the item package.
  static const char* const kNames[] = {"Camp",    "Altar",  "Blockage",    "Bonfire", "Bridge",
                                       "Building", "Guard", "Merchant",    "BigItem", "GoldenSheep",
                                       "Scenery", "Custom", "RCBlockage", "Beacon",  "Hint"};
  auto map = Dict::makeRecord();
  for (const char* name : kNames) {
    const std::string path = std::string(kItemPackage) + "." + name;
    const rt::ClassInfo* info = rt::Registry::instance().findClass(path);
    // A name with a registered class maps to the class itself, any other to its full path as text,
    // so a reader must expect either. The outcome depends on which classes are registered when
    // this is called.
    map->set(name, info ? info->value() : Value(path));
  }
  return Value(map);
}

// Holds each name used as a key in `demands`, `emits` and `production` above, so a row with a new
// resource needs its name added here too.
Value GRules::resources() {
  return arr({"materials", "gold", "food", "fish", "dates", "oil", "meat", "marble", "mana", "orichalcum",
              "magicCrystal", "herbs"});
}

// Reads the table without changing it and returns a new map with the same kinds. A worked case:
// `sheepFarm` starts from `building`, replaces `access` 70 with 80, adds `production`, and its
// `repair` record is merged key by key, keeping the base's 4 seconds and gaining demands of 4
// materials and 4 mana.
Value GRules::resolveInheritance(const Value& table) {
  auto result = Dict::makeHash();
  forEachEntry(table, [&](Sym kind, const Value& value) {
    // A kind without a base goes in as it is, not as a copy, so the result shares that record with
    // the input table.
    if (!hasKey(value, kInherits)) {
      result->set(kind, value);
      return;
    }
    const Value baseName = valueAt(value, kInherits);
    // A base name that is not a text gives null here and so ends in the same error as a name the
    // table lacks.
    const Value base = baseName.isString() ? valueAt(table, baseName.sym()) : Value();
    if (base.isNull())
      throw rt::Error("Kind \"" + kind.str() + "\" inherits from unknown kind " + quoted(baseName));
    if (!isHolder(base))
      throw rt::Error("Kind \"" + kind.str() + "\" inherits from " + quoted(baseName) + ", which is not a record");
    // Bases are read unresolved, so a base with a base of its own would hand its `inherits` on.
    if (hasKey(base, kInherits))
      throw rt::Error("Kind \"" + kind.str() + "\" inherits from " + quoted(baseName) + ", which inherits from " +
                      quoted(valueAt(base, kInherits)) + " in turn; a base kind must stand alone");
    // The constructor idiom's merge: records merge key by key into new maps, lists join without
    // repeats, anything else is replaced whole.
    Value merged;
    try {
      // `inherits` is left out of the overlay, and the base has been shown to have none, so no
      // resolved kind carries the key. The second argument wins where single values clash, hence
      // the order.
      merged = Dynamo::m(base, Dynamo::exclude(value, rt::array({Value(kInherits)})));
    } catch (const rt::Error& e) {
      // Adds the kind's name to whatever the merge reports; the error still ends the whole
      // resolution, so no partial table is returned.
      throw rt::Error("Kind \"" + kind.str() + "\": " + e.text());
    }
    result->set(kind, merged);
  });
  return Value(result);
}

// resolveInheritance is callable by name like the rest, with tables given as records,
// integer-keyed maps or class instances; the helpers above handle each of these forms.
ORV_DEFINE_CLASS(GRules, "tests.orvathil.mapItems.GRules") {
  c.staticMethod("get", &GRules::get)
      .staticMethod("classMap", &GRules::classMap)
      .staticMethod("resources", &GRules::resources)
      .staticMethod("resolveInheritance", &GRules::resolveInheritance);
}

}  // namespace orv::game::mapItems
