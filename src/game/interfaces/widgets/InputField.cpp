#include "game/interfaces/widgets/InputField.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/GResult.h"
#include "framework/RTAction.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/display/Alignment.h"
#include "framework/display/BitmapFont.h"
#include "framework/display/Clip.h"
#include "framework/display/Glyphs.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Text.h"
#include "framework/display/Vertical.h"
#include "platform/display/Stage.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/IntHash.h"
#include "runtime/Reflect.h"
#include "runtime/Utf8.h"

namespace orv::game::interfaces {

using display::Alignment;
using display::Horizontal;
using display::Vertical;
using rt::Point;
using rt::Sym;

ORV_DEFINE_CLASS(InputField, "tests.orvathil.interfaces.InputField") {
  c.field("enabled", &InputField::enabled)
      .field("maxChars", &InputField::maxChars)
      .field("cursorPos", &InputField::cursorPos)
      .field("text", &InputField::text);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<InputField>(rt::arg(a, 0))); });
}

namespace {

/// Whether the decoder reads every byte of `s` as part of a character: no stray or missing
/// continuation bytes, no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool validUtf8(std::string_view s) {
  for (size_t i = 0, n = 0; i < s.size(); i += n)
    if (rt::utf8::decode(s, i, n) == rt::utf8::kNotAChar) return false;
  return true;
}

std::string sub(const std::string& s, int pos, const Value& len = Value()) {
  return Dynamo::substrUtf8(s, std::max(pos, 0), len);
}

/// Codes the layer may deliver for keys that type nothing in a name.
bool ignoredRawCode(int c) { return c == 9 || c == 10 || c == 13 || c == 92 || c == 96 || c == 127; }


/// The wires that lay the field out: the text before the caret in "left", the rest in "right" from
/// the caret on, and the field as wide as both.
Value layoutWires() {
  auto line = [](const Value& args, bool before) {
    const Value t = Dynamo::get(args, ORV_SYM("p0"));
    const std::string s = t.isString() ? t.str() : std::string();
    const int pos = static_cast<int>(numericValue(Dynamo::get(args, ORV_SYM("p1"))));
    return rt::array({Value(before ? sub(s, 0, Value(pos)) : sub(s, pos))});
  };
  auto x = [](const Value& args, Sym key) {
    const Value d = Dynamo::get(args, key);
    return d.isPoint() ? d.pointValue().x : 0.0;
  };
  return rt::record({
      {"left.lines", rt::record({{"on", rt::array({"text", "cursorPos"})},
                                 {"pass", rt::fn([line](Value args) { return line(args, true); })}})},
      {"right.lines", rt::record({{"on", rt::array({"text", "cursorPos"})},
                                  {"pass", rt::fn([line](Value args) { return line(args, false); })}})},
      {"cursor.pos", rt::record({{"on", "left.dimensions"}, {"pass", rt::fn([x](Value args) {
                                   return Value(Point{x(args, ORV_SYM("p0")), 0});
                                 })}})},
      {"right.pos", "cursor.pos"},
      {"dimensions", rt::record({{"on", rt::array({"left.dimensions", "right.dimensions"})},
                                 {"pass", rt::fn([x](Value args) {
                                   return Value(Point{x(args, ORV_SYM("p0")) + x(args, ORV_SYM("p1")), 0});
                                 })}})},
  });
}

/// One side of the text in `font`, named `name`, growing right from its left edge; `placed` also
/// aligns it to the field's left edge.
Value textPart(const Value& font, const char* name, bool placed) {
  const Value leftEdge = Alignment::B(Horizontal::Left(), Vertical::VCenter());
  Value keys = rt::record({{"name", name}, {"pivot", leftEdge}, {"multiAlign", Horizontal::Left()}});
  if (placed) keys = Dynamo::m(keys, rt::record({{"alignment", leftEdge}}));
  return Value(Entity::create<display::Glyphs>(Dynamo::m(font, keys)));
}

/// The blinking caret: a mark above and one below the line.
Value caret() {
  const Value blink = Tween::Now(Realtime::chain(
      rt::array({RTAction::Twn(Value("alpha"), Tween::FromTo(Value(0.2), Value(1), rt::record({{"duration", 0.5}}))),
                 RTAction::Twn(Value("alpha"), Tween::FromTo(Value(1), Value(0.2), rt::record({{"duration", 0.5}}))),
                 RTAction::Repeat(Value(0))})));
  return Value(Entity::create<display::Element>(rt::record(
      {{"name", "cursor"},
       {"traits", rt::array({Value(Entity::create<Realtime>())})},
       {"tween", blink},
       {"children", rt::array({Value(Entity::create<display::Clip>(rt::record({{"frames", "interface/caretUp"}, {"y", 20}}))),
                               Value(Entity::create<display::Clip>(
                                   rt::record({{"frames", "interface/caretDn"}, {"y", -20}})))})}})));
}

}  // namespace

int InputField::length(const std::string& s) {
  return static_cast<int>(std::min<size_t>(rt::utf8::length(s), INT_MAX));
}

bool InputField::isRefused(const std::string& s) {
  static const Value refused = rt::array({"~", "`", "!", "\"", "#", "$", "%", "^", "&", "(", ")", "+", "|", "\\", "]",
                                          "}", "<", ">", ",", ".", ":", ";", "'", "@", "\xE2\x84\x96", "_", "/", "=",
                                          "*", "[", "{", "?"});
  return Dynamo::matchASymbol(refused, s);
}

