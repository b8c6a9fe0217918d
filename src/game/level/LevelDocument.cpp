/*
 * Loads a level's JSON text and turns it into a checked document, stopping with an error at the
 * first fault. Control goes from read to parse to check, and check runs one Checker over the four
 * sections, whose values the returned document keeps. The graph has to be checked before the
 * items, because it fills the node count and the topology that bindings and path counting rely on.
 * The items check also finds the camp and writes its node into the document. Wirings found in
 * items and in properties add up in one shared total, so a Checker serves a single document.
 */
#include "game/level/LevelDocument.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "framework/Dynamo.h"
#include "framework/graphs/PathIndex.h"
#include "game/mapItems/GRules.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Error.h"

namespace orv::game {

namespace {

using rt::Sym;

/// The heroes a level may name in "workers".
constexpr std::array<std::string_view, 4> kHeroes = {"Vadez", "Zevuz", "Deradi", "Dirivo"};
/// The map layers a worker walking an edge can be drawn in.
constexpr std::array<std::string_view, 12> kWalkLayers = {"underground4", "floor4", "underground3", "floor3",
                                                          "underground2", "floor2", "underground",  "floor",
                                                          "ground",       "items",  "front",        "front2"};
/// The walk that counts a pair's paths stops after looking at this many edges: a graph whose walk
/// is this long is too meshed for a level whatever its count.
constexpr size_t kStepBudget = 2'000'000;

// A check that returns has passed, since every refusal leaves by an exception from fail. State
// gathered by one section stays here for the sections after it.
class Checker {
 public:
  Checker(std::string name, const Value& kinds, const Value& classMap)
      : name_(std::move(name)), kinds_(kinds), classMap_(classMap) {}

  // An empty key leaves out the quoted part, for faults that concern a whole entry or section. As
  // this never returns, callers may use a value right after its check without an else branch.
  [[noreturn]] void fail(const std::string& where, const std::string& key, const std::string& what) const {
    throw rt::Error(name_ + ": " + where + (key.empty() ? "" : " \"" + key + "\"") + ": " + what);
  }

  static std::string at(const char* list, size_t i) { return std::string(list) + "[" + std::to_string(i) + "]"; }

  /// An integral number, or nothing.
  static bool integral(const Value& v, int64_t& out) {
    // Takes 3.0 but refuses 3.5, NaN and infinities, and leaves out untouched when it refuses. The
    // limit of 1e9 keeps the number inside int32_t, so the later casts of node numbers cannot
    // overflow.
    if (!v.isNumber()) return false;
    const double d = v.floatValue();
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 1e9) return false;
    out = static_cast<int64_t>(d);
    return true;
  }

  // The record flag picks the shape asked for: an object when true, an array when false. A null
  // value is reported as missing, before its shape is looked at.
  Value section(const Value& doc, const char* key, bool record) const {
    Value v = Dynamo::get(doc, Sym(key));
    if (v.isNull()) fail("document", key, "missing");
    if (record ? !v.isTree() : !v.isArray()) fail("document", key, record ? "not an object" : "not an array");
    return v;
  }

  // Passes arrays of up to two finite numbers; a third entry or a non-number is refused.
  void position(const Value& pos, const std::string& where, const char* key) const {
    auto* xy = pos.array();
    if (!xy || xy->size() > 2) fail(where, key, "not an array [x, y]");
    for (const Value& c : xy->items()) {
      if (!c.isNumber() || !std::isfinite(c.floatValue())) fail(where, key, "a coordinate is not a number");
    }
  }

