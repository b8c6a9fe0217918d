#include "framework/closures/Externals.h"

#include <algorithm>
#include <iterator>

#include "runtime/Error.h"
#include "runtime/List.h"
#include "runtime/Reflect.h"

namespace orv::closures {

ORV_DEFINE_CLASS(Externals, "closures.Externals") {
  c.method("add", [](Externals& e, Ref<IHook> h) { return e.add(std::move(h)); })
      .method("iterate", &Externals::iterate)
      .method("drop", &Externals::drop)
      // The bag as data: a linked list of its hooks in order, dropped ones not yet forgotten
      // included; null while the bag is empty. A snapshot, built on each read; a write replaces
      // the hooks with those of the list written.
      .property("_container", &Externals::container, &Externals::setContainer);
  c.constructor([](rt::Args) { return Ref<Object>(rt::make<Externals>()); });
}

Value Externals::container() const {
  if (hooks_.empty()) return Value();
  auto list = rt::List::make();
  for (const auto& h : hooks_) list->add(Value(h));
  return Value(list);
}

void Externals::setContainer(const Value& hooks) {
  std::vector<HookRef> replaced;
  if (!hooks.isNull()) {
    rt::forEachItem(hooks, [&](const Value& item) {
      if (item.isNull()) return;
      IHook* h = IHook::of(item);
      if (!h) throw rt::Error("Invalid hook in _container: " + toString(item));
      replaced.emplace_back(h);
    });
  }
  hooks_ = std::move(replaced);
  sweepAt_ = std::max(kFirstSweep, 2 * hooks_.size());
}

HookRef Externals::add(HookRef hook) {
  if (!hook) return hook;
  if (hooks_.size() >= sweepAt_) {
    std::erase_if(hooks_, [](const HookRef& h) { return h->dropped(); });
    sweepAt_ = std::max(kFirstSweep, 2 * hooks_.size());
  }
  hooks_.push_back(hook);
  return hook;
}

bool Externals::forget(const IHook& hook) {
  auto it = std::find_if(hooks_.rbegin(), hooks_.rend(), [&](const HookRef& h) { return h.get() == &hook; });
  if (it == hooks_.rend()) return false;
  hooks_.erase(std::next(it).base());
  return true;
}

void Externals::iterate(const Value& f) {
  std::vector<HookRef> snapshot = hooks_;
  for (const auto& h : snapshot)
    if (!h->dropped()) f(Value(h));
}

void Externals::drop() {
  // Dropping a hook may add hooks to this bag; they belong to the next use of the bag.
  std::vector<HookRef> taken;
  taken.swap(hooks_);
  sweepAt_ = kFirstSweep;
  for (const auto& h : taken)
    if (!h->dropped()) h->drop();
}

}  // namespace orv::closures
