/*
 * Keeps the tables of members and statics behind each registered class, and carries out checked
 * writes to a member by name. A class starts from a copy of its base's member tables, so the base
 * must have all its members before a derived class is constructed: later additions do not reach
 * it. Registration works on index_, while lookups probe slots_, a flat table rebuilt from it; both
 * hold positions in members_. writeMember makes its own checks first and calls the setter last.
 */
#include "runtime/ClassInfo.h"

#include "runtime/Error.h"
#include "runtime/Utf8.h"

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

// The capacity is a power of two, so the mask can stand in for a remainder, and at least twice the
// member count, so a probe for an unknown name ends at an empty slot. Five members need 10 places
// and get 16.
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

// A null `other` answers false, since the walk ends before it compares null.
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
    // Name and position are unchanged, so names_, index_ and slots_ still hold. The whole member
    // was replaced, though, including its keepsObject mark.
    return;
  }
  // The size before the push is the position the new member will get.
  index_.emplace(m.name.data(), static_cast<uint32_t>(members_.size()));
  names_.push_back(m.name);
  members_.push_back(std::move(m));
  rebuildSlots();
}

void ClassInfo::keepObject(Sym name) {
  auto it = index_.find(name.data());
  if (it == index_.end()) throw Error("Undeclared member " + name.str());
  members_[it->second].keepsObject = true;
}

namespace {
/// A written value as an error names it: short, whatever its size.
std::string shortForm(const Value& v) {
  switch (v.kind()) {
    case Kind::String: {
      const std::string& t = v.str();
      // Lengths are in bytes. A longer text keeps at most 37 and gains three dots: with two-byte
      // characters the cut stops at 36, because one more would make 38.
      if (t.size() <= 40) return "\"" + t + "\"";
      // Cut between characters: the text may reach an error box.
      size_t cut = 0;
      while (cut < t.size() && cut + utf8::charLength(t, cut) <= 37) cut += utf8::charLength(t, cut);
      return "\"" + t.substr(0, cut) + "...\"";
    }
    case Kind::Array: return "an array";
    case Kind::List: return "a list";
    case Kind::Hash:
    case Kind::IntHash: return "a map";
    case Kind::Record: return "a record";
    case Kind::Function: return "a function";
    case Kind::Class: return "a class";
    case Kind::Instance:
      return "an instance of " + (v.object()->classInfo() ? v.object()->classInfo()->path() : std::string("a class"));
    default: return toString(v);
  }
}
}  // namespace

void writeMember(Object& self, const Member& member, const Value& value) {
  if (!member.set) throw Error("Read-only member " + member.name.str());
  auto where = [&] {
    const ClassInfo* info = self.classInfo();
    return (info ? info->path() : std::string("Object")) + "." + member.name.str();
  };
  // Null is still accepted while the member holds null; the getter runs only for a marked member.
  if (member.keepsObject && value.isNull() && member.get && !member.get(self).isNull())
    throw Error(where() + " cannot be set to null: the object does not work without what it holds there");
  // A part may be written back into the object it belongs to, hence the comparison with self.
  if (const Object* whole = value.isObject() ? value.object()->partOf() : nullptr; whole && whole != &self) {
    const ClassInfo* of = whole->classInfo();
    throw Error(where() + " cannot hold " + shortForm(value) + " of another object (" +
                (of ? of->path() : std::string("an object")) + ")");
  }
  // The texts compared below must match those thrown by the conversions exactly, or the error
  // loses the member's name.
  try {
    member.set(self, value);
  } catch (const Error& e) {
    // A value of the wrong kind (no object of the member's class, nothing to iterate) says which
    // member refused what; a setter's own answers stay as they are.
    if (!e.value().isString() || (e.text() != "Invalid cast" && e.text() != "Missing iterator")) throw;
    throw Error(e.text() + ": " + where() + " cannot hold " + shortForm(value));
  }
}

// Statics are not copied from the base, so a name is replaced only within this class.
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

// The factory is not inherited: a derived class needs its own, even when its base has one.
Ref<Object> ClassInfo::create(Args args) const {
  if (!factory_) throw Error("Class " + path_ + " cannot be created by name");
  return factory_(args);
}

Value ClassInfo::value() const {
  // Made on first use and then kept, so repeated calls answer the same object.
  if (!classValue_) classValue_ = Ref<Object>(new ClassRef(*this));
  return Value(classValue_);
}

}  // namespace orv::rt
