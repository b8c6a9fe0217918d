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

void checkLayers(const Value& layers) {
  std::vector<Value> levels = layers.isNull() ? std::vector<Value>() : rt::itemsOf(layers);
  if (levels.empty()) throw rt::Error("There is no hierarchy defined");
  for (size_t i = 0; i + 1 < levels.size(); ++i)
    if (dynEquals(levels[i], ContainerMode::List())) throw rt::Error("List is for bottom of hierarchy only");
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
  checkLayers(layers);
}

void Hierarchy::setLayers(const Value& layers) {
  checkLayers(layers);
  layers_ = layers;
}

int Hierarchy::mode(size_t level) const {
  Value m = rt::itemsOf(layers_)[level];
  auto* e = m.enumValue();
  return e ? e->index() : -1;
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

bool Hierarchy::apply(const Value& path, const Value& value) {
  std::vector<Value> keys = pathKeys(path);
  size_t n = rt::itemsOf(layers_).size(), k = keys.size();
  if (k > n) throw rt::Error("Too many keys");
  if (container_.isNull()) container_ = newContainer(0);
  bool created = false;
  Value current = container_;
  for (size_t i = 0; i + 1 < n; ++i) {
    Value element = getElement(current, i < k ? keys[i] : Value());
    if (element.isNull()) {
      element = newContainer(i + 1);
      putElement(current, keys[i], element);
      created = true;
    }
    current = element;
  }
  putElement(current, k == n ? keys[n - 1] : Value(), value);
  return created;
}

Value Hierarchy::lookup(const Value& path) {
  std::vector<Value> keys = pathKeys(path);
  if (keys.size() > rt::itemsOf(layers_).size()) throw rt::Error(INVALID_KEY());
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
  return true;
}

bool Hierarchy::removeUnder(const Value& container, size_t level, const Value& key) {
  size_t bottom = rt::itemsOf(layers_).size() - 1;
  if (key.isNull()) {
    if (auto* l = container.list()) {
      std::vector<Value> items(l->items().begin(), l->items().end());
      l->clear();
      for (const auto& v : items) closures::IHook::dropValue(v);
    } else if (auto* d = container.dict()) {
      std::vector<Value> keys;
      for (const auto& e : d->entries()) keys.emplace_back(e.key);
      for (const auto& k : keys) removeUnder(container, level, k);
    } else if (auto* h = container.intHash()) {
      std::vector<Value> keys;
      for (const auto& e : h->entries()) keys.emplace_back(e.key);
      for (const auto& k : keys) removeUnder(container, level, k);
    }
    return true;
  }
  Value element = getElement(container, key);
  if (level == bottom) {
    closures::IHook::dropValue(element);
  } else if (!element.isNull()) {
    removeUnder(element, level + 1, Value());
  }
  if (auto* l = container.list()) {
    auto& items = l->items();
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
  return isEmpty(container);
}

bool Hierarchy::drop(const Value& path) {
  std::vector<Value> keys = pathKeys(path);
  if (keys.size() > rt::itemsOf(layers_).size()) throw rt::Error(INVALID_KEY());
  if (keys.empty()) {
    if (!container_.isNull()) removeUnder(container_, 0, Value());
    container_ = Value();
    return true;
  }
  if (container_.isNull()) return true;
  std::vector<Value> chain = {container_};
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    Value element = getElement(chain.back(), keys[i]);
    if (element.isNull()) return true;
    chain.push_back(element);
  }
  if (!removeUnder(chain.back(), keys.size() - 1, keys.back())) return false;
  if (!compact) return false;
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
