/*
 * Turns a value into tagged text by a recursive walk: write picks a tag from the value's kind,
 * appends it to out_ and calls itself for whatever the value holds. Strings, keys and names go
 * through writeText, whose cache numbers texts in the order they first appear, so the order of the
 * writes is part of the format and a reader has to count the same way. Both out_ and cache_ last
 * as long as the serializer: values from successive serialize calls share one numbering and have
 * to be read back in that order by one reader.
 */
#include "platform/io/Serializer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/io/TypeWhitelist.h"
#include "runtime/Array.h"
#include "runtime/ClassInfo.h"
#include "runtime/Dict.h"
#include "runtime/Enum.h"
#include "runtime/Error.h"
#include "runtime/IntHash.h"
#include "runtime/List.h"
#include "runtime/Reflect.h"

namespace orv::platform {

namespace {

std::string floatText(double f) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", f);
  // Ten digits can round a fraction to a whole number (0.99999999999 to "1") or a finite number past
  // the largest double; read back, that would be written as an int or an infinity. Such numbers get
  // the fewest digits that read back exactly, so they stay the same Float through any number of saves.
  double back = std::strtod(buf, nullptr);
  // 0.1 gives "0.1", which is not whole, and returns here. 3000000000 reads back whole but lies
  // above the int range, so it stays a Float under the 'd' tag and needs no more digits.
  if (std::isfinite(back) && !(back == std::trunc(back) && back >= INT32_MIN && back <= INT32_MAX)) return buf;
  for (int digits = 11; digits <= 17; ++digits) {
    // Seventeen digits identify every double, so the loop ends on an exact text at the latest
    // there; with sign, point and exponent that is 24 characters, which buf holds.
    std::snprintf(buf, sizeof buf, "%.*g", digits, f);
    if (std::strtod(buf, nullptr) == f) break;
  }
  return buf;
}

}  // namespace

