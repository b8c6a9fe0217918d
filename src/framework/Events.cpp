#include "Events.h"

#include <algorithm>

#include "runtime/Reflect.h"

namespace orv {

ORV_DEFINE_CLASS(ListenerWrapper, "_Events.ListenerWrapper") { c.field("once", &ListenerWrapper::once); }

ORV_DEFINE_CLASS(Events, "Events") {
  c.method("on", [](Events& e, Sym name, Value listener, bool once) { return Value(e.on(name, listener, once)); })
      .method("emit", &Events::emit)
      .method("drop", &Events::drop);
  c.constructor([](rt::Args) { return Ref<Object>(rt::make<Events>()); });
}

void Events::ListenerList::compact() {
  items.erase(std::remove_if(items.begin(), items.end(), [](const Ref<ListenerWrapper>& w) { return w->dropped(); }),
              items.end());
  hasDead = false;
}

closures::HookRef Events::on(Sym name, const Value& listener, bool once) {
  auto& list = lists_[name.data()];
  if (!list) list = rt::make<ListenerList>();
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
  for (auto& [name, list] : lists)
    for (auto& w : list->items) w->drop();
}

bool Events::hasListeners(Sym name) const {
  auto it = lists_.find(name.data());
  if (it == lists_.end()) return false;
  return std::any_of(it->second->items.begin(), it->second->items.end(),
                     [](const Ref<ListenerWrapper>& w) { return !w->dropped(); });
}

}  // namespace orv