  void graph(const Value& g) {
    Value nodes = Dynamo::get(g, ORV_SYM("nodes"));
    Value edges = Dynamo::get(g, ORV_SYM("edges"));
    if (!nodes.isArray()) fail("graph", "nodes", "not an array");
    if (!edges.isArray()) fail("graph", "edges", "not an array");
    // Both references point into arrays that the locals nodes and edges hold, so those locals must
    // live as long as the loops below.
    const auto& records = nodes.array()->items();
    const auto& entries = edges.array()->items();
    // Counted before any is read: the load's cost grows with both.
    if (records.size() > LevelDocument::kMaxNodes) {
      fail("graph", "nodes", std::to_string(records.size()) + " nodes; at most " +
                                 std::to_string(LevelDocument::kMaxNodes) + " are allowed");
    }
    if (entries.size() > LevelDocument::kMaxEdges) {
      fail("graph", "edges", std::to_string(entries.size()) + " edges; at most " +
                                 std::to_string(LevelDocument::kMaxEdges) + " are allowed");
    }
    // Maps each node's index to its place in the list. Records may come in any order, and the
    // sorted keys let the gap check below run in one pass, while the place lets an error name the
    // right record.
    std::map<int64_t, size_t> byIndex;
    for (size_t i = 0; i < records.size(); ++i) {
      const std::string where = at("graph.nodes", i);
      if (!records[i].isTree()) fail(where, "", "not an object");
      int64_t index = 0;
      if (!integral(Dynamo::get(records[i], ORV_SYM("index")), index) || index < 0) {
        fail(where, "index", "not a whole number from 0");
      }
      // emplace refuses a key that is already there, which is how a repeated index shows up.
      if (!byIndex.emplace(index, i).second) fail(where, "index", "index " + std::to_string(index) + " is used twice");
      Value pos = Dynamo::get(records[i], ORV_SYM("pos"));
      if (!pos.isNull()) position(pos, where, "pos");
    }
    // Keys come out in rising order, so each must equal the running count. Indexes 2, 0, 1 pass;
    // with 0, 1, 3 the third key is 3 where 2 is expected, and the record holding 3 is named.
    int64_t expected = 0;
    for (const auto& [index, entry] : byIndex) {
      if (index != expected) {
        fail(at("graph.nodes", entry), "index",
             "index " + std::to_string(index) + " leaves a gap: no node has index " + std::to_string(expected));
      }
      ++expected;
    }
    // The indexes are now known to be exactly 0 to size - 1, so this count is the upper bound for
    // every node number and the size of every per-node table.
    nodeCount_ = records.size();

    // One edge list for each node, made before the edges are read so that they can be added by
    // node number.
    topology_.incident.assign(nodeCount_, {});
    for (size_t i = 0; i < entries.size(); ++i) {
      const std::string where = at("graph.edges", i);
      auto* e = entries[i].array();
      if (!e || e->size() < 2 || e->size() > 3) fail(where, "", "not an array [a, b] or [a, b, extra]");
      std::array<int32_t, 2> ends{};
      for (size_t k = 0; k < 2; ++k) {
        int64_t n = 0;
        const char* key = k == 0 ? "a" : "b";
        if (!integral(e->get(k), n)) fail(where, key, "not a node index");
        if (n < 0 || static_cast<size_t>(n) >= nodeCount_) fail(where, key, "node " + std::to_string(n) + " does not exist");
        ends[k] = static_cast<int32_t>(n);
      }
      // A loop would enter its id twice in the same node's incident list below.
      if (ends[0] == ends[1]) fail(where, "b", "an edge from node " + std::to_string(ends[0]) + " to itself");
      if (e->size() == 3) {
        Value extra = e->get(2);
        if (!extra.isTree()) fail(where, "extra", "not an object");
        Value visible = Dynamo::get(extra, ORV_SYM("visible"));
        // Both extras are optional: null passes, and only a value of the wrong type or an unlisted
        // layer is refused.
        if (!visible.isNull() && !visible.isBool()) fail(where, "visible", "not true or false");
        Value layer = Dynamo::get(extra, ORV_SYM("layer"));
        if (!layer.isNull() &&
            (!layer.isString() || std::find(kWalkLayers.begin(), kWalkLayers.end(), layer.str()) == kWalkLayers.end())) {
          fail(where, "layer", "names no layer: " + rt::toString(layer));
        }
      }
      // The id is the place the edge is about to take in ends, so it is read before the push. ends
      // and costs grow together and share that id. Both end nodes list the edge, which lets it be
      // walked either way, and each edge costs 1. Two entries joining the same nodes are both kept
      // under their own ids.
      const auto id = static_cast<uint32_t>(topology_.ends.size());
      topology_.ends.push_back(ends);
      topology_.costs.push_back(1);
      topology_.incident[static_cast<size_t>(ends[0])].push_back(id);
      topology_.incident[static_cast<size_t>(ends[1])].push_back(id);
    }
  }

