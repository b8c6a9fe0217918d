/*
 * Turns a level's graph record into nodes and edges and answers which way a worker can walk, or
 * what stands in the way. Construction also makes a numbered copy of the graph, on which path
 * lists are enumerated and cached by node pair. A question picks the lists for its targets, then
 * scans them against the masters' current "blocking" values, so the cache holds nothing that
 * changes in play. Nodes that are not stored in this map, or a map already dropped, are answered
 * by the general graph search instead. Dropping the map clears the cache first, then the edges,
 * then the nodes.
 */
#include "game/map/Map.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/Dynamo.h"
#include "framework/containers/CUpdate.h"
#include "framework/containers/Collection.h"
#include "framework/display/Spatial.h"
#include "framework/graphs/Graph.h"
#include "framework/graphs/PathLink.h"
#include "game/map/MapEdge.h"
#include "game/map/MapNode.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace orv::game {

namespace {

/// A scan never picks a blocker with this many steps or more after it.
constexpr size_t kNoBlocker = 100000;

/// True when `node` stops a walk towards `end`: it has a master whose "blocking" is true, and it
/// is not the end itself.
bool blocks(const Value& node, const Value& end) {
  // The end is exempt, so a blocking item can itself be walked to; a node without a master lets
  // everything through.
  auto* n = node.as<MapNode>();
  if (!n || n->master.isNull() || node.same(end)) return false;
  return rt::toBool(Dynamo::get(n->master, ORV_SYM("blocking")));
}

/// The obstacle scan over `count` paths in order: the index of the first free path, or -1 with
/// `blocker` set to the first blocking node of the path where it lies nearest the path's end (the
/// earliest path among equals; null when there is none). `nodeAt(p, i)` is node i of path p,
/// `length(p)` its step count, `endOf(p)` the node that never blocks.
template <class Length, class NodeAt, class EndOf>
ptrdiff_t scan(size_t count, Length length, NodeAt nodeAt, EndOf endOf, Value& blocker) {
  size_t best = kNoBlocker;
  blocker = Value();
  for (size_t p = 0; p < count; ++p) {
    const size_t n = length(p);
    const Value& end = endOf(p);
    // `n` stands for "no blocker found", so a path of no steps skips the loop and counts as free.
    size_t first = n;
    for (size_t i = 0; i < n; ++i) {
      if (blocks(nodeAt(p, i), end)) {
        first = i;
        break;
      }
    }
    // The scan stops at the first free path without comparing costs, so the order of the paths
    // decides which one is taken.
    if (first == n) return static_cast<ptrdiff_t>(p);
    // The step onto the blocker counts, and so does every step after it.
    const size_t steps = n - first;
    // A path of 5 steps blocked at index 3 gives 5 - 3 = 2, and beats one of 4 steps blocked at
    // index 0, which gives 4. The strict comparison keeps the earlier path on a tie.
    if (steps < best) {
      best = steps;
      blocker = nodeAt(p, first);
    }
  }
  return -1;
}

/// Node indices stop below this.
constexpr double kMaxIndex = 1 << 20;

// Start in the high half, destination in the low: (1, 2) gives 0x100000002 and (2, 1) gives
// 0x200000001, so the two directions have separate entries.
uint64_t pairKey(uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }

/// Calls `f` with each target; a node collection (an item's binding) is walked in place, without
/// the iterator a generic walk would make.
template <class F>
void forEachTarget(const Value& targets, F&& f) {
  if (auto* nodes = targets.as<containers::Collection>()) {
    nodes->forEachItem(f);
    return;
  }
  rt::forEachItem(targets, f);
}

}  // namespace

ORV_DEFINE_CLASS(Map, "tests.orvathil.Map") {
  c.field("edges", &Map::edges)
      .field("nodes", &Map::nodes)
      .method("drop", [](Map& m) { m.drop(); })
      .method("shortestPathOrObstacle",
              [](Map& m, const Value& s, const Value& t) { return m.shortestPathOrObstacle(s, t); })
      .method("drawGraph", [](Map& m, const Value& target) { m.drawGraph(target); })
      .staticMethod("everyPath", [](const Value& s, const Value& b) { return Map::everyPath(s, b); })
      .staticMethod("lookForPathOrObstacle", [](const Value& p) { return Map::lookForPathOrObstacle(p); });
  c.constructor([](rt::Args a) { return Ref<Object>(Map::make(rt::arg(a, 0))); });
}

