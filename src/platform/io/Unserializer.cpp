/*
 * Reads tagged text back into values with one cursor, p_, that moves forward through the text.
 * readValue takes a tag and hands over to the reader for that kind, which calls readValue again
 * for nested values. Two tables fill up along the way: texts_ for 'R' references and objects_ for
 * 'r' references, both numbered by order of appearance, so each reader has to register its result
 * at the right moment. Limits on values and depth hold across the whole reader, and bad input ends
 * in fail, which throws with a position.
 */
#include "platform/io/Unserializer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/io/TypeWhitelist.h"
#include "runtime/Array.h"
#include "runtime/ClassInfo.h"
#include "runtime/Dict.h"
#include "runtime/Enum.h"
#include "runtime/Error.h"
#include "runtime/IntHash.h"
#include "runtime/List.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"

namespace orv::platform {

namespace {

std::string describeChar(char ch) {
  auto c = static_cast<unsigned char>(ch);
  // Spaces, control characters and bytes from 0x7F up are shown as hex so the message stays
  // readable: a newline becomes 0x0A.
  if (c >= 0x21 && c < 0x7f) return std::string(1, ch);
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", c);
  return buf;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Differs from standard base64 in its last two digits, '%' for 62 and ':' for 63. These characters
// are taken as they stand here, not as percent escapes or separators.
int base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '%') return 62;
  if (c == ':') return 63;
  return -1;
}

}  // namespace

Unserializer::Unserializer(std::string_view text, const TypeWhitelist& types, Limits limits, std::string source)
    : s_(text), types_(types), limits_(limits), source_(std::move(source)) {}

rt::Value Unserializer::run(std::string_view text, const TypeWhitelist& types, std::string source) {
  Unserializer in(text, types, Limits{}, std::move(source));
  rt::Value v = in.unserialize();
  // The text has to be exactly one value; anything left over, even a line break, is an error.
  if (!in.atEnd()) in.fail("Unexpected data after the value", in.p_);
  return v;
}

bool Unserializer::decodeText(std::string_view encoded, std::string& out) {
  out.reserve(out.size() + encoded.size());
  for (size_t i = 0; i < encoded.size(); ++i) {
    char c = encoded[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Both hex digits have to lie inside the text: "%41" has its last digit at index 2 of 3 and
      // passes, "%4" is refused. On failure out keeps what was decoded so far, so callers drop it.
      if (i + 2 >= encoded.size()) return false;
      int hi = hexDigit(encoded[i + 1]), lo = hexDigit(encoded[i + 2]);
      if (hi < 0 || lo < 0) return false;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += c;
    }
  }
  return true;
}

// Each call reads one value and leaves the cursor behind it; further calls go on from there with
// the same text and object numbering and the same running value count.
rt::Value Unserializer::unserialize() { return readValue(); }

// Does not return, and callers count on that: the code after a failed check uses the index or
// pointer without testing it again. The position is a byte offset from 0.
void Unserializer::fail(const std::string& what, size_t at) const {
  std::string text = what + " at position " + std::to_string(at);
  if (!source_.empty()) text += " in " + source_;
  throw rt::Error(text);
}

char Unserializer::next() {
  if (atEnd()) fail("Unexpected end of data", p_);
  return s_[p_++];
}

char Unserializer::peek() const {
  if (atEnd()) fail("Unexpected end of data", p_);
  return s_[p_];
}

void Unserializer::expect(char c, const char* what) {
  // Running out of data gives the caller's own message here, unlike in next and peek.
  if (atEnd() || s_[p_] != c) fail(what, p_);
  ++p_;
}