bool InputField::acceptsCodePoint(int code) {
  if (code < 32 || (code >= 0x7F && code < 0xA0)) return false;  // C0, DEL and C1 controls
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  if ((code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE) return false;
  // The fonts draw through the code page: a character it has no place for would show as nothing,
  // and two names that differ only by it would look the same.
  const Value codePage = Context::lookup(ORV_SYM("cpMapping"));
  if (const rt::IntHash* table = codePage.intHash(); table && !table->exists(code)) return false;
  return !isRefused(display::bitmapfont::encodeUtf8(code));
}

std::string InputField::currentText() const { return text.isNull() ? std::string() : toString(text); }

void InputField::construct(const Value& params) {
  Value fontName = Dynamo::get(params, ORV_SYM("font"));
  if (fontName.isNull()) fontName = Value("comicsFont");
  const Value font = Context::lookup(fontName.sym());
  const Value cursor = caret();
  Value description = rt::record({{"enabled", false},
                                  {"maxChars", MAX_CHARS},
                                  {"cursorPos", 0},
                                  {"text", ""},
                                  {"pivot", Alignment::Center()},
                                  {"guards", guards()},
                                  {"wires", layoutWires()},
                                  {"on", handlers()},
                                  {"children", rt::array({textPart(font, "left", true), cursor, textPart(font, "right", false)})}});
  display::Element::construct(Dynamo::exclude(Dynamo::m(description, params), rt::array({"font"})));
}

Value InputField::guards() {
  Weak<InputField> weak(this);
  return rt::record({
      {"cursorPos", rt::fn([weak](Value v) {
         InputField* f = weak.get();
         const int len = f ? length(f->currentText()) : 0;
         const double want = v.isNumber() ? v.floatValue() : 0;
         const int clamped = std::isnan(want) ? 0 : static_cast<int>(std::clamp(want, 0.0, static_cast<double>(len)));
         return GResult::Constrained(Value(clamped), Value("clamped"));
       })},
      {"text", rt::fn([weak](Value v) {
         InputField* f = weak.get();
         if (v.isNull()) return GResult::Valid();
         if (!v.isString() || !validUtf8(v.str())) return GResult::Invalid(Value("notText"));
         if (f && length(v.str()) > f->maxChars) return GResult::Invalid(Value("tooLong"));
         return GResult::Valid();
       })},
  });
}

Value InputField::handlers() {
  // The window sends typed text only while asked, and the field holds no focus that would ask for it:
  // it asks itself while it takes keys.
  auto askForText = [](Element& e, bool on) {
    platform::Stage* stage = e.display() ? e.display()->stage() : nullptr;
    if (stage && stage->host()) stage->host()->setTextInput(on);
  };
  return rt::record({
      {"reset", bound([](InputField& e, const Value& v) { e.reset(v); })},
      {"enabled", bound([askForText](Element& e, const Value& v) { askForText(e, toBool(v)); })},
      {"stage", bound([askForText](InputField& e, const Value& v) {
         if (!v.isNull() && e.enabled) askForText(e, true);
       })},
      {"context.pressed.keyCode",
       bound([](InputField& e, const Value& k) { e.editKey(static_cast<int>(numericValue(k))); })},
      {"context.pressed.charCode",
       bound([](InputField& e, const Value& c) { e.typeChar(static_cast<int>(numericValue(c))); })},
  });
}

bool InputField::writeText(const std::string& t) {
  return GResult::caseOf(call(ORV_SYM("text"), Value(t))) != GResult::Case::Invalid;
}

void InputField::reset(const Value& v) {
  call(ORV_SYM("cursorPos"), Value(0));
  call(ORV_SYM("text"), v);
  if (v.isString() && !v.str().empty()) call(ORV_SYM("cursorPos"), Value(length(v.str())));
}

void InputField::editKey(int keyCode) {
  if (!enabled) return;
  const std::string t = currentText();
  switch (keyCode) {
    case 46:  // Delete: the character after the caret
      if (!t.empty() && cursorPos < length(t)) writeText(sub(t, 0, Value(cursorPos)) + sub(t, cursorPos + 1));
      break;
    case 37:
      call(ORV_SYM("cursorPos"), Value(cursorPos - 1));
      break;
    case 39:
      call(ORV_SYM("cursorPos"), Value(cursorPos + 1));
      break;
    default:
      break;
  }
}

void InputField::typeChar(int charCode) {
  if (!enabled) return;
  const std::string t = currentText();
  const int cp = cursorPos;
  if (charCode == 8) {
    if (!t.empty() && cp > 0) {
      call(ORV_SYM("cursorPos"), Value(cp - 1));
      writeText(sub(t, 0, Value(cp - 1)) + sub(t, cp));
    }
    return;
  }
  if (ignoredRawCode(charCode) || !acceptsCodePoint(charCode)) return;
  const int mapped = display::Text::englishToUnicode(charCode);
  if (!acceptsCodePoint(mapped)) return;
  // The caret follows only a text that was taken: a full field keeps both.
  if (!writeText(sub(t, 0, Value(cp)) + display::bitmapfont::encodeUtf8(mapped) + sub(t, cp))) return;
  call(ORV_SYM("cursorPos"), Value(cp + 1));
}

}  // namespace orv::game::interfaces
