#include "runtime/Object.h"

#include <typeinfo>
#include <vector>

#include "runtime/ClassInfo.h"

namespace orv::rt {

Object::~Object() {
  --live_;
  if (weak_) {
    weak_->obj = nullptr;
    if (weak_->weakRefs == 0) delete weak_;
  }
}

const ClassInfo* Object::classInfo() const { return nullptr; }

std::string Object::textForm() const {
  const ClassInfo* ci = classInfo();
  return ci ? ci->path() : std::string("[object]");
}

WeakCell* Object::weakCell() const {
  if (!weak_) weak_ = new WeakCell{const_cast<Object*>(this), 0};
  return weak_;
}

void Object::forgetWeakReferences() const {
  if (!weak_ || weak_->weakRefs == 0) return;
  // The last weak reference frees the cell, as after a destruction.
  weak_->obj = nullptr;
  weak_ = nullptr;
}

void Object::destroy() const {
  // Park the count so that references taken and released by the destructor never reach zero again
  // (and weak references already answer null while the object waits below).
  refs_ = kDying;
  // Objects whose last reference goes while another is being destroyed wait here instead of being
  // destroyed from inside that destructor: releasing a chain of 100,000 nested arrays then takes a
  // loop, not 100,000 nested destructor frames.
  // Never freed: statics release their values at exit, after any function-local static is gone.
  static auto* pending = new std::vector<const Object*>();
  static bool destroying = false;
  if (destroying) {
    pending->push_back(this);
    return;
  }
  destroying = true;
  delete this;
  while (!pending->empty()) {
    const Object* next = pending->back();
    pending->pop_back();
    delete next;
  }
  destroying = false;
}

}  // namespace orv::rt
