#include "Events.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "Dynamo.h"
#include "runtime/Dict.h"
#include "runtime/Error.h"
#include "runtime/List.h"
#include "runtime/Reflect.h"

namespace orv {

namespace {

/// The names of the events ever listened to, by their interned key (keys live for the whole run).
std::unordered_map<const rt::SymData*, Sym>& eventNames() {
  static auto* names = new std::unordered_map<const rt::SymData*, Sym>();
  return *names;
}

}  // namespace

ORV_DEFINE_CLASS(ListenerWrapper, "_Events.ListenerWrapper") { c.field("once", &ListenerWrapper::once); }

ORV_DEFINE_CLASS(Events, "Events") {
  c.method("on", [](Events& e, Sym name, Value listener, bool once) { return Value(e.on(name, listener, once)); })
      .method("emit", &Events::emit)
      .method("drop", &Events::drop)
      // The registrations as data: a map from event name (in text order) to a linked list of its
      // live listener wrappers in registration order; null before the first `on` and after
      // `drop`. A snapshot, built on each read, and a write rebuilds the registry from one: the
      // registry itself is vectors keyed by interned name, because `emit` runs for every committed
      // key of every entity each frame, and a containers.Hierarchy would box the name into a path
      // and look it up by value each time.
      .property("_listeners", &Events::listeners, &Events::setListeners);
  c.constructor([](rt::Args) { return Ref<Object>(rt::make<Events>()); });
}

Value Events::listeners() const {
  if (lists_.empty()) return Value();
  std::vector<Sym> names;
  for (const auto& [key, list] : lists_) names.push_back(eventNames().at(key));
  std::sort(names.begin(), names.end());
  auto byName = rt::Dict::makeHash();
  for (Sym name : names) {
    auto live = rt::List::make();
    for (const auto& w : lists_.at(name.data())->items)
      if (!w->dropped()) live->add(Value(w));
    if (!live->empty()) byName->set(name, Value(live));
  }
  return Value(byName);
}

void Events::setListeners(const Value& byName) {
  // Built whole before it replaces anything, so a refused map leaves the registry as it was.
  std::unordered_map<const rt::SymData*, Ref<ListenerList>> lists;
  Dynamo::iterate(byName, [&](Sym name, const Value& registered) {
    if (registered.isNull()) return;
    auto list = rt::make<ListenerList>();
    rt::forEachItem(registered, [&](const Value& item) {
      auto* w = item.as<ListenerWrapper>();
      if (!w) throw rt::Error("Invalid listener in _listeners." + name.str() + ": " + toString(item));
      if (w->dropped()) list->hasDead = true;
      list->items.emplace_back(w);
    });
    if (list->items.empty()) return;
    eventNames()[name.data()] = name;
    lists[name.data()] = std::move(list);
  });
  // A list an emit is walking stays with that emit; the next emit of its name walks the new one.
  lists_ = std::move(lists);
  named_ = 0;
  for (const auto& entry : lists_) named_ |= Sym::filterBitOf(entry.first);
}

void Events::ListenerList::compact() {
  items.erase(std::remove_if(items.begin(), items.end(), [](const Ref<ListenerWrapper>& w) { return w->dropped(); }),
              items.end());
  hasDead = false;
}

closures::HookRef Events::on(Sym name, const Value& listener, bool once) {
  auto& list = lists_[name.data()];
  named_ |= name.filterBit();
  if (!list) {
    list = rt::make<ListenerList>();
    eventNames()[name.data()] = name;
  }
  if (list->walking == 0 && list->items.size() >= list->compactAt) {
    list->compact();
    list->compactAt = std::max<size_t>(8, list->items.size() * 2);
  }
  auto w = rt::make<ListenerWrapper>(listener, once);
  // A null listener counts as dropped from the start; the next emit unlinks it.
  if (w->dropped()) list->hasDead = true;
  list->items.push_back(w);
  return w;
}

int Events::emit(Sym name, const Value& data) {
  if (!mayListen(name)) return 0;
  auto it = lists_.find(name.data());
  if (it == lists_.end()) return 0;
  Ref<ListenerList> list = it->second;  // survives a drop of the registry during the walk
  ++list->walking;
  int count = 0;
  try {
    for (size_t i = 0; i < list->items.size(); ++i) {
      Ref<ListenerWrapper> w = list->items[i];
      if (w->dropped()) {
        list->hasDead = true;
        continue;
      }
      // The successor is read before the call: a listener added by the last one waits for the next emit.
      bool hadNext = i + 1 < list->items.size();
      Value f = w->closure;
      if (w->once) {
        w->drop();
        list->hasDead = true;
      }
      ++count;
      f(data);
      if (!hadNext) break;
    }
  } catch (...) {
    if (--list->walking == 0 && list->hasDead) list->compact();
    throw;
  }
  if (--list->walking == 0 && list->hasDead) {
    list->compact();
    if (list->items.empty()) {
      auto again = lists_.find(name.data());
      if (again != lists_.end() && again->second == list) lists_.erase(again);
    }
  }
  return count;
}

void Events::drop() {
  auto lists = std::move(lists_);
  lists_.clear();
  named_ = 0;
  for (auto& [name, list] : lists)
    for (auto& w : list->items) w->drop();
}

bool Events::hasListeners(Sym name) const {
  if (!mayListen(name)) return false;
  auto it = lists_.find(name.data());
  if (it == lists_.end()) return false;
  return std::any_of(it->second->items.begin(), it->second->items.end(),
                     [](const Ref<ListenerWrapper>& w) { return !w->dropped(); });
}

}  // namespace orv