void Serializer::encodeText(std::string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : text) {
    // Where char is signed, a byte from 0x80 up would be negative and c >> 4 would index before
    // kHex. Byte 0xC3 splits into 12 and 3 and is written %C3.
    auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

std::string Serializer::run(const rt::Value& v, const TypeWhitelist* types) {
  Serializer s(types);
  s.serialize(v);
  return s.out_;
}

void Serializer::serialize(const rt::Value& v) { write(v, 0); }

void Serializer::writeText(std::string_view s) {
  // The size is read before the insertion, so a new text gets the number of texts before it.
  // Writing "a b" twice into a fresh serializer gives y5:a%20b and then R0; the length counts
  // encoded bytes, not the original three.
  auto [it, fresh] = cache_.try_emplace(std::string(s), static_cast<uint32_t>(cache_.size()));
  if (!fresh) {
    out_ += 'R';
    out_ += std::to_string(it->second);
    return;
  }
  std::string encoded;
  encodeText(s, encoded);
  out_ += 'y';
  out_ += std::to_string(encoded.size());
  out_ += ':';
  out_ += encoded;
}

void Serializer::writeInt(int32_t i) {
  if (i == 0) {
    out_ += 'z';
    return;
  }
  out_ += 'i';
  // The number needs no end mark, because no token that can follow starts with a digit.
  out_ += std::to_string(i);
}

void Serializer::writeFloat(double f) {
  // NaN and the infinities are sorted out first; they would otherwise reach the 'd' branch as
  // words that are not numbers. The range test below comes before the cast because converting an
  // out-of-range double to int is undefined.
  if (std::isnan(f)) {
    out_ += 'k';
  } else if (std::isinf(f)) {
    out_ += f < 0 ? 'm' : 'p';
  } else if (f == std::trunc(f) && f >= INT32_MIN && f <= INT32_MAX) {
    // A number that holds an integer is written as one, whatever its kind.
    writeInt(static_cast<int32_t>(f));
  } else {
    out_ += 'd';
    out_ += floatText(f);
  }
}


void Serializer::writeInstance(const rt::Value& v, int depth) {
  const rt::ClassInfo* info = v.object()->classInfo();
  if (!info) throw rt::Error("Can't serialize " + rt::toString(v) + ": it has no registered class");
  out_ += 'c';
  writeText(info->path());
  // A rule with fields sets both the choice and the order of what is written; a class without a
  // rule, or with an empty field list, falls back to its registered members.
  const TypeWhitelist::ClassRule* rule = types_ ? types_->findClass(info->path()) : nullptr;
  if (rule && !rule->fields.empty()) {
    for (rt::Sym name : rule->fields) {
      writeText(name.str());
      write(rt::getField(v, name), depth + 1);
    }
  } else {
    for (const rt::Member& m : info->members()) {
      if (m.kind != rt::MemberKind::Field) continue;
      writeText(m.name.str());
      write(m.get(*v.object()), depth + 1);
    }
  }
  out_ += 'g';
}

void Serializer::write(const rt::Value& v, int depth) {
  // The outermost value has depth 0, so one at depth 100 is still written and one at 101 throws.
  // This is also what stops the recursion on a cycle.
  if (depth > kMaxDepth)
    throw rt::Error("Can't serialize values nested deeper than " + std::to_string(kMaxDepth) +
                    " levels (does a container hold itself?)");
  switch (v.kind()) {
    case rt::Kind::Null:
      out_ += 'n';
      return;
    case rt::Kind::Bool:
      out_ += v.boolValue() ? 't' : 'f';
      return;
    case rt::Kind::Int:
      writeInt(v.intValue());
      return;
    case rt::Kind::Float:
      writeFloat(v.floatValue());
      return;
    case rt::Kind::String:
      writeText(v.str());
      return;
    case rt::Kind::List:
      out_ += 'l';
      for (const rt::Value& item : v.list()->items()) write(item, depth + 1);
      out_ += 'h';
      return;
    case rt::Kind::Array: {
      out_ += 'a';
      const auto& items = v.array()->items();
      // The index moves inside the body, since a run of nulls takes several items at once: 1,
      // null, null, null, 2 becomes ai1u3i2h.
      for (size_t i = 0; i < items.size();) {
        if (!items[i].isNull()) {
          write(items[i++], depth + 1);
          continue;
        }
        size_t run = 0;
        while (i < items.size() && items[i].isNull()) ++run, ++i;
        if (run == 1) {
          out_ += 'n';
        } else {
          out_ += 'u';
          out_ += std::to_string(run);
        }
      }
      out_ += 'h';
      return;
    }
    case rt::Kind::Hash:
    case rt::Kind::Record: {
      const bool record = v.isRecord();
      out_ += record ? 'o' : 'b';
      for (const rt::Dict::Entry& e : v.dict()->entries()) {
        writeText(e.key.str());
        write(e.value, depth + 1);
      }
      out_ += record ? 'g' : 'h';
      return;
    }
    case rt::Kind::IntHash:
      out_ += 'q';
      for (const rt::IntHash::Entry& e : v.intHash()->entries()) {
        out_ += ':';
        out_ += std::to_string(e.key);
        write(e.value, depth + 1);
      }
      out_ += 'h';
      return;
    case rt::Kind::Enum: {
      const rt::EnumValue* e = v.enumValue();
      out_ += 'w';
      writeText(e->info().path());
      writeText(e->caseName().str());
      // Enums have no end mark, so the count is what tells a reader where the arguments stop.
      out_ += ':';
      out_ += std::to_string(e->args().size());
      for (const rt::Value& a : e->args()) write(a, depth + 1);
      return;
    }
    case rt::Kind::Instance:
      writeInstance(v, depth);
      return;
    case rt::Kind::Point:
    case rt::Kind::Function:
    case rt::Kind::Class:
      break;
  }
  throw rt::Error("Can't serialize " + rt::toString(v) + ": values of this kind have no text form");
}

}  // namespace orv::platform
