#include "runtime/Object.h"

#include <typeinfo>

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

void Object::destroy() const {
  // Park the count so that references taken and released by the destructor never reach zero again.
  refs_ = kDying;
  delete this;
}

}  // namespace orv::rt