int64_t Unserializer::readInteger(const char* what) {
  const size_t at = p_;
  bool negative = false;
  if (!atEnd() && s_[p_] == '-') {
    negative = true;
    ++p_;
  }
  int64_t v = 0;
  size_t digits = 0;
  while (!atEnd() && s_[p_] >= '0' && s_[p_] <= '9') {
    // Eighteen digits always fit; more is damage, not a number this format writes.
    if (++digits > 18) fail(what, at);
    v = v * 10 + (s_[p_++] - '0');
  }
  // When the data ran out, the error points at the end; otherwise at the start of the number. A
  // lone '-' has no digits and fails here too.
  if (digits == 0) fail(atEnd() ? "Unexpected end of data" : what, atEnd() ? p_ : at);
  return negative ? -v : v;
}

void Unserializer::countValues(size_t n, size_t at) {
  // Comparing with what is left, instead of adding first, keeps a huge n from wrapping round. The
  // check also keeps values_ at or below the maximum, so the subtraction cannot wrap either.
  if (n > limits_.maxValues - values_) fail("Too many values (more than " + std::to_string(limits_.maxValues) + ")", at);
  values_ += n;
}

// Answers an index rather than a pointer, because reading nested values can grow objects_ and move
// its entries. Containers call this before reading their content, so an outer one gets a lower
// number than those inside it: in alhr1h the Array is 0, the List is 1, and r1 puts the same List
// in a second time.
size_t Unserializer::remember(rt::Value v, bool complete) {
  objects_.push_back(Cached{std::move(v), complete});
  return objects_.size() - 1;
}

rt::Value Unserializer::readValue() {
  const size_t at = p_;
  // Counted before the tag is looked at, so scalars and references use up the limit as well as
  // containers.
  countValues(1, at);
  const char tag = next();
  switch (tag) {
    case 'n':
      return {};
    case 't':
      return rt::Value(true);
    case 'f':
      return rt::Value(false);
    case 'z':
      return rt::Value(0);
    case 'i': {
      // Parsed in 64 bits and then checked, so 2147483648 is refused instead of wrapping to a
      // negative number.
      int64_t v = readInteger("Invalid int");
      if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        fail("Integer out of range", at);
      return rt::Value(static_cast<int32_t>(v));
    }
    case 'd':
      return readFloat(at);
    case 'k':
      return rt::Value(std::numeric_limits<double>::quiet_NaN());
    case 'm':
      return rt::Value(-std::numeric_limits<double>::infinity());
    case 'p':
      return rt::Value(std::numeric_limits<double>::infinity());
    case 'y':
      return readText(at);
    case 'R':
      return readTextRef(at);
    case 'r': {
      int64_t i = readInteger("Invalid reference");
      // A reference to a container still being read would make a cycle: refused.
      if (i < 0 || static_cast<size_t>(i) >= objects_.size() || !objects_[static_cast<size_t>(i)].complete)
        fail("Invalid reference", at);
      return objects_[static_cast<size_t>(i)].value;
    }
    case 'v':
      return readDate(at);
    case 's':
      return readBytes(at);
    case 'x':
    case 'l':
    case 'a':
    case 'b':
    case 'o':
    case 'q':
    case 'c':
    case 'C':
    case 'w':
    case 'j':
      break;
    default:
      fail("Invalid char " + describeChar(tag), at);
  }

  // Every tag that reads values inside itself counts against the one limit, a thrown value too.
  struct Nesting {
    int& depth;
    ~Nesting() { --depth; }
  } nesting{depth_};
  // The guard exists before the count goes up, so each way out, by return or by exception, takes
  // the level off again.
  if (++depth_ > limits_.maxDepth) fail("Nesting deeper than " + std::to_string(limits_.maxDepth) + " levels", at);
  switch (tag) {
    case 'x':
      // The value is read in full and then thrown as the error's content, so it leaves through the
      // caller's read call instead of being returned.
      throw rt::Error(readValue());
    case 'l':
      return readList(at);
    case 'a':
      return readArray(at);
    case 'b':
      return readMap(at, false);
    case 'o':
      return readMap(at, true);
    case 'q':
      return readIntHash(at);
    case 'c':
      return readInstance(at, false);
    case 'C':
      return readInstance(at, true);
    case 'w':
      return readEnum(at, false);
    default:
      return readEnum(at, true);
  }
}