// A map released without an explicit drop still drops its edges and nodes; after an explicit one
// this does nothing.
Map::~Map() { drop(); }

Ref<Map> Map::make(const Value& graph) {
  auto map = rt::make<Map>();
  auto nodes = rt::Array::make();
  auto edges = rt::Array::make();
  map->nodes = Value(nodes);
  map->edges = Value(edges);

  Value nodeRecords = Dynamo::get(graph, ORV_SYM("nodes"));
  std::vector<Value> records = rt::isIterable(nodeRecords) ? rt::itemsOf(nodeRecords) : std::vector<Value>{};
  // One cell per record to begin with; a cell that no record names stays null, and the loops below
  // have to skip it.
  nodes->items().resize(records.size());
  for (const Value& r : records) {
    // An index no level could use is treated like a negative one (built, not stored) rather than
    // growing the node table past the memory.
    const double given = Dynamo::get(r, ORV_SYM("index")).floatValue();
    // A fraction is cut off, so 2.7 becomes 2, while NaN and infinity become -1.
    const int64_t index = std::isfinite(given) && given < kMaxIndex ? static_cast<int64_t>(given) : -1;
    Value pos = Dynamo::get(r, ORV_SYM("pos"));
    auto* xy = pos.array();
    const rt::Point at{xy ? xy->get(0).floatValue() : 0.0, xy ? xy->get(1).floatValue() : 0.0};
    Ref<MapNode> node = Entity::create<MapNode>(rt::record({{"index", static_cast<int>(index)}, {"pos", Value(at)}}));
    if (index >= 0) nodes->set(static_cast<size_t>(index), Value(node));
  }

  // Gives the node in a cell, or null for an index that is no number, is negative or NaN, or lies
  // past the table. It needs all nodes stored first, so that an edge meets the last node given for
  // a repeated index.
  auto cell = [&](const Value& i) -> Value {
    if (!i.isNumber()) return Value();
    const double d = i.floatValue();
    return d >= 0 && d < static_cast<double>(nodes->size()) ? nodes->get(static_cast<size_t>(d)) : Value();
  };
  Value edgeEntries = Dynamo::get(graph, ORV_SYM("edges"));
  if (rt::isIterable(edgeEntries)) {
    for (const Value& entry : rt::itemsOf(edgeEntries)) {
      auto* ab = entry.array();
      Value a = ab ? cell(ab->get(0)) : Value();
      Value b = ab ? cell(ab->get(1)) : Value();
      Value extra = ab && ab->size() > 2 ? ab->get(2) : Value();
      Ref<MapEdge> edge = Entity::create<MapEdge>(rt::record({{"mapNodeA", a}, {"mapNodeB", b}, {"extra", extra}}));
      edges->push(Value(edge));
      const Value append = containers::CUpdate::Append(rt::array({Value(edge)}));
      for (const Value& end : {a, b}) {
        // Each end that exists lists the edge in its own `mapEdges`, from which the incidence
        // lists are read further down.
        if (auto* n = end.as<MapNode>()) n->call(ORV_SYM("mapEdges"), append);
      }
    }
  }

  // The numbered copy the search walks: node i is cell i, edge i is `edges`[i], and each node's
  // edges are its `edges()` in their order.
  map->vocabulary_ = std::make_shared<graphs::Vocabulary>();
  // From here the cells and edge positions serve as ids, so neither array may be reordered while
  // the numbered copy is in use.
  map->vocabulary_->nodes = nodes->items();
  map->vocabulary_->edges = edges->items();
  std::unordered_map<const rt::Object*, uint32_t> edgeIds;
  graphs::Topology& t = map->topology_;
  t.incident.resize(nodes->size());
  for (uint32_t i = 0; i < edges->size(); ++i) {
    auto* e = edges->get(i).as<MapEdge>();
    edgeIds.emplace(e, i);
    // A placeholder: the ends are known only once the nodes have their slots, so a later loop
    // fills them in. The cost is fixed here and not measured again.
    t.ends.push_back({-1, -1});
    t.costs.push_back(e->cost());
  }
  for (uint32_t i = 0; i < nodes->size(); ++i) {
    auto* n = nodes->get(i).as<MapNode>();
    if (!n) continue;
    // The slot and the map together mark a node as stored here; the path questions check both
    // before they use the numbered copy. The link back is weak, since the map already holds its
    // nodes.
    n->slot_ = static_cast<int32_t>(i);
    n->map_ = rt::Weak<Map>(map.get());
    Value own = n->edges();
    for (const Value& e : own.array()->items()) t.incident[i].push_back(edgeIds.at(e.object()));
  }
  for (uint32_t i = 0; i < edges->size(); ++i) {
    auto* e = edges->get(i).as<MapEdge>();
    // A missing end becomes -1, which the walk over neighbours skips.
    auto slot = [](const Ref<MapNode>& n) { return n ? n->slot_ : -1; };
    t.ends[i] = {slot(e->mapNodeA), slot(e->mapNodeB)};
  }
  map->listEveryPair();
  return map;
}

