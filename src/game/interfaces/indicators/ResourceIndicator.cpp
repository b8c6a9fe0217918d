/*
 * Builds the counter of one resource and ties it to the level's amount of that resource.
 * Construction gathers the child clips, the wires and the handlers into one record and hands it to
 * `Element::construct`; after that everything runs on events. An amount from the level takes two
 * routes: a wire turns it into the text beside the icon, and a handler decides whether the counter
 * is `active`. `reset` sends a zero down the same routes before it settles `active` from a context
 * list.
 */
#include "game/interfaces/indicators/ResourceIndicator.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Wire.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Glyphs.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "framework/display/ui/Button.h"
#include "game/shell/Localisation.h"
#include "game/interfaces/widgets/AmountText.h"
#include "game/interfaces/indicators/IndicatorRowKit.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv::game::interfaces {

using display::Alignment;
using display::Horizontal;
using display::Vertical;
using rt::array;
using rt::record;

ORV_DEFINE_CLASS(ResourceIndicator, "tests.orvathil.interfaces.ResourceIndicator") {
  describeRow(c);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<ResourceIndicator>(rt::arg(a, 0))); });
}

namespace {

constexpr double kActiveShift = 70;
constexpr double kStep = 80;
constexpr double kRowY = 20;
constexpr int kTestModeGift = 30;

// A null list holds nothing, and items that are not strings never match. The walk does not stop at
// a match, so `found` has to keep its value over the later items.
bool listHolds(const Value& list, const std::string& name) {
  bool found = false;
  if (list.isNull()) return false;
  rt::forEachItem(list, [&](const Value& v) { found = found || (v.isString() && v.str() == name); });
  return found;
}

}  // namespace

void ResourceIndicator::construct(const Value& params) {
  // Keeps a counted reference for the whole of construction, so that references taken and dropped
  // meanwhile cannot bring the count to zero.
  Ref<ResourceIndicator> self(this);
  resetRow(kStep);
  const Value resource = Dynamo::get(params, ORV_SYM("resource"));
  resource_ = resource.isNull() ? std::string() : toString(resource);

  // The icon gets a frame for every resource in the context, keyed by the resource's name: "wood"
  // would map to "interface/icons/wood". "icon.frame" below then picks this counter's own by
  // `resource_`. Without the context list the record stays empty.
  auto icons = rt::Dict::makeRecord();
  const Value resources = Context::lookup(ORV_SYM("resources"));
  if (!resources.isNull())
    rt::forEachItem(resources, [&](const Value& r) { icons->set(Sym(toString(r)), Value("interface/icons/" + toString(r))); });
  Value back = Value(Entity::create<display::Clip>(
      record({{"name", "back"}, {"frames", "interface/arrowPanel"}, {"pivot", Alignment::B(Horizontal::R(Value(0.65)), Vertical::VCenter())}})));
  Value icon = Value(Entity::create<display::Clip>(record({{"name", "icon"},
                                                          {"x", 10},
                                                          {"slowdown", 3},
                                                          {"traits", array({Value(Entity::create<display::ui::Button>())})},
                                                          {"wires", record({{"paused", "context.paused"}})},
                                                          {"frames", Value(icons)}})));
  Value value = Value(Entity::create<display::Glyphs>(Dynamo::m(
      Context::lookup(ORV_SYM("interfaceFont")), record({{"name", "value"}, {"x", -7}, {"y", -7}, {"lines", array({"0"})}}))));

  // The row kit's record is extended in place, so the wires that place the counter in its row stay
  // beside the ones added here.
  Value wires = rowMemberWires(kActiveShift, Value(kRowY));
  wires.dict()->set(ORV_SYM("amount"), Value("context.level.level." + resource_));
  // The text is wired to the counter's own `amount`, not to the level directly; a null amount is
  // formatted as 0.
  wires.dict()->set(ORV_SYM("value.lines"), Value(Wire::make(Value("amount"), Value(rt::fn([](Value args) {
                                                              const Value amount = Dynamo::get(args, ORV_SYM("p0"));
                                                              return amountLines(amount.isNull() ? Value(0) : amount);
                                                            })))));
  Value defaults = record({
      {"name", Value(resource_)},
      {"traits", array({Value(Entity::create<Realtime>())})},
      {"on",
       record(
           {{"reset", bound([](ResourceIndicator& e, const Value&) { e.reset(); })},
            {"amount", bound([](ResourceIndicator& e, const Value& a) { e.amount(a); })},
            {"icon.mouseOver", bound([](ResourceIndicator& indicator, const Value&) {
               indicator.showHint(ORV_SYM("icon"), {0, 30}, localisation::loc(Value(indicator.resource_)));
             })},
            {"icon.mouseOut", bound([](ResourceIndicator& e, const Value&) { e.hideHint(); })},
            {"icon.click", bound([](ResourceIndicator& e, const Value&) { e.testClick(); })}})},
      {"wires", wires},
      {"children", array({back, icon, value})},
      {"icon.frame", Value(resource_)},
  });
  // `params` is merged over the defaults, so a caller can replace any of them. `resource` is taken
  // out because it has been used up above: it lives on as `name`, as the icon's frame and in the
  // wire's path.
  Element::construct(Dynamo::m(defaults, Dynamo::exclude(params, array({"resource"}))));
}

// The order matters: the zero amount can switch a spare counter off, and the second call then has
// the last word. A resource that is in both context lists therefore ends active.
void ResourceIndicator::reset() {
  call(ORV_SYM("amount"), Value(0));
  call(ORV_SYM("active"), Value(listHolds(Context::lookup(ORV_SYM("rBasicIndicators")), resource_)));
}

// Anything that is not a number of at least 1, null included, counts as having none. With an
// amount of 3 the counter becomes active; back at 0 a spare resource goes inactive, while for
// other resources `active` is left as it was.
void ResourceIndicator::amount(const Value& amount) {
  if (amount.isNumber() && amount.floatValue() >= 1) {
    call(ORV_SYM("active"), Value(true));
    return;
  }
  const Value spare = Context::lookup(ORV_SYM("rSpareIndicators"));
  if (listHolds(spare, resource_)) call(ORV_SYM("active"), Value(false));
}

// The counter's own `amount` is not written here: the gift goes to the level, and the display
// follows through the wire on the level's counter.
void ResourceIndicator::testClick() {
  if (!toBool(Context::lookup(ORV_SYM("testMode")))) return;
  Context::call(ORV_SYM("level.addResources"), record({{Sym(resource_), kTestModeGift}}));
}

}  // namespace orv::game::interfaces