rt::Value Unserializer::readFloat(size_t at) {
  // Collecting only these characters keeps out forms strtod would accept, such as "nan", "inf" and
  // hexadecimal.
  const size_t from = p_;
  while (!atEnd() && std::string_view("0123456789.eE+-").find(s_[p_]) != std::string_view::npos) ++p_;
  if (p_ == from) fail(atEnd() ? "Unexpected end of data" : "Invalid float", atEnd() ? p_ : at);
  std::string digits(s_.substr(from, p_ - from));
  char* end = nullptr;
  double v = std::strtod(digits.c_str(), &end);
  // strtod has to use up the whole run; "1.2.3" stops after "1.2" and is refused.
  if (end != digits.c_str() + digits.size()) fail("Invalid float", at);
  return rt::Value(v);
}

rt::Value Unserializer::readText(size_t at) {
  int64_t len = readInteger("Invalid string length");
  expect(':', "Invalid string length");
  // The length counts encoded bytes and is checked against what remains before anything is cut
  // out. For y5:a%20b five bytes are taken and decode to the three characters "a b".
  if (len < 0 || static_cast<uint64_t>(len) > s_.size() - p_) fail("Invalid string length", at);
  std::string decoded;
  if (!decodeText(s_.substr(p_, static_cast<size_t>(len)), decoded)) fail("Invalid string encoding", at);
  p_ += static_cast<size_t>(len);
  // Registered only after decoding succeeded, and for names as well as values, because the writer
  // numbers them all in one sequence.
  texts_.emplace_back(decoded);
  return texts_.back();
}

rt::Value Unserializer::readTextRef(size_t at) {
  int64_t i = readInteger("Invalid string reference");
  if (i < 0 || static_cast<size_t>(i) >= texts_.size()) fail("Invalid string reference", at);
  // The cached value is shared, so a long text referenced many times costs no copies.
  return texts_[static_cast<size_t>(i)];
}

// Reads a key, field, class, enum or case name, which may be a new text or a reference to an
// earlier one. Names skip readValue, so they do not count against the value limit.
rt::Value Unserializer::readName(const char* what) {
  const size_t at = p_;
  char c = peek();
  if (c != 'y' && c != 'R') fail(what, at);
  ++p_;
  return c == 'y' ? readText(at) : readTextRef(at);
}

rt::Value Unserializer::readList(size_t at) {
  auto list = rt::List::make();
  // Registered while still empty so that it gets its number before its items do; marked
  // incomplete, so an item that refers back to the list is refused.
  size_t slot = remember(rt::Value(list), false);
  while (peek() != 'h') list->add(readValue());
  ++p_;
  objects_[slot].complete = true;
  return rt::Value(list);
}

rt::Value Unserializer::readArray(size_t at) {
  auto array = rt::Array::make();
  size_t slot = remember(rt::Value(array), false);
  for (char c; (c = peek()) != 'h';) {
    if (c != 'u') {
      array->push(readValue());
      continue;
    }
    const size_t runAt = p_++;
    int64_t run = readInteger("Invalid null run");
    if (run < 0) fail("Invalid null run", runAt);
    // The run is charged against the value limit before the array grows, so a short text with a
    // huge count cannot make it allocate that much. For ai1u3i2h the 3 is charged here, and resize
    // adds three nulls between 1 and 2.
    countValues(static_cast<size_t>(run), runAt);
    array->items().resize(array->size() + static_cast<size_t>(run));
  }
  ++p_;
  objects_[slot].complete = true;
  return rt::Value(array);
}

