/*
 * Stores values in nested containers, one level per configured kind, and reaches them by a path
 * with one key per level. `apply` walks down creating what is missing, `lookup` walks down without
 * creating, and `drop` removes what a path leads to and, when `compact` is set, the containers
 * this leaves empty. All three go through `getElement`, which insists that the type of a key suits
 * the container it is used on. Elements at the bottom level are treated as hooks on removal and
 * dropped along with their entries.
 */
#include "framework/containers/Hierarchy.h"

#include "framework/Dynamo.h"
#include "framework/closures/IHook.h"
#include "framework/containers/CUpdate.h"
#include "runtime/Reflect.h"
#include "runtime/Run.h"

namespace orv::containers {

ORV_DEFINE_CLASS(Hierarchy, "containers.Hierarchy") {
  c.field("compact", &Hierarchy::compact)
      .field("_container", &Hierarchy::container_)
      .property("_layers", &Hierarchy::layers, &Hierarchy::setLayers)
      .method("putElement", &Hierarchy::putElement)
      .method("getElement", &Hierarchy::getElement)
      .method("drop", &Hierarchy::drop)
      .method("lookup", &Hierarchy::lookup)
      .method("apply", &Hierarchy::apply);
  c.staticFieldAt("MODE_ERROR", []() -> std::string& { return Hierarchy::MODE_ERROR(); })
      .staticFieldAt("INVALID_KEY", []() -> std::string& { return Hierarchy::INVALID_KEY(); });
  c.constructor([](rt::Args a) { return Ref<Object>(rt::make<Hierarchy>(rt::arg(a, 0), rt::arg(a, 1))); });
}

namespace {
std::vector<Value> pathKeys(const Value& path) {
  if (path.isNull()) return {};
  if (auto* a = path.array()) return a->items();
  return rt::itemsOf(path);
}

/// The kind of each level (a `ContainerMode` index, -1 for what is none), once the levels are
/// checked.
std::vector<int> checkedModes(const Value& layers) {
  std::vector<Value> levels = layers.isNull() ? std::vector<Value>() : rt::itemsOf(layers);
  if (levels.empty()) throw rt::Error("There is no hierarchy defined");
  std::vector<int> modes;
  modes.reserve(levels.size());
  // Every level but the last is tested for `List`. Hash, IntHash, List gives the kinds 1, 2, 0,
  // while List, Hash throws.
  for (size_t i = 0; i < levels.size(); ++i) {
    if (i + 1 < levels.size() && dynEquals(levels[i], ContainerMode::List()))
      throw rt::Error("List is for bottom of hierarchy only");
    auto* e = levels[i].enumValue();
    modes.push_back(e ? e->index() : -1);
  }
  return modes;
}

/// The error texts of one run, each starting from its first text.
struct ErrorTexts {
  std::string modeError = "Container mode doesn't match key mode";
  std::string invalidKey = "Invalid key";
};
rt::RunLocal<ErrorTexts> theErrorTexts;
}  // namespace

std::string& Hierarchy::MODE_ERROR() { return theErrorTexts->modeError; }
std::string& Hierarchy::INVALID_KEY() { return theErrorTexts->invalidKey; }

Hierarchy::Hierarchy(const Value& layers, const Value& compactFlag) : layers_(layers) {
  compact = compactFlag.isNull() ? true : toBool(compactFlag);
  modes_ = checkedModes(layers);
}

void Hierarchy::setLayers(const Value& layers) {
  // The check throws before anything is assigned, so refused layers leave the old ones in force.
  // Containers that exist already are not converted.
  modes_ = checkedModes(layers);
  layers_ = layers;
}

Value Hierarchy::newContainer(size_t level) const {
  switch (mode(level)) {
    case 0:
      return Value(rt::List::make());
    case 1:
      return Value(rt::Dict::makeHash());
    default:
      return Value(rt::IntHash::make());
  }
}

// A list ignores the key and appends. A map demands a key of its own type, so a null key throws
// there. A value that is no container stores nothing, yet `value` is still returned.
Value Hierarchy::putElement(const Value& container, const Value& key, const Value& value) {
  if (auto* l = container.list()) {
    l->add(value);
  } else if (container.isHash()) {
    if (!key.isString()) throw rt::Error(MODE_ERROR());
    container.dict()->set(key.sym(), value);
  } else if (auto* h = container.intHash()) {
    if (!key.isInt()) throw rt::Error(MODE_ERROR());
    h->set(key.intValue(), value);
  }
  return value;
}

// The type of the key picks the branch: an integer needs an `IntHash`, a string a hash, and
// anything else is a query that a list is searched with. A missing entry or an unmatched query
// gives null, whereas a mismatch throws.
Value Hierarchy::getElement(const Value& container, const Value& key) {
  if (key.isNull()) throw rt::Error("Key is undefined");
  if (key.isInt()) {
    auto* h = container.intHash();
    if (!h) throw rt::Error(MODE_ERROR());
    return h->get(key.intValue());
  }
  if (key.isString()) {
    if (!container.isHash()) throw rt::Error(MODE_ERROR());
    return container.dict()->get(key.sym());
  }
  if (!container.isList()) throw rt::Error(MODE_ERROR());
  Value found = Dynamo::querySingle(container, key);
  return found.isNull() ? Value() : Dynamo::get(found, Sym("item"));
}

// The result tells whether a container below the top one had to be made. With levels Hash,
// IntHash, List and the path "a", 5, the first call makes an `IntHash` under "a" and a list under
// 5, appends the value and answers true; a second call finds both and answers false.
bool Hierarchy::apply(const Value& path, const Value& value) {
  std::vector<Value> keys = pathKeys(path);
  size_t n = modes_.size(), k = keys.size();
  if (k > n) throw rt::Error("Too many keys");
  if (container_.isNull()) container_ = newContainer(0);
  bool created = false;
  Value current = container_;
  for (size_t i = 0; i + 1 < n; ++i) {
    // Levels above the bottom need a key: a path that is too short passes null here, and
    // `getElement` throws.
    Value element = getElement(current, i < k ? keys[i] : Value());
    if (element.isNull()) {
      element = newContainer(i + 1);
      putElement(current, keys[i], element);
      created = true;
    }
    current = element;
  }
  // Only the bottom key may be left out, which suits a list; a map at the bottom refuses the null
  // key.
  putElement(current, k == n ? keys[n - 1] : Value(), value);
  return created;
}

Value Hierarchy::lookup(const Value& path) {
  std::vector<Value> keys = pathKeys(path);
  if (keys.size() > modes_.size()) throw rt::Error(INVALID_KEY());
  // An empty path answers the top container itself, and a short one the container it ends at.
  Value current = container_;
  for (const auto& key : keys) {
    if (current.isNull()) return {};
    current = getElement(current, key);
  }
  return current;
}

bool Hierarchy::isEmpty(const Value& container) const {
  if (auto* l = container.list()) return l->empty();
  if (auto* d = container.dict()) return d->empty();
  if (auto* h = container.intHash()) return h->size() == 0;
  // Null and anything that is no container count as empty.
  return true;
}

namespace {
/// Takes the key's entry out of a container; a list unlinks the element itself.
void removeEntry(const Value& container, const Value& key, const Value& element) {
  if (auto* l = container.list()) {
    auto& items = l->items();
    // The key of a list is a query, so the element it found is unlinked by identity.
    for (auto it = items.begin(); it != items.end(); ++it)
      if (it->same(element)) {
        items.erase(it);
        break;
      }
  } else if (auto* d = container.dict()) {
    d->remove(Sym(toString(key)));
  } else if (auto* h = container.intHash()) {
    h->remove(Value(key).intValue());
  } else {
    throw rt::Error("Invalid container");
  }
}

/// The keys of a map as they stand; none for anything else.
std::vector<Value> keysOf(const Value& container) {
  std::vector<Value> keys;
  if (auto* d = container.dict()) {
    for (const auto& e : d->entries()) keys.emplace_back(e.key);
  } else if (auto* h = container.intHash()) {
    for (const auto& e : h->entries()) keys.emplace_back(e.key);
  }
  return keys;
}
}  // namespace

// `level` is the depth of `container`. The answer is whether the container is empty afterwards,
// which `drop` uses to decide if the level above should be cleared too.
bool Hierarchy::removeUnder(const Value& container, size_t level, const Value& key) {
  if (key.isNull()) {
    empty(container, level);
    return true;
  }
  Value element = getElement(container, key);
  if (level == modes_.size() - 1) {
    closures::IHook::dropValue(element);
  } else if (!element.isNull()) {
    empty(element, level + 1);
  }
  removeEntry(container, key, element);
  return isEmpty(container);
}

void Hierarchy::empty(const Value& container, size_t level) {
  const size_t bottom = modes_.size() - 1;
  // One frame per map being emptied, deepest last: its keys as they stood when the walk reached it,
  // the next of them to remove, and whether the walk went below that key already. Each key is
  // emptied below before its entry goes, as one removal after another would.
  struct Frame {
    Value container;
    size_t level;
    std::vector<Value> keys;
    size_t next = 0;
    bool below = false;
  };
  std::vector<Frame> stack;
  // A list is emptied at once: its hooks dropped in order.
  auto enter = [&stack](const Value& c, size_t l) {
    if (auto* list = c.list()) {
      std::vector<Value> items(list->items().begin(), list->items().end());
      // The list is cleared before its hooks are dropped, so a hook that looks at it finds it
      // empty and cannot disturb the walk over the copy.
      list->clear();
      for (const auto& v : items) closures::IHook::dropValue(v);
    } else {
      stack.push_back(Frame{c, l, keysOf(c)});
    }
  };
  enter(container, level);
  while (!stack.empty()) {
    const size_t top = stack.size() - 1;
    if (stack[top].next == stack[top].keys.size()) {
      stack.pop_back();
      continue;
    }
    const Value c = stack[top].container;
    const size_t l = stack[top].level;
    const Value key = stack[top].keys[stack[top].next];
    // The element is read again after the walk below it, because a dropped hook may have changed
    // the map. A null element is not entered; its key just goes.
    Value element = getElement(c, key);
    if (!stack[top].below && l != bottom && !element.isNull()) {
      // Each upper key is visited twice. For "a" holding a map with 5, the first visit sets this
      // flag and enters the inner map; once 5 is gone and its frame popped, the second visit
      // removes "a".
      stack[top].below = true;
      enter(element, l + 1);
      continue;
    }
    if (l == bottom) closures::IHook::dropValue(element);
    removeEntry(c, key, element);
    stack[top].below = false;
    ++stack[top].next;
  }
}

bool Hierarchy::drop(const Value& path) {
  std::vector<Value> keys = pathKeys(path);
  if (keys.size() > modes_.size()) throw rt::Error(INVALID_KEY());
  if (keys.empty()) {
    if (!container_.isNull()) removeUnder(container_, 0, Value());
    container_ = Value();
    return true;
  }
  if (container_.isNull()) return true;
  // `chain[i]` is the container that `keys[i]` is looked up in, so the way back up needs no second
  // lookup.
  std::vector<Value> chain = {container_};
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    Value element = getElement(chain.back(), keys[i]);
    // Where the path breaks off there is nothing to remove, and the answer is true.
    if (element.isNull()) return true;
    chain.push_back(element);
  }
  // False means that something remains beside the removed entry, so no container above can have
  // become empty.
  if (!removeUnder(chain.back(), keys.size() - 1, keys.back())) return false;
  if (!compact) return false;
  // Climbs from the deepest container, removing each empty one from its parent. If "a", 5 was the
  // sole path, dropping it removes the inner map, then "a", and finally the top container, and
  // answers true. With a "b" beside "a" the climb stops at the top with false. A single key leaves
  // one container in the chain, so the loop is skipped.
  for (size_t i = chain.size() - 1; i >= 1; --i) {
    if (!isEmpty(chain[i])) return false;
    if (!removeUnder(chain[i - 1], i - 1, keys[i - 1])) return false;
  }
  if (isEmpty(container_)) {
    container_ = Value();
    return true;
  }
  return false;
}

}  // namespace orv::containers
