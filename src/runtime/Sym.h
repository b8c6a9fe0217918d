#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::rt {

class Str;
struct SymData;

/// An interned key: equal texts share one `SymData`, so keys compare by pointer and hash by address.
///
/// A null `Sym` stands for a null key. The split of a dotted key ("a.b.c") is computed once and
/// cached on the symbol, so a path write never parses its key again.
class Sym {
 public:
  Sym() = default;
  /// Interns `text` (a hash lookup; cache the result for hot keys, see `ORV_SYM`).
  explicit Sym(std::string_view text);
  Sym(const char* text) : Sym(std::string_view(text)) {}

  [[nodiscard]] bool isNull() const { return d_ == nullptr; }
  explicit operator bool() const { return d_ != nullptr; }
  /// The key's text; empty for the null key.
  [[nodiscard]] const std::string& str() const;
  [[nodiscard]] const char* c_str() const { return str().c_str(); }
  /// The shared string object of this key (null for the null key), so a key becomes a `Value` without allocating.
  [[nodiscard]] Str* strObject() const;
  /// True when the key holds the path delimiter ".".
  [[nodiscard]] bool hasDot() const;
  /// The segments of a dotted key, cached; a key without a dot is its own single segment.
  [[nodiscard]] const std::vector<Sym>& segments() const;

  [[nodiscard]] const SymData* data() const { return d_; }
  /// One of 64 bits picked by the key's address: a set of keys kept as the union of their bits
  /// answers "surely not here" for most other keys without looking anything up.
  [[nodiscard]] uint64_t filterBit() const { return filterBitOf(d_); }
  [[nodiscard]] static uint64_t filterBitOf(const SymData* d) {
    const auto p = reinterpret_cast<uintptr_t>(d);
    return uint64_t{1} << ((p ^ (p >> 6) ^ (p >> 12)) & 63);
  }
  friend bool operator==(Sym a, Sym b) { return a.d_ == b.d_; }
  friend bool operator<(Sym a, Sym b) { return a.str() < b.str(); }

 private:
  explicit Sym(const SymData* d) : d_(d) {}
  friend struct SymData;
  friend class Str;
  const SymData* d_ = nullptr;
};

/// A key interned once per call site: `ORV_SYM("pos")`.
#define ORV_SYM(text)                                \
  ([]() -> ::orv::rt::Sym {                          \
    static const ::orv::rt::Sym cached_sym_(text);   \
    return cached_sym_;                              \
  }())

}  // namespace orv::rt

template <>
struct std::hash<orv::rt::Sym> {
  size_t operator()(orv::rt::Sym s) const noexcept { return std::hash<const void*>()(s.data()); }
};