// Fills the cache ahead of play. Nodes are first grouped into connected parts, then each ordered
// pair within a part is listed until the budget runs out; pairs left over are listed by `pathList`
// when asked for.
void Map::listEveryPair() {
  const auto n = static_cast<uint32_t>(topology_.nodeCount());
  // Nodes of different parts of the graph have no path between them, so only the nodes of one part
  // are paired: many lone nodes cost their number, not its square.
  constexpr uint32_t kNone = UINT32_MAX;
  std::vector<uint32_t> partOf(n, kNone);
  std::vector<std::vector<uint32_t>> parts;
  for (uint32_t root = 0; root < n; ++root) {
    if (partOf[root] != kNone || vocabulary_->nodes[root].isNull()) continue;
    const auto id = static_cast<uint32_t>(parts.size());
    std::vector<uint32_t>& part = parts.emplace_back(1, root);
    partOf[root] = id;
    // `part` serves as both queue and result: it grows while it is walked, so the loop goes by
    // index, because an append may move its elements. `parts` itself does not grow in here, which
    // keeps the reference valid.
    for (size_t q = 0; q < part.size(); ++q) {
      for (uint32_t e : topology_.incident[part[q]]) {
        const int32_t next = topology_.otherEnd(e, static_cast<int32_t>(part[q]));
        if (next < 0 || partOf[static_cast<uint32_t>(next)] != kNone) continue;
        partOf[static_cast<uint32_t>(next)] = id;
        part.push_back(static_cast<uint32_t>(next));
      }
    }
    // Puts destinations in slot order, so the pairs listed before the budget ends do not depend on
    // the order of discovery.
    std::sort(part.begin(), part.end());
  }
  size_t pairs = 0;
  // Parts of 3 and 2 nodes have 3 * 2 + 2 * 1 = 8 ordered pairs; a lone node adds 0.
  for (const auto& part : parts) pairs += part.size() * (part.size() - 1);
  // Each listed pair costs at least 32 of the 1,000,000, so room for 31,250 entries is enough
  // however many pairs there are.
  cache_.reserve(std::min(pairs, kListBudget / kPairWork));
  size_t work = 0;
  for (uint32_t s = 0; s < n; ++s) {
    if (partOf[s] == kNone) continue;
    for (uint32_t d : parts[partOf[s]]) {
      if (d == s) continue;
      // Counted first: a graph of many loops must not list for minutes before its budget stops it.
      const size_t room = kListBudget - work;
      graphs::PathWork done;
      (void)graphs::countPaths(topology_, s, d, room, room, &done);
      work += kPairWork + done.walked + done.listed;
      // Returning before the enumeration leaves the pair out of the cache altogether, so no
      // partial list can be taken for a full one.
      if (done.walked > room || work > kListBudget) return;
      cache_.emplace(pairKey(s, d), graphs::enumeratePaths(topology_, s, d));
    }
  }
}

void Map::drop() {
  if (dropped_) return;
  // Set before anything is dropped, so a call that comes back here while edges and nodes are
  // dropping returns at once.
  dropped_ = true;
  cache_.clear();
  vocabulary_.reset();
  if (auto* e = edges.array()) {
    // Walks a copy, since listeners run by a drop could change the array.
    for (const Value& v : std::vector<Value>(e->items())) {
      if (auto* edge = v.as<MapEdge>()) edge->drop();
    }
  }
  if (auto* n = nodes.array()) {
    for (const Value& v : std::vector<Value>(n->items())) {
      if (auto* node = v.as<MapNode>()) {
        // Cleared before the node drops, so a listener that asks for a path no longer finds the
        // node stored.
        node->slot_ = -1;
        node->drop();
      }
    }
  }
  edges = Value();
  nodes = Value();
}

