#include "framework/resources/Sounds.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/closures/Pin.h"
#include "framework/closures/ProxyHook.h"
#include <algorithm>

#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv::resources {

ORV_DEFINE_CLASS(Sounds, "resources.Sounds") {
  c.field("single", &Sounds::single)
      .field("paused", &Sounds::paused)
      .field("volume", &Sounds::volume)
      .readOnlyField("_activeSounds", &Sounds::activeSounds_)
      .readOnlyField("_sounds", &Sounds::sounds_)
      .readOnlyField("_soundResources", &Sounds::soundResources_)
      .method("compact", [](Sounds& s) { s.compact(); })
      .method("playSound", [](Sounds& s, Value x) { return s.playSound(x); })
      .method("bookSound", [](Sounds& s, Value x) { return s.bookSound(x); });
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Sounds>(rt::arg(a, 0))); });
}

void Sounds::construct(const Value& params) {
  soundResources_ = Ref<Resources>(Dynamo::get(params, ORV_SYM("resources")).as<Resources>());
  sounds_ = rt::Dict::makeHash();
  activeSounds_ = rt::make<closures::Externals>();
  Entity::construct(Dynamo::exclude(params, rt::array({"resources"})));
  auto forward = [this](Sym key, void (*f)(SoundFragment&, const Value&)) {
    on(key, rt::whileAlive<Sounds>(this, [f](Sounds& s, const Value& v) { s.eachFollower(f, v); }));
  };
  forward(ORV_SYM("forceDrop"), [](SoundFragment& f, const Value&) { f.drop(); });
  forward(ORV_SYM("forceFadeOut"), [](SoundFragment& f, const Value& v) { f.forceFadeOut(v); });
  forward(ORV_SYM("volume"), [](SoundFragment& f, const Value& v) { f.followVolume(v); });
  forward(ORV_SYM("paused"), [](SoundFragment& f, const Value& v) { f.set_paused(toBool(v)); });
}

Sounds* Sounds::registered(Sym name) { return Context::lookup(name).as<Sounds>(); }

Value Sounds::book(Sym player, const Value& x) {
  Sounds* sounds = registered(player);
  return sounds ? sounds->bookSound(x) : Value();
}

Value Sounds::play(Sym player, const Value& x) {
  Sounds* sounds = registered(player);
  return sounds ? sounds->playSound(x) : Value();
}

void Sounds::dropAll(Sym player) {
  if (Ref<Sounds> sounds{registered(player)}) sounds->call(ORV_SYM("forceDrop"), Value());
}

void Sounds::fadeOutAll(Sym player, const Value& seconds) {
  if (Ref<Sounds> sounds{registered(player)}) sounds->call(ORV_SYM("forceFadeOut"), seconds);
}

void Sounds::follow(SoundFragment& fragment) {
  // Forget the oldest of the fragments that are over before the list grows, unless a call walks it.
  if (walking_ == 0 && followers_.size() == followers_.capacity()) {
    size_t over = 0;
    for (const auto& f : followers_) over += f->dropped() ? 1 : 0;
    std::erase_if(followers_, [&over](const Ref<SoundFragment>& f) {
      if (over <= kSpareFragments || !f->dropped()) return false;
      --over;
      return true;
    });
  }
  followers_.emplace_back(&fragment);
}

Ref<SoundFragment> Sounds::spareFragment() {
  // Taking one out reorders the list, which a walk by index must not see.
  if (walking_ != 0) return nullptr;
  for (auto it = followers_.begin(); it != followers_.end(); ++it) {
    SoundFragment& f = **it;
    if (!f.dropped()) continue;
    // Held by this list alone, or also by the bag of active sounds, which then forgets it.
    const bool onlyHere = f.refCount() == 1 || (f.refCount() == 2 && activeSounds_->forget(f));
    if (!onlyHere) continue;
    Ref<SoundFragment> taken = std::move(*it);
    followers_.erase(it);
    taken->renew();
    return taken;
  }
  return nullptr;
}

