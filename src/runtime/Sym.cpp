#include "runtime/Sym.h"

#include <memory>
#include <unordered_map>

#include "runtime/Str.h"

namespace orv::rt {

/// One interned key. Never freed: the set of keys a program uses is bounded by its code and content.
struct SymData {
  std::string text;
  Ref<Str> str;
  bool hasDot = false;
  mutable bool split = false;
  mutable std::vector<Sym> segments;

  static const SymData* intern(std::string_view text) {
    // Reachable from a static pointer for the whole run, so leak checkers do not count it.
    static auto* table = new std::unordered_map<std::string_view, const SymData*>();
    auto it = table->find(text);
    if (it != table->end()) return it->second;
    auto* d = new SymData();
    d->text.assign(text);
    d->hasDot = d->text.find('.') != std::string::npos;
    d->str = Str::make(d->text);
    d->str->sym_ = d;
    table->emplace(std::string_view(d->text), d);
    return d;
  }
};

Sym::Sym(std::string_view text) : d_(SymData::intern(text)) {}

const std::string& Sym::str() const {
  static const std::string empty;
  return d_ ? d_->text : empty;
}

Str* Sym::strObject() const { return d_ ? d_->str.get() : nullptr; }

bool Sym::hasDot() const { return d_ && d_->hasDot; }

const std::vector<Sym>& Sym::segments() const {
  static const std::vector<Sym> none;
  if (!d_) return none;
  if (!d_->split) {
    d_->split = true;
    if (!d_->hasDot) {
      d_->segments.push_back(*this);
    } else {
      std::string_view rest = d_->text;
      for (;;) {
        size_t dot = rest.find('.');
        d_->segments.push_back(Sym(rest.substr(0, dot)));
        if (dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
      }
    }
  }
  return d_->segments;
}

Sym Str::sym() const {
  if (!sym_) sym_ = SymData::intern(s_);
  return Sym(sym_);
}

}  // namespace orv::rt
