/*
 * Shows text through an engine text field or through a child strip of bitmap glyphs, and
 * `construct` picks the mode by whether a glyph table was given. In field mode the element's keys
 * are bound to handlers that write to the field; those that can resize the text call
 * `textUpdated`, which measures the field and calls `dimensions`, which sizes it. In glyph mode no
 * such handlers are installed: the strip's wires read the element's keys, lay the text out and
 * hand the drawn size back as `textDimensions`. Both layout and measuring use the code-page table
 * found in the context.
 */
#include "framework/display/Text.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Wire.h"
#include "framework/closures/ProxyHook.h"
#include "framework/containers/CUpdate.h"
#include "framework/display/Alignment.h"
#include "framework/display/BitmapFont.h"
#include "framework/display/Glyphs.h"
#include "framework/display/Horizontal.h"
#include "platform/display/Stage.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Reflect.h"

namespace orv::display {

namespace {

// The text field properties that `textParams` may name.
void textWriteFieldProperty(platform::TextField& f, Sym key, const Value& v) {
  // Writes straight to the field, so the element's own keys of the same name do not follow.
  // Colours keep their low 24 bits: 0xFF336699 becomes 0x336699, and −1 becomes 0xFFFFFF.
  const std::string& k = key.str();
  if (k == "text") f.setText(v.isNull() ? std::string() : toString(v));
  else if (k == "textColor") f.setTextColor(static_cast<uint32_t>(v.intValue()) & 0xFFFFFF);
  else if (k == "selectable") f.setSelectable(toBool(v));
  else if (k == "multiline") f.setMultiline(toBool(v));
  else if (k == "wordWrap") f.setWordWrap(toBool(v));
  else if (k == "maxChars") f.setMaxChars(v.intValue());
  else if (k == "border") f.setBorder(toBool(v));
  else if (k == "borderColor") f.setBorderColor(static_cast<uint32_t>(v.intValue()) & 0xFFFFFF);
  else if (k == "background") f.setBackground(toBool(v));
  else if (k == "backgroundColor") f.setBackgroundColor(static_cast<uint32_t>(v.intValue()) & 0xFFFFFF);
  else if (k == "embedFonts") f.setEmbedFonts(toBool(v));
  else if (k == "width") f.setWidth(v.floatValue());
  else if (k == "height") f.setHeight(v.floatValue());
  else if (k == "x") f.setX(v.floatValue());
  else if (k == "y") f.setY(v.floatValue());
  else if (k == "alpha") f.setAlpha(rt::Conv<double>::from(v));
  else if (k == "visible") f.setVisible(toBool(v));
  else if (k == "mouseEnabled") f.setMouseEnabled(toBool(v));
  // Like a merge into an object of a class, a name the field does not have is skipped.
}

// Builds a new format that sets just the properties the record names; other names are ignored. A
// null entry is skipped before any conversion, so that property stays as a fresh `TextFormat` has
// it.
rt::Ref<platform::TextFormat> textFormatOf(const Value& record) {
  auto f = rt::make<platform::TextFormat>();
  Dynamo::iterate(record, [&](Sym key, const Value& v) {
    if (v.isNull()) return;
    const std::string& k = key.str();
    if (k == "font") f->setFont(toString(v));
    else if (k == "size") f->setSize(v.floatValue());
    else if (k == "color") f->setColor(static_cast<uint32_t>(v.intValue()) & 0xFFFFFF);
    else if (k == "bold") f->setBold(toBool(v));
    else if (k == "italic") f->setItalic(toBool(v));
    else if (k == "underline") f->setUnderline(toBool(v));
    else if (k == "align") f->setAlign(toString(v));
    else if (k == "leading") f->setLeading(v.floatValue());
    else if (k == "letterSpacing") f->setLetterSpacing(v.floatValue());
  });
  return f;
}

// The reaction of the strip's `lines` wire: the text laid out against the element's width.
Value textLayoutReaction(const Value& args) {
  // These five names are the ones the `Let` conditions in `construct` bind, so a rename must be
  // made in both places.
  Value glyphs = Dynamo::get(args, ORV_SYM("glyphs"));
  Value mult = Dynamo::get(args, ORV_SYM("mult"));
  Value intv = Dynamo::get(args, ORV_SYM("intv"));
  Value dim = Dynamo::get(args, ORV_SYM("dim"));
  Value text = Dynamo::get(args, ORV_SYM("text"));
  // A null `multiline` counts as false and a null spacing as none.
  Value table = Context::lookup(ORV_SYM("cpMapping"));
  std::string content = text.isNull() ? std::string() : text.isString() ? text.str() : toString(text);
  // Breaking lines needs just the horizontal measures, so the y of both points is left out: for
  // dimensions (200, 50) the width to fit is 200 and the 50 plays no part.
  std::vector<std::string> lines = bitmapfont::layoutLines(glyphs.dict(), toBool(mult), intv.pointValue().x,
                                                           dim.pointValue().x, content, table.intHash());
  auto out = rt::Array::make();
  out->items().reserve(lines.size());
  for (auto& l : lines) out->push(Value(l));
  return Value(out);
}

}  // namespace

ORV_DEFINE_CLASS(Text, "display.Text") {
  c.field("tField", &Text::tField_, rt::keepsObject)
      .field("editable", &Text::editable_)
      .field("interval", &Text::interval_)
      .field("multiline", &Text::multiline_)
      .field("text", &Text::text_)
      .field("textAlign", &Text::textAlign_)
      .field("multiAlign", &Text::multiAlign_)
      .field("textDimensions", &Text::textDimensions_);
  // The statics are wrapped in lambdas that leave out the last, defaulted argument. Callers by
  // name therefore cannot name the font or source file, and messages show the default, such as
  // "Bitmap font".
  c.staticMethod("createFont", [](Value d, Value b) { return Text::createFont(d, b); })
      .staticMethod("setCodePage", [](std::string t) { Text::setCodePage(t); })
      .staticMethod("setInputMap", [](std::string t) { Text::setInputMap(t); })
      .staticMethod("unicodeToCodePage", [](std::string t) { return Text::unicodeToCodePage(t); })
      .staticMethod("englishToUnicode", [](int code) { return Text::englishToUnicode(code); });
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Text>(rt::arg(a, 0))); });
}