void Sounds::eachFollower(void (*f)(SoundFragment&, const Value&), const Value& v) {
  ++walking_;
  try {
    // By index: a fragment started meanwhile joins at the end and hears this call too.
    for (size_t i = 0; i < followers_.size(); ++i) {
      Ref<SoundFragment> fragment = followers_[i];
      if (!fragment->dropped()) f(*fragment, v);
    }
  } catch (...) {
    --walking_;
    throw;
  }
  --walking_;
}

std::string Sounds::nameOf(const Value& x) {
  if (x.isString()) return x.str();
  Value name = Dynamo::get(x, ORV_SYM("name"));
  return name.isNull() ? std::string() : toString(name);
}

Sym Sounds::keyOf(const Value& x) {
  // A name that is a string is looked up as it stands, without a copy of its text.
  const Value name = x.isString() ? x : Dynamo::get(x, ORV_SYM("name"));
  if (name.isString()) return name.str().empty() ? Sym() : Sym(name.str());
  const std::string text = name.isNull() ? std::string() : toString(name);
  return text.empty() ? Sym() : Sym(text);
}

Value Sounds::bookSound(const Value& x) {
  if (x.isListLike()) {
    auto hooks = rt::Array::make();
    rt::forEachItem(x, [&](const Value& item) { hooks->push(bookSound(item)); });
    return Value(closures::ProxyHook::multi(Value(hooks)));
  }
  const std::string name = nameOf(x);
  if (name.empty()) return {};
  const Sym key(name);
  if (auto* pin = sounds_->get(key).as<closures::LockPin>()) {
    pin->add();
    return Value(pin);
  }
  // One unit for the player, one for this caller; the placeholder stands until the load answers.
  auto pin = closures::LockPin::make(Value("mock"));
  pin->add();
  pin->add();
  sounds_->set(key, Value(pin));
  HookRef load;
  if (soundResources_) {
    rt::Weak<closures::LockPin> weak(pin.get());
    load = soundResources_->lookup(name, Value(rt::fn([weak](Value sound) {
                                     if (Ref<closures::LockPin> p = weak.lock()) p->load = sound;
                                   })));
  }
  return Value(closures::ProxyHook::multi(rt::array({Value(pin), Value(load)})));
}

Value Sounds::playSound(const Value& x) {
  if (x.isListLike()) {
    auto started = rt::Array::make();
    rt::forEachItem(x, [&](const Value& item) {
      Value fragment = playSound(item);
      if (!fragment.isNull()) started->push(fragment);
    });
    return Value(MultiRoutine::make(Value(started)));
  }
  Value params;
  bool cutOthers = single;
  if (!x.isString()) {
    params = x;
    cutOthers = toBool(Dynamo::get(x, ORV_SYM("single")));
  }
  const Sym key = keyOf(x);
  if (key.isNull()) return {};
  if (cutOthers) activeSounds_->drop();
  auto* sound = closures::Pin::lookForLoad(sounds_->get(key)).as<platform::Sound>();
  if (!sound) return {};
  Ref<SoundFragment> fragment = spareFragment();
  if (!fragment) fragment = rt::make<SoundFragment>();
  fragment->construct(Ref<platform::Sound>(sound), Ref<Entity>(this), params);
  // The bag forgets fragments that have ended as it grows, so a player that never plays `single`
  // does not keep every fragment it ever started.
  activeSounds_->add(fragment);
  return Value(fragment);
}

void Sounds::compact() {
  std::vector<Sym> gone;
  for (const auto& e : sounds_->entries()) {
    auto* pin = e.value.as<closures::LockPin>();
    if (!pin) continue;
    pin->drop();
    if (pin->dropped()) {
      gone.push_back(e.key);
    } else {
      pin->add();
    }
  }
  for (Sym k : gone) sounds_->remove(k);
}

}  // namespace orv::resources