std::shared_ptr<const graphs::PathList> Map::pathList(uint32_t start, uint32_t destination) {
  // One lookup both finds and reserves the entry; only a new one is enumerated. An empty list is
  // stored too, so an unconnected pair is not searched again.
  auto [it, added] = cache_.try_emplace(pairKey(start, destination));
  if (added) it->second = graphs::enumeratePaths(topology_, start, destination);
  return it->second;
}

Ref<graphs::Path> Map::pathOf(const std::shared_ptr<const graphs::PathList>& list, uint32_t which) const {
  return graphs::Path::indexed(list, which, vocabulary_);
}

// Answers from the cached list when both nodes are stored in this map, wrapping each entry as a
// path; otherwise the general search over the node objects answers.
Value Map::pathsBetween(MapNode* start, MapNode* target) {
  auto out = rt::Array::make();
  if (!dropped_ && start->slot_ >= 0 && target->slot_ >= 0 && start->map_.get() == this &&
      target->map_.get() == this) {
    auto list = pathList(static_cast<uint32_t>(start->slot_), static_cast<uint32_t>(target->slot_));
    out->items().reserve(list->paths.size());
    for (uint32_t i = 0; i < list->paths.size(); ++i) out->push(Value(pathOf(list, i)));
    return Value(out);
  }
  return graphs::Graph::paths(Value(start), Value(target));
}

Map::Choice Map::choose(const Value& start, const Value& targets) {
  // The cheapest path over all targets (the earlier target on equal costs); without one, the
  // first target's own answer.
  Choice best;
  // Null is a valid answer, so a flag and not the value tells whether the first one is in. It
  // matters only when no target has a free path, and then it is the first target's.
  bool answered = false;
  auto other = [&](const Value& answer) {
    if (!answered) best.other = answer;
    answered = true;
  };
  auto offer = [&](double cost, const std::shared_ptr<const graphs::PathList>& list, uint32_t which, const Value& path) {
    // On equal costs the earlier offer stays.
    if (best.found && !(cost < best.cost)) return;
    best.found = true;
    best.cost = cost;
    best.list = list;
    best.which = which;
    best.path = path;
  };
  auto* s = start.as<MapNode>();
  forEachTarget(targets, [&](const Value& target) {
    auto* t = target.as<MapNode>();
    if (!s || !t || t == s) {
      other(Value());
      return;
    }
    const bool stored = !dropped_ && s->slot_ >= 0 && t->slot_ >= 0 && s->map_.get() == this && t->map_.get() == this;
    if (stored) {
      auto list = pathList(static_cast<uint32_t>(s->slot_), static_cast<uint32_t>(t->slot_));
      if (list->paths.empty()) {
        // A target the graph does not connect gives no answer; the others still count.
        ORV_TRACE("Can't find path at all! (to node " + std::to_string(t->slot_) + ")");
        other(Value());
        return;
      }
      const auto& vocabulary = vocabulary_->nodes;
      Value blocker;
      // Paths share one array of steps: a path with `first` 10 and `length` 3 occupies steps 10,
      // 11 and 12.
      const ptrdiff_t free = scan(
          list->paths.size(), [&](size_t p) { return list->paths[p].length; },
          [&](size_t p, size_t i) -> const Value& { return vocabulary[list->steps[list->paths[p].first + i].node]; },
          [&](size_t) -> const Value& { return target; }, blocker);
      if (free >= 0) {
        offer(list->paths[static_cast<size_t>(free)].cost, list, static_cast<uint32_t>(free), Value());
      } else {
        other(blocker);
      }
      return;
    }
    Value paths = graphs::Graph::paths(start, target);
    auto& items = paths.array()->items();
    if (items.empty()) {
      ORV_TRACE("Can't find path at all!");
      other(Value());
      return;
    }
    Value blocker;
    const ptrdiff_t free = scan(
        items.size(), [&](size_t p) { return items[p].as<graphs::Path>()->length(); },
        [&](size_t p, size_t i) { return items[p].as<graphs::Path>()->nodeAt(i); },
        [&](size_t) -> const Value& { return target; }, blocker);
    if (free >= 0) {
      const Value& path = items[static_cast<size_t>(free)];
      // The null list tells the callers that the answer is a finished path object and not an entry
      // of a cached list.
      offer(path.as<graphs::Path>()->cost, nullptr, 0, path);
    } else {
      other(blocker);
    }
  });
  return best;
}