  /// The nodes an entry's "binding" names, in order. `before`: the bindings of the entries before
  /// it, which count towards the level's bound.
  std::vector<int32_t> binding(const Value& entry, const std::string& where, size_t before) const {
    Value b = Dynamo::get(entry, ORV_SYM("binding"));
    std::vector<int32_t> out;
    if (b.isNull()) return out;
    // A lone number is treated as a list of one by pointing at b itself, so a single loop serves
    // both forms. The pointer is good only while b lives.
    const Value* list = b.isArray() ? b.array()->items().data() : &b;
    const size_t count = b.isArray() ? b.array()->size() : 1;
    // Tested before the entries are read, so an overlong list costs nothing. With a limit of 2000
    // and 1990 bindings before, a list of 10 passes and one of 11 is refused.
    if (before + count > LevelDocument::kMaxBindings) {
      fail(where, "binding", "the items up to this one name " + std::to_string(before + count) + " nodes; at most " +
                                 std::to_string(LevelDocument::kMaxBindings) + " bindings are allowed");
    }
    for (size_t k = 0; k < count; ++k) {
      int64_t n = 0;
      if (!integral(list[k], n)) fail(where, "binding", "not a node index or a list of them");
      if (n < 0 || static_cast<size_t>(n) >= nodeCount_) fail(where, "binding", "node " + std::to_string(n) + " does not exist");
      out.push_back(static_cast<int32_t>(n));
    }
    return out;
  }

  // Works in two passes: first each entry on its own, then the paths to all bound nodes. The
  // second has to wait because the camp may stand anywhere in the list.
  void items(const Value& list, LevelDocument& doc) {
    const auto& entries = list.array()->items();
    if (entries.size() > LevelDocument::kMaxItems) {
      fail("items", "", std::to_string(entries.size()) + " entries; at most " +
                            std::to_string(LevelDocument::kMaxItems) + " are allowed");
    }
    // Pairs an entry's place in "items" with its nodes, so that the second pass can still name the
    // entry at fault. Entries without a binding are left out.
    std::vector<std::pair<size_t, std::vector<int32_t>>> bound;
    size_t bindings = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      const std::string where = at("items", i);
      const Value& entry = entries[i];
      if (!entry.isTree()) fail(where, "", "not an object");
      Value kindName = Dynamo::get(entry, ORV_SYM("item"));
      if (!kindName.isString()) fail(where, "item", "missing or not a kind name");
      // Two lookups must succeed: the kind name in the rules table, then that kind's "instantiate"
      // name in the class map.
      Value kind = Dynamo::get(kinds_, kindName.sym());
      if (!kind.isTree()) fail(where, "item", "unknown kind \"" + kindName.str() + "\"");
      Value instantiate = Dynamo::get(kind, ORV_SYM("instantiate"));
      if (!instantiate.isString() || !Dynamo::hasField(classMap_, instantiate.sym())) {
        fail(where, "item", "kind \"" + kindName.str() + "\" makes no known class (" + rt::toString(instantiate) + ")");
      }
      Value fPos = Dynamo::get(entry, ORV_SYM("fPos"));
      Value pos = Dynamo::get(entry, ORV_SYM("pos"));
      if (fPos.isNull() && pos.isNull()) fail(where, "fPos", "the entry has neither \"fPos\" nor \"pos\"");
      // "fPos" wins when both are given, and "pos" is then not looked at.
      if (!fPos.isNull()) {
        position(fPos, where, "fPos");
      } else {
        position(pos, where, "pos");
      }
      Value owned = Dynamo::get(entry, ORV_SYM("owned"));
      int64_t ownedNode = 0;
      if (!owned.isNull() && !integral(owned, ownedNode)) fail(where, "owned", "not a node index");
      std::vector<int32_t> nodes = binding(entry, where, bindings);
      bindings += nodes.size();
      wirings(Dynamo::get(entry, ORV_SYM("wiring")), where, "wiring");
      // The camp is recognised by the class its kind makes, not by the kind's name. A campNode of
      // 0 or more doubles as the mark that a camp was already seen, which works because binding
      // returns no negative node.
      if (instantiate.str() == "Camp") {
        if (doc.campNode >= 0) fail(where, "item", "Yet another camp!");
        if (nodes.empty()) fail(where, "binding", "the camp is bound to no node");
        doc.campNode = nodes.front();
      }
      if (!nodes.empty()) bound.emplace_back(i, std::move(nodes));
    }
    if (doc.campNode < 0) fail("items", "item", "no entry is a camp");

