#pragma once

#include <string>
#include <string_view>

#include "runtime/Object.h"
#include "runtime/Sym.h"

namespace orv::rt {

/// An immutable string of UTF-8 bytes, shared by every Value that holds it.
class Str final : public Object {
 public:
  static Ref<Str> make(std::string_view s) { return Ref<Str>(new Str(s)); }

  [[nodiscard]] const std::string& str() const { return s_; }
  /// The interned key with this text; interned on first use and cached.
  [[nodiscard]] Sym sym() const;
  [[nodiscard]] const ClassInfo* classInfo() const override;
  [[nodiscard]] std::string textForm() const override { return s_; }

 private:
  friend struct SymData;
  explicit Str(std::string_view s) : Object(ObjKind::String), s_(s) {}
  std::string s_;
  mutable const SymData* sym_ = nullptr;
};

}  // namespace orv::rt