Value Map::shortestPathOrObstacle(const Value& start, const Value& targets) {
  Choice c = choose(start, targets);
  if (!c.found) return c.other;
  return c.list ? Value(pathOf(c.list, c.which)) : c.path;
}

bool Map::route(const Value& start, const Value& targets, std::vector<Step>& steps, Value& other) {
  steps.clear();
  Choice c = choose(start, targets);
  if (!c.found) {
    other = c.other;
    return false;
  }
  // Clears a blocker left in the caller's variable by an earlier question.
  other = Value();
  if (c.list) {
    const graphs::IndexedPath& p = c.list->paths[c.which];
    for (uint32_t i = 0; i < p.length; ++i) {
      const graphs::Step& s = c.list->steps[p.first + i];
      steps.push_back({vocabulary_->nodes[s.node], vocabulary_->edges[s.edge]});
    }
    return true;
  }
  const Value links = c.path.as<graphs::Path>()->links();
  rt::forEachItem(links, [&](const Value& l) {
    if (auto* link = l.as<graphs::PathLink>()) steps.push_back({link->node, link->edge});
  });
  return true;
}

Value Map::everyPath(const Value& start, const Value& bindings) {
  auto out = rt::Array::make();
  auto* s = start.as<MapNode>();
  if (!s || !rt::isIterable(bindings)) return Value(out);
  // Holds the map while its lists are read; it is null when the start belongs to no living map,
  // and the general search then answers.
  Ref<Map> map(s->map_.get());
  rt::forEachItem(bindings, [&](const Value& bound) {
    auto* n = bound.as<MapNode>();
    if (!n || n == s) return;
    Value paths = map ? map->pathsBetween(s, n) : graphs::Graph::paths(start, bound);
    for (const Value& p : paths.array()->items()) out->push(p);
  });
  // The sort is stable, which keeps equal costs in the order of the bindings and, within one
  // binding, of its list.
  std::stable_sort(out->items().begin(), out->items().end(), [](const Value& a, const Value& b) {
    return a.as<graphs::Path>()->cost < b.as<graphs::Path>()->cost;
  });
  return Value(out);
}

Value Map::lookForPathOrObstacle(const Value& paths) {
  std::vector<graphs::Path*> list;
  if (rt::isIterable(paths)) {
    rt::forEachItem(paths, [&](const Value& p) {
      if (auto* path = p.as<graphs::Path>()) list.push_back(path);
    });
  }
  // `scan` takes the end by reference, so the end nodes are kept here for as long as it runs.
  std::vector<Value> ends(list.size());
  for (size_t p = 0; p < list.size(); ++p) ends[p] = list[p]->endNode();
  Value blocker;
  const ptrdiff_t free = scan(
      list.size(), [&](size_t p) { return list[p]->length(); },
      [&](size_t p, size_t i) { return list[p]->nodeAt(i); }, [&](size_t p) -> const Value& { return ends[p]; },
      blocker);
  // An empty list scans to -1 with the blocker still null, so the answer is null.
  return free >= 0 ? Value(list[static_cast<size_t>(free)]) : blocker;
}

void Map::drawGraph(const Value& target) {
  platform::Graphics* g = nullptr;
  auto* d = display::Spatial::displayOf(target);
  if (auto* sprite = dynamic_cast<platform::Sprite*>(d)) g = &sprite->graphics();
  if (auto* shape = dynamic_cast<platform::Shape*>(d)) g = &shape->graphics();
  // A target that shows neither a sprite nor a shape is left untouched.
  if (!g) return;
  g->clear();
  g->lineStyle(28, 0x222222);
  auto* all = edges.array();
  if (!all) return;
  for (const Value& v : all->items()) {
    auto* e = v.as<MapEdge>();
    if (!e) continue;
    const Value visible = Dynamo::get(e->extra, ORV_SYM("visible"));
    // An edge that says nothing about "visible" is drawn; only a value that reads as false hides
    // it.
    if (!visible.isNull() && !rt::toBool(visible)) continue;
    MapNode* a = e->mapNodeA.get();
    MapNode* b = e->mapNodeB.get();
    if (!a || !b) continue;
    g->moveTo(a->pos.x, a->pos.y);
    g->lineTo(b->pos.x, b->pos.y);
  }
}

}  // namespace orv::game