    // Every bound node must be reachable from the camp, by few enough paths.
    std::vector<uint8_t> reached(nodeCount_, 0);
    // Breadth-first walk from the camp. The queue is read by index because push_back may move its
    // storage, and nodes are marked when queued so that none enters twice.
    std::vector<int32_t> queue{doc.campNode};
    reached[static_cast<size_t>(doc.campNode)] = 1;
    for (size_t q = 0; q < queue.size(); ++q) {
      for (uint32_t e : topology_.incident[static_cast<size_t>(queue[q])]) {
        const int32_t next = topology_.otherEnd(e, queue[q]);
        if (!reached[static_cast<size_t>(next)]) {
          reached[static_cast<size_t>(next)] = 1;
          queue.push_back(next);
        }
      }
    }
    // Keeps each node's path count, so a node bound by several items is walked once. Its paths
    // still count again for every binding: 3000 paths bound by 4 items add 12000 to listed.
    std::map<int32_t, size_t> counted;
    size_t work = 0;
    // The load lists the paths of each binding for its item anew.
    size_t listed = 0;
    for (const auto& [i, nodes] : bound) {
      for (int32_t n : nodes) {
        // The camp's own node needs no path, so it costs neither work nor listed paths.
        if (n == doc.campNode) continue;
        if (!reached[static_cast<size_t>(n)]) {
          fail(at("items", i), "binding",
               "node " + std::to_string(n) + " is not connected to the camp's node " + std::to_string(doc.campNode));
        }
        auto [it, added] = counted.try_emplace(n, 0);
        if (added) {
          // The walk may take no more than what is left of the level's budget either.
          const size_t room = std::min(kStepBudget, LevelDocument::kPathWorkBudget - work);
          graphs::PathWork done;
          it->second = graphs::countPaths(topology_, static_cast<uint32_t>(doc.campNode), static_cast<uint32_t>(n),
                                          LevelDocument::kPathBudget, room, &done);
          // A walk count above room means the walk was cut short and the path count is not
          // complete. Both branches that follow throw in that case, so such a count is never used.
          // If room was the full step budget, this pair alone is to blame; otherwise the level's
          // total ran out.
          const bool walkCut = done.walked > room;
          if (walkCut && room == kStepBudget) {
            fail(at("items", i), "binding",
                 "counting the paths from the camp's node " + std::to_string(doc.campNode) + " to node " +
                     std::to_string(n) + " takes more than " + std::to_string(kStepBudget) + " steps");
          }
          // The walk's share is capped at room, as walked can go past it. Any total above the
          // budget throws just below, so work never exceeds it at the next node and the
          // subtraction for room cannot wrap. With 7,000,000 used, room is 1,000,000.
          work += std::min(done.walked, room) + done.listed;
          if (walkCut || work > LevelDocument::kPathWorkBudget) {
            fail(at("items", i), "binding",
                 "the paths from the camp's node " + std::to_string(doc.campNode) + " to node " + std::to_string(n) +
                     " and the nodes bound before it take more than " +
                     std::to_string(LevelDocument::kPathWorkBudget) + " steps");
          }
        }
        // Exactly kPathBudget paths still pass.
        if (it->second > LevelDocument::kPathBudget) {
          fail(at("items", i), "binding",
               "more than " + std::to_string(LevelDocument::kPathBudget) + " paths lead from the camp's node " +
                   std::to_string(doc.campNode) + " to node " + std::to_string(n));
        }
        listed += it->second;
        if (listed > LevelDocument::kMaxListedPaths) {
          fail(at("items", i), "binding",
               "more than " + std::to_string(LevelDocument::kMaxListedPaths) + " paths lead from the camp's node " +
                   std::to_string(doc.campNode) + " to the nodes of the items up to this one");
        }
      }
    }
  }

  /// Counts the members of a wiring record towards the level's bound.
  void wirings(const Value& record, const std::string& where, const char* key) {
    // An absent or non-object record counts as no wirings and is not refused here.
    if (!record.isTree()) return;
    wirings_ += record.dict()->size();
    if (wirings_ > LevelDocument::kMaxWirings) {
      fail(where, key, "the wirings up to this one number " + std::to_string(wirings_) + "; at most " +
                           std::to_string(LevelDocument::kMaxWirings) + " are allowed");
    }
  }

  void tasks(const Value& list) const {
    const auto& entries = list.array()->items();
    if (entries.size() > LevelDocument::kMaxTasks) {
      fail("tasks", "", std::to_string(entries.size()) + " entries; at most " +
                            std::to_string(LevelDocument::kMaxTasks) + " are allowed");
    }
    for (size_t i = 0; i < entries.size(); ++i) {
      const std::string where = at("tasks", i);
      if (!entries[i].isTree()) fail(where, "", "not an object");
      if (!Dynamo::get(entries[i], ORV_SYM("task")).isString()) fail(where, "task", "missing or not a name");
      Value count = Dynamo::get(entries[i], ORV_SYM("count"));
      // A missing count stands for 1, so it passes the test below.
      int64_t n = 1;
      if (!count.isNull() && !integral(count, n)) fail(where, "count", "not a whole number");
      if (n < 1) fail(where, "count", "below 1: the task could never be complete");
    }
  }