Value Text::createFont(const Value& description, const Value& bitmap, const std::string& font) {
  return bitmapfont::createFont(description, Ref<platform::BitmapData>(bitmap.as<platform::BitmapData>()), font);
}

void Text::setCodePage(const std::string& text, const std::string& source) { bitmapfont::setCodePage(text, source); }

void Text::setInputMap(const std::string& text, const std::string& source) { bitmapfont::setInputMap(text, source); }

std::string Text::unicodeToCodePage(const std::string& text) { return bitmapfont::unicodeToCodePage(text); }

int Text::englishToUnicode(int code) { return bitmapfont::englishToUnicode(code); }

void Text::construct(const Value& params) {
  Ref<Text> self(this);
  multiline_ = true;
  Value glyphs = Dynamo::get(params, ORV_SYM("glyphs"));
  Value description;
  if (glyphs.isNull()) {
    // The field must exist before `Element::construct` applies the description, since the handlers
    // it carries dereference `tField_`.
    tField_ = rt::make<platform::TextField>();
    description = rt::record({{"pivot", Alignment::Center()},
                              {"on", fieldHandlers()},
                              {"selectable", false},
                              {"autoBounds", true},
                              {"display", Value(tField_)}});
  } else {
    // The reaction takes the glyph table and spacing from the strip itself, and the text, width
    // and multiline flag from the parent. The strip's `interval` is in turn filled from the parent
    // by the wires below.
    Value lines = Value(Wire::make(WireIn::And(rt::array({WireIn::Let("glyphs", "glyphs"),
                                                         WireIn::Let("parent.multiline", "mult"),
                                                         WireIn::Let("interval", "intv"),
                                                         WireIn::Let("parent.dimensions", "dim"),
                                                         WireIn::Let("parent.text", "text")})),
                                   Value(rt::fn([](Value args) { return textLayoutReaction(args); }))));
    // Entries named after a strip key read from the parent; the last one runs the other way and
    // writes the strip's `dimensions` to the parent. `textAlign` feeds both `pivot` and
    // `alignment`, so one value names the point on the strip and the point on the parent.
    Value wires = rt::record({{"lines", lines},
                              {"pivot", "parent.textAlign"},
                              {"alignment", "parent.textAlign"},
                              {"multiAlign", "parent.multiAlign"},
                              {"interval", "parent.interval"},
                              {"parent.textDimensions", "dimensions"}});
    // `utfInput` is off because the lines the reaction delivers are already code-page bytes.
    strip_ = Entity::create<Glyphs>(rt::record({{"utfInput", false}, {"glyphs", glyphs}, {"wires", wires}}));
    description = rt::record({});
  }
  static const Value constructorKeys = rt::array({"glyphs"});
  // `glyphs` is withheld from the base class: it has served to choose the mode, and in glyph mode
  // the strip already holds it.
  Element::construct(Dynamo::m(Dynamo::m(rt::record({{"multiline", true}}), description),
                               Dynamo::exclude(params, constructorKeys)));
  if (strip_) {
    // The strip is added after `Element::construct`, so that the element's own values are in place
    // when the `parent.` wires read them.
    call(ORV_SYM("children"), containers::CUpdate::Append(rt::array({Value(strip_)})));
    // The strip's wire wrote its size while the path to this element was still waiting; that
    // stale write lands after the first layout's, so the size is copied once more here.
    call(ORV_SYM("textDimensions"), Value(strip_->dimensions()));
    return;
  }
  // Measures the field once in any case, so it gets a fitting size even when no parameter led to
  // `textUpdated`, as when no text was given.
  call(ORV_SYM("textUpdated"), Value());
  // After a user edit the new string goes to the `text` key first, so whoever reacts to
  // `textChanged` finds it there.
  remember(closures::ProxyHook::native(tField_, "change", rt::whileAlive(this, [](Text& t, const Value&) {
                                         t.call(ORV_SYM("text"), Value(t.tField_->text()));
                                         t.call(ORV_SYM("textChanged"), Value());
                                         t.call(ORV_SYM("textUpdated"), Value());
                                       })));
}