rt::Value Unserializer::readMap(size_t at, bool record) {
  auto dict = record ? rt::Dict::makeRecord() : rt::Dict::makeHash();
  // Hashes and records differ in their end mark. The wrong one is not taken as an end; it reaches
  // readName and fails as an invalid key.
  const char end = record ? 'g' : 'h';
  size_t slot = remember(rt::Value(dict), false);
  while (peek() != end) {
    rt::Value key = readName("Invalid object key");
    dict->set(key.sym(), readValue());
  }
  ++p_;
  objects_[slot].complete = true;
  return rt::Value(dict);
}

rt::Value Unserializer::readIntHash(size_t at) {
  auto map = rt::IntHash::make();
  size_t slot = remember(rt::Value(map), false);
  for (char c; (c = peek()) != 'h';) {
    // The colon tells another entry from the end mark: q:5i7h holds the value 7 under key 5.
    if (c != ':') fail("Invalid IntHash format", p_);
    const size_t keyAt = p_++;
    int64_t key = readInteger("Invalid IntHash format");
    if (key < std::numeric_limits<int32_t>::min() || key > std::numeric_limits<int32_t>::max())
      fail("Invalid IntHash format", keyAt);
    map->set(static_cast<int32_t>(key), readValue());
  }
  ++p_;
  objects_[slot].complete = true;
  return rt::Value(map);
}

rt::Value Unserializer::readInstance(size_t at, bool custom) {
  rt::Value nameValue = readName(custom ? "Invalid custom data" : "Invalid object");
  const std::string& name = nameValue.str();
  // The rule points into the whitelist's own storage, so no rule may be added to it until this
  // call returns, not even by a factory or custom reader.
  const TypeWhitelist::ClassRule* rule = types_.findClass(name);
  if (!rule) fail("Class not found " + name, at);
  // The tag has to fit the rule: 'C' needs a custom reader, and a class that has one is refused
  // under 'c'.
  if (custom != static_cast<bool>(rule->readCustom)) fail(custom ? "Invalid custom data" : "Invalid object", at);

  rt::Value instance;
  // A factory takes precedence over the registry. If neither yields an instance, because the class
  // is unregistered, not creatable or the factory made something else, the check below reports the
  // class as not found.
  if (rule->create) {
    instance = rule->create();
  } else if (const rt::ClassInfo* info = rt::Registry::instance().findClass(name); info && info->creatable()) {
    instance = rt::Value(info->create({}));
  }
  if (!instance.isInstance()) fail("Class not found " + name, at);
  size_t slot = remember(instance, false);

  if (custom) {
    // The custom reader stops in front of the 'g', which is consumed here. Values it reads through
    // this reader share the same tables and limits.
    rule->readCustom(instance, *this);
    expect('g', "Invalid custom data");
    objects_[slot].complete = true;
    return instance;
  }

  const rt::ClassInfo* info = instance.object()->classInfo();
  // Fields may come in any order, and those the text leaves out keep what creation gave them.
  while (peek() != 'g') {
    const size_t fieldAt = p_;
    rt::Value field = readName("Invalid object key");
    // Compare texts before interning, so junk names in a damaged file do not grow the key table.
    rt::Sym key;
    // The rule's list decides when it has entries; otherwise registered fields with a setter
    // count. An instance with neither a list nor class information accepts no field at all.
    if (!rule->fields.empty()) {
      for (rt::Sym f : rule->fields)
        if (f.str() == field.str()) key = f;
    } else if (info) {
      for (const rt::Member& m : info->members())
        if (m.kind == rt::MemberKind::Field && m.set && m.name.str() == field.str()) key = m.name;
    }
    if (!key) fail("Unknown field " + field.str() + " of " + name, fieldAt);
    // Read outside the try, so an error in a nested value keeps its own message and position; only
    // a refusal by setField is reworded with the field's name.
    rt::Value value = readValue();
    try {
      rt::setField(instance, key, value);
    } catch (const rt::Error& e) {
      fail("Invalid value for field " + key.str() + " of " + name + " (" + e.text() + ")", fieldAt);
    }
  }
  ++p_;
  objects_[slot].complete = true;
  return instance;
}