  /// A property holding the inside of a JSON array or object, parsed as the level does.
  Value fragment(const Value& properties, const char* key, const char* open, const char* close) const {
    // The property holds text without its outer brackets, so they are put back before parsing:
    // "Vadez", "Zevuz" in quotes becomes a list of two names. An absent property gives null, which
    // callers take as nothing to check.
    Value text = Dynamo::get(properties, Sym(key));
    if (text.isNull()) return Value();
    if (!text.isString()) fail("properties", key, "not a string");
    try {
      return platform::Json::parse(std::string(open) + text.str() + close);
    } catch (const rt::Error& e) {
      // The parser's error is thrown anew so that it names the level and the property.
      fail("properties", key, "not valid inside " + std::string(open) + close + ": " + e.text());
    }
  }

  void properties(const Value& p) {
    Value workers = fragment(p, "workers", "[", "]");
    if (!workers.isNull()) {
      if (!workers.isArray()) fail("properties", "workers", "not a list of hero names");
      std::vector<std::string_view> named;
      for (const Value& w : workers.array()->items()) {
        if (!w.isString() || std::find(kHeroes.begin(), kHeroes.end(), w.str()) == kHeroes.end()) {
          fail("properties", "workers", "unknown hero \"" + rt::toString(w) + "\"");
        }
        // Each name makes a hero of its own, and a level has one of each.
        if (std::find(named.begin(), named.end(), w.str()) != named.end()) {
          fail("properties", "workers", "hero \"" + w.str() + "\" is named twice");
        }
        named.push_back(w.str());
      }
    }
    wirings(fragment(p, "wirings", "{", "}"), "properties", "wirings");
    for (const char* key : {"basicTime", "bonusTime", "completionDelay"}) {
      Value v = Dynamo::get(p, Sym(key));
      // Zero passes and so does a missing value; negative and infinite numbers are refused.
      if (!v.isNull() && (!v.isNumber() || !std::isfinite(v.floatValue()) || v.floatValue() < 0)) {
        fail("properties", key, "not a number of seconds");
      }
    }
    Value loadBack = Dynamo::get(p, ORV_SYM("loadBack"));
    if (!loadBack.isNull() && !loadBack.isBool()) fail("properties", "loadBack", "not true or false");
  }

 private:
  std::string name_;
  Value kinds_;
  Value classMap_;
  // Zero until graph has run, so binding would refuse every node number before that.
  size_t nodeCount_ = 0;
  graphs::Topology topology_;
  // Runs on across all items and then the properties; it is not reset between them.
  size_t wirings_ = 0;
};

}  // namespace

std::string LevelDocument::fileOf(const std::string& contentRoot, const std::string& name) {
  return contentRoot + "/maps/" + name + ".json";
}

LevelDocument LevelDocument::read(const std::string& contentRoot, const std::string& name) {
  return parse(platform::Files::readText(fileOf(contentRoot, name), kMaxBytes), name);
}

LevelDocument LevelDocument::parse(std::string_view text, const std::string& name) {
  // Both tables are fetched on the first call and shared by every later parse.
  static const Value kinds = mapItems::GRules::get();
  static const Value classMap = mapItems::GRules::classMap();
  Value document;
  try {
    document = platform::Json::parse(text, "maps/" + name + ".json");
  } catch (const rt::Error& e) {
    throw rt::Error(name + ": " + e.text());
  }
  return check(document, name, kinds, classMap);
}

LevelDocument LevelDocument::check(const Value& document, const std::string& name, const Value& kinds,
                                   const Value& classMap) {
  Checker c(name, kinds, classMap);
  if (!document.isTree()) c.fail("document", "", "not an object");
  LevelDocument doc;
  doc.name = name;
  // All four sections are fetched before any is examined, so a missing section is reported ahead
  // of a fault inside another.
  doc.graph = c.section(document, "graph", true);
  doc.items = c.section(document, "items", false);
  doc.tasks = c.section(document, "tasks", false);
  doc.properties = c.section(document, "properties", true);
  c.graph(doc.graph);
  c.items(doc.items, doc);
  c.tasks(doc.tasks);
  c.properties(doc.properties);
  return doc;
}

}  // namespace orv::game
