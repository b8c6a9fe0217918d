#include "runtime/ClassInfo.h"

#include "runtime/Error.h"

namespace orv::rt {

ClassInfo::ClassInfo(std::string path, const ClassInfo* base) : path_(std::move(path)), base_(base) {
  size_t dot = path_.rfind('.');
  name_ = dot == std::string::npos ? path_ : path_.substr(dot + 1);
  if (base_) {
    members_ = base_->members_;
    names_ = base_->names_;
    index_ = base_->index_;
    slots_ = base_->slots_;
  }
}

void ClassInfo::rebuildSlots() {
  size_t capacity = 8;
  while (capacity < members_.size() * 2) capacity *= 2;
  slots_.assign(capacity, Slot{});
  size_t mask = capacity - 1;
  for (const auto& [key, index] : index_) {
    size_t i = slotOf(key) & mask;
    while (slots_[i].key) i = (i + 1) & mask;
    slots_[i] = Slot{key, index};
  }
}

bool ClassInfo::isA(const ClassInfo* other) const {
  for (const ClassInfo* c = this; c; c = c->base_)
    if (c == other) return true;
  return false;
}

void ClassInfo::addMember(Member m) {
  auto it = index_.find(m.name.data());
  if (it != index_.end()) {
    // An override keeps the inherited member's place in the member order.
    members_[it->second] = std::move(m);
    return;
  }
  index_.emplace(m.name.data(), static_cast<uint32_t>(members_.size()));
  names_.push_back(m.name);
  members_.push_back(std::move(m));
  rebuildSlots();
}

void ClassInfo::addStatic(StaticMember m) {
  for (auto& s : statics_) {
    if (s.name == m.name) {
      s = std::move(m);
      return;
    }
  }
  statics_.push_back(std::move(m));
}

const StaticMember* ClassInfo::staticMember(Sym name) const {
  for (const auto& s : statics_)
    if (s.name == name) return &s;
  return nullptr;
}

std::vector<Sym> ClassInfo::staticNames() const {
  std::vector<Sym> out;
  out.reserve(statics_.size());
  for (const auto& s : statics_) out.push_back(s.name);
  return out;
}

Ref<Object> ClassInfo::create(Args args) const {
  if (!factory_) throw Error("Class " + path_ + " cannot be created by name");
  return factory_(args);
}

Value ClassInfo::value() const {
  if (!classValue_) classValue_ = Ref<Object>(new ClassRef(*this));
  return Value(classValue_);
}

}  // namespace orv::rt