rt::Value Unserializer::readEnum(size_t at, bool byIndex) {
  rt::Value nameValue = readName("Invalid enum format");
  const std::string& name = nameValue.str();
  // The whitelist is asked before the registry, and both have to know the enum; either failing
  // gives the same message.
  const rt::EnumInfo* info = types_.allowsEnum(name) ? rt::Registry::instance().findEnum(name) : nullptr;
  if (!info) fail("Enum not found " + name, at);

  int index = -1;
  // 'j' names the case by its position from 0, 'w' by its name. Both then go on with a colon, the
  // argument count and the arguments.
  if (byIndex) {
    expect(':', "Invalid enum format");
    int64_t i = readInteger("Invalid enum format");
    if (i < 0 || static_cast<size_t>(i) >= info->cases().size())
      fail("Unknown enum index " + name + "@" + std::to_string(i), at);
    index = static_cast<int>(i);
  } else {
    rt::Value caseName = readName("Invalid enum format");
    for (size_t i = 0; i < info->cases().size(); ++i)
      if (info->cases()[i].name.str() == caseName.str()) index = static_cast<int>(i);
    if (index < 0) fail("Invalid constructor", at);
  }
  expect(':', "Invalid enum format");
  int64_t count = readInteger("Invalid enum format");
  // Checked before the arguments are read, so a huge count allocates nothing.
  if (count != info->cases()[static_cast<size_t>(index)].arity) fail("Invalid Arg Count", at);
  std::vector<rt::Value> args;
  args.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) args.push_back(readValue());
  rt::Value v = info->make(index, std::move(args));
  // Registered after its arguments, unlike the containers: objects inside the arguments get the
  // lower numbers, and the enum is complete from the start.
  remember(v, true);
  return v;
}

rt::Value Unserializer::readDate(size_t at) {
  // Each 'd' stands for one digit and other characters have to match as they are. Only this shape
  // is checked, not the calendar, and the result is the 19 characters as text.
  static constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";
  if (s_.size() - p_ < kShape.size()) fail("Invalid date", at);
  for (size_t i = 0; i < kShape.size(); ++i) {
    char c = s_[p_ + i];
    bool ok = kShape[i] == 'd' ? (c >= '0' && c <= '9') : c == kShape[i];
    if (!ok) fail("Invalid date", at);
  }
  rt::Value v(s_.substr(p_, kShape.size()));
  p_ += kShape.size();
  // Takes a number in objects_ and not in texts_, so a later 'r' can refer to it but an 'R'
  // cannot.
  remember(v, true);
  return v;
}

rt::Value Unserializer::readBytes(size_t at) {
  int64_t len = readInteger("Invalid bytes length");
  expect(':', "Invalid bytes length");
  // Four digits carry three bytes, and a remainder of two or three carries one or two. A single
  // digit left over has only six bits, too few for a byte, so that length is refused.
  if (len < 0 || static_cast<uint64_t>(len) > s_.size() - p_ || len % 4 == 1) fail("Invalid bytes length", at);
  std::string bytes;
  bytes.reserve(static_cast<size_t>(len) * 3 / 4);
  uint32_t acc = 0;
  int bits = 0;
  for (int64_t i = 0; i < len; ++i) {
    int d = base64Digit(s_[p_ + static_cast<size_t>(i)]);
    if (d < 0) fail("Invalid bytes data", at);
    // Bits already written out drop off the top of acc over time, which does no harm since fewer
    // than eight are still waiting. For "QQ" both digits are 16: acc becomes 1040 with 12 bits,
    // 1040 >> 4 gives byte 65, and the last four bits are dropped.
    acc = (acc << 6) | static_cast<uint32_t>(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  p_ += static_cast<size_t>(len);
  rt::Value v(bytes);
  remember(v, true);
  return v;
}

}  // namespace orv::platform
