/*
 * Loads the text table and the story description through the "config" loader, publishes them in
 * the Context, and looks texts up by key. loc and applyTestMode both read the "loc" entry that
 * loadLocalisation defines, so its loading has to come first. Both load functions call done last,
 * and only if it is a function.
 */
#include "game/Localisation.h"

#include <string>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/resources/Resources.h"
#include "game/Fonts.h"
#include "runtime/Array.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Trace.h"

namespace orv::game::localisation {

using closures::HookRef;
using rt::Ref;
using rt::Sym;

namespace {

Ref<resources::Resources> configLoader() {
  auto* loader = Context::lookup(ORV_SYM("config")).as<resources::Resources>();
  if (!loader) throw rt::Error("There is no loader \"config\" in the context");
  return Ref<resources::Resources>(loader);
}

}  // namespace

Value loc(const Value& key) {
  if (key.isString()) {
    if (key.str().empty()) return key;
    // Sym's own key, not a path: the table is a plain map, so a dot stays part of the name.
    const Value text = Dynamo::get(Context::lookup(ORV_SYM("loc")), key.sym());
    // A null from the table is passed on as null, not replaced by the key; a number or other value
    // is turned into text.
    if (text.isNull() || text.isString()) return text;
    return Value(toString(text));
  }
  if (const rt::Array* keys = key.array()) {
    std::string joined;
    bool first = true;
    // A copy: a lookup cannot change the array, but the caller's array may be shared.
    for (const Value& k : std::vector<Value>(keys->items())) {
      // The space goes in before the text is known, so a missing text still leaves its separator:
      // "A", a missing text and "B" give "A" and "B" with two spaces between them.
      if (!first) joined += ' ';
      first = false;
      const Value text = loc(k);
      if (!text.isNull()) joined += text.str();
    }
    return Value(joined);
  }
  throw rt::Error("Invalid loc key " + toString(key));
}

HookRef loadLocalisation(const Value& /*ignored*/, const Value& done) {
  return configLoader()->lookup("localization", Value(rt::fn([done](Value table) {
    ORV_TRACE("loc loaded");
    // Defined before the code page loads, so the table is in place by the time done runs.
    Context::define(ORV_SYM("loc"), table);
    fonts::loadCodePage(table, Value(rt::fn([done, table] {
      if (done.isFunction()) done(table);
    })));
  })));
}

HookRef loadStory(const Value& /*ignored*/, const Value& done) {
  return configLoader()->lookup("story/description", Value(rt::fn([done](Value description) {
    ORV_TRACE("story loaded");
    const Value content = Dynamo::get(description, ORV_SYM("content"));
    const Value bindings = Dynamo::get(description, ORV_SYM("bindings"));
    // A part the description lacks is not defined here, so an earlier value of that name stays.
    if (!content.isNull()) Context::define(ORV_SYM("storyDescription"), content);
    if (!bindings.isNull()) Context::define(ORV_SYM("storyBindings"), bindings);
    if (done.isFunction()) done(description);
  })));
}

void applyTestMode() {
  const Value mode = Dynamo::get(Context::lookup(ORV_SYM("loc")), ORV_SYM("testMode"));
  Context::call(ORV_SYM("testMode"), mode.isNull() ? Value(false) : mode);
}

}  // namespace orv::game::localisation