// Measures with the same glyphs, x spacing and code-page table as `textLayoutReaction`, so the
// result agrees with where lines break. The cast gives null when there is no strip, and an
// `interval` that is not a point, such as null, counts as no spacing.
double Text::lineWidth(std::string_view line) const {
  auto* strip = dynamic_cast<Glyphs*>(strip_.get());
  if (!strip) return 0;
  const Value table = Context::lookup(ORV_SYM("cpMapping"));
  const double spacing = interval_.isPoint() ? interval_.pointValue().x : 0;
  return bitmapfont::lineWidth(strip->glyphTable().dict(), spacing, line, table.intHash());
}

// Handlers for the `on` entry of the field-mode description, keyed by the element key they react
// to. `text`, `textParams` and `textFormat` call `updated` last, because measuring any earlier
// would size the field for its old content.
Value Text::fieldHandlers() {
  auto field = [](Text& e) -> platform::TextField& { return *e.tField_; };
  auto updated = [](Element& e) { e.call(ORV_SYM("textUpdated"), Value()); };
  return rt::record({
      {"text", bound([=](Text& e, const Value& v) {
         field(e).setText(v.isNull() ? std::string() : toString(v));
         updated(e);
       })},
      {"textParams", bound([=](Text& e, const Value& v) {
         Dynamo::iterate(v, [&](Sym k, const Value& x) { textWriteFieldProperty(field(e), k, x); });
         updated(e);
       })},
      {"editable", bound([=](Text& e, const Value& v) {
         // Only a boolean true makes an input field; null and values of other types give a dynamic
         // one.
         field(e).setType(v.isBool() && v.boolValue() ? platform::TextFieldType::Input : platform::TextFieldType::Dynamic);
       })},
      {"selectable", bound([=](Text& e, const Value& v) { field(e).setSelectable(toBool(v)); })},
      {"multiline", bound([=](Text& e, const Value& v) { field(e).setMultiline(toBool(v)); })},
      {"maxChars", bound([=](Text& e, const Value& v) { field(e).setMaxChars(v.intValue()); })},
      {"textColor", bound([=](Text& e, const Value& v) {
         field(e).setTextColor(static_cast<uint32_t>(v.intValue()) & 0xFFFFFF);
       })},
      {"textFormat", bound([=](Text& e, const Value& v) {
         auto format = textFormatOf(v);
         platform::TextField& f = field(e);
         // An empty field has no characters to format, so the format becomes its default instead.
         if (f.text().empty()) f.setDefaultTextFormat(*format);
         else f.setTextFormat(*format);
         updated(e);
       })},
      {"dimensions", bound([=](Text& e, const Value& v) {
         // The size comes from the element, not from `v`. This handler must not call
         // `textUpdated`, which itself calls `dimensions`: the two would call each other without
         // end while `autoBounds_` is on.
         Point p = e.dimensions();
         field(e).setWidth(p.x);
         field(e).setHeight(p.y);
       })},
      {"textUpdated", bound([=](Text& t, const Value&) {
         if (!t.autoBounds_) return;
         platform::TextField& f = field(t);
         // The margins are added to the measured text: 100 × 20 gives 104 × 22, or 116 × 22 when
         // editable. With `autoBounds_` off, this is never reached and the size stays as set.
         t.call(ORV_SYM("dimensions"), Value(Point{f.textWidth() + (t.editable_ ? 16 : 4), f.textHeight() + 2}));
       })},
      {"select", bound([=](Text& e, const Value& v) {
         platform::TextField& f = field(e);
         // Focus can be set only through a stage; a field that is not on one still gets its
         // selection.
         if (platform::Stage* stage = f.stage()) stage->setFocus(&f);
         // Selection ends are exclusive in our text field: all of it is (0, length), the caret
         // after the last character (length, length).
         int length = f.length();
         // For "hello", true selects (0, 5), while null and false put the caret at (5, 5). A
         // record {start: 2} selects (2, 5), since a missing start counts as 0 and a missing
         // finish as the length.
         if (v.isBool() && v.boolValue()) {
           f.setSelection(0, length);
         } else if (v.isNull() || v.isBool()) {
           f.setSelection(length, length);
         } else {
           Value start = Dynamo::get(v, ORV_SYM("start"));
           Value finish = Dynamo::get(v, ORV_SYM("finish"));
           f.setSelection(start.isNull() ? 0 : start.intValue(), finish.isNull() ? length : finish.intValue());
         }
       })},
      {"multiAlign", bound([=](Text& e, const Value& v) {
         // Anything but `Left`, `Right` and `HCenter`, including null and the other horizontal
         // cases, turns auto-sizing off. The cast relies on the `Case` numbers matching the
         // enumeration's index order.
         platform::TextFieldAutoSize size = platform::TextFieldAutoSize::None;
         if (Horizontal::is(v)) {
           switch (static_cast<Horizontal::Case>(v.enumValue()->index())) {
             case Horizontal::Case::Left: size = platform::TextFieldAutoSize::Left; break;
             case Horizontal::Case::Right: size = platform::TextFieldAutoSize::Right; break;
             case Horizontal::Case::HCenter: size = platform::TextFieldAutoSize::Center; break;
             default: break;
           }
         }
         field(e).setAutoSize(size);
       })},
  });
}

}  // namespace orv::display
