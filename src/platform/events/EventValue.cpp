/*
 * Turns an engine event into a record whose fields dynamic code can read by name. The common
 * fields are set first, then the event's concrete class decides which others are added.
 */
#include "platform/events/EventValue.h"

#include "platform/events/EventDispatcher.h"
#include "platform/events/HTTPStatusEvent.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/events/MouseEvent.h"
#include "runtime/Dict.h"

namespace orv::platform {

rt::Value eventValue(Event& e) {
  auto r = rt::Dict::makeRecord();
  // Interned: event types are few, and the enter-frame event comes every frame.
  r->set("type", rt::Value(rt::Sym(e.typeName())));
  // Both pointers are read at the time of the call, so the record has to be made while the event
  // is being dispatched.
  r->set("target", rt::Value(static_cast<rt::Object*>(e.target())));
  r->set("currentTarget", rt::Value(static_cast<rt::Object*>(e.currentTarget())));
  // At most one branch applies; an event of another class keeps just the three common fields.
  if (auto* m = dynamic_cast<MouseEvent*>(&e)) {
    r->set("stageX", m->stageX);
    r->set("stageY", m->stageY);
    r->set("localX", m->localX);
    r->set("localY", m->localY);
    r->set("delta", m->delta);
    r->set("buttonDown", m->buttonDown);
    r->set("ctrlKey", m->ctrlKey);
    r->set("altKey", m->altKey);
    r->set("shiftKey", m->shiftKey);
  } else if (auto* k = dynamic_cast<KeyboardEvent*>(&e)) {
    r->set("keyCode", k->keyCode);
    r->set("charCode", k->charCode);
    r->set("ctrlKey", k->ctrlKey);
    r->set("altKey", k->altKey);
    r->set("shiftKey", k->shiftKey);
  } else if (auto* h = dynamic_cast<HTTPStatusEvent*>(&e)) {
    r->set("status", h->status);
  }
  return rt::Value(r);
}

}  // namespace orv::platform
