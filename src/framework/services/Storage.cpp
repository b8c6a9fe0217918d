#include "framework/services/Storage.h"

#include <exception>
#include <limits>
#include <string>

#include "framework/Dynamo.h"
#include "framework/containers/CUpdate.h"
#include "framework/mvscore/CRUD.h"
#include "framework/mvscore/ModelRef.h"
#include "platform/io/Files.h"
#include "platform/io/Serializer.h"
#include "platform/io/TypeWhitelist.h"
#include "platform/io/Unserializer.h"
#include "runtime/IntHash.h"
#include "runtime/List.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace orv::services {

using mvscore::CRUD;

ORV_DEFINE_CLASS(Storage, "services.Storage") {
  c.property("_models", [](Storage& s) { return Value(s.models_); })
      .field("fileName", &Storage::fileName)
      .method("sync", &Storage::sync)
      .method("syncFirst", &Storage::syncFirst);
  c.constructor([](rt::Args a) { return Ref<Object>(Service::create<Storage>(rt::arg(a, 0))); });
}

const platform::TypeWhitelist& Storage::types() {
  static const platform::TypeWhitelist whitelist = [] {
    platform::TypeWhitelist w;
    w.allowClass("mvscore.ModelRef", {"id", "model"}, [] { return Value(rt::make<mvscore::ModelRef>()); })
        .allowEnum("mvscore.CRUD");
    return w;
  }();
  return whitelist;
}

namespace {

Value pathOf(const Value& model, const Value& id) { return rt::array({model, id}); }

}  // namespace

void Storage::construct(const Value& config) {
  models_ = rt::make<containers::Hierarchy>(
      rt::array({containers::ContainerMode::Hash(), containers::ContainerMode::IntHash()}));
  Service::construct(config);
}

void Storage::rApply(const Value& message) {
  Ref<Storage> keep(this);
  const bool update = CRUD::is(message) && CRUD::caseOf(message) == CRUD::Case::Update;
  Value path, data;
  if (update) {
    path = pathOf(CRUD::arg(message, 0), CRUD::arg(message, 1));
    data = CRUD::arg(message, 2);
    models_->apply(path, data);
  }
  emit(ORV_SYM("data"), message);
  // A model made by the replay may announce its defaults while it is constructed; they must not
  // override what the file says, so the file's keys are merged back over them.
  if (update) {
    Value now = models_->lookup(path);
    if (!now.isNull() && !now.same(data))
      models_->apply(path, Dynamo::mergeTrees(rt::array({now, data}), Value(false)));
  }
}

void Storage::apply(const Value& message) {
  if (!CRUD::is(message)) return;
  Ref<Storage> keep(this);
  Value path = pathOf(CRUD::arg(message, 0), CRUD::arg(message, 1));
  switch (CRUD::caseOf(message)) {
    case CRUD::Case::Create:
    case CRUD::Case::Read:
      return;
    case CRUD::Case::Update: {
      // Maps merge key by key; lists, references and atoms are replaced whole.
      Value old = models_->lookup(path);
      models_->apply(path, Dynamo::mergeTrees(rt::array({old, CRUD::arg(message, 2)}), Value(false)));
      break;
    }
    case CRUD::Case::Delete:
      models_->drop(path);
      break;
  }
  emit(ORV_SYM("rData"), message);
}

Value Storage::record(const std::string& model, int id) { return models_->lookup(rt::array({Value(model), Value(id)})); }

std::string Storage::serialize() {
  // Each record goes to the front, so the file lists them in the reverse of the walk.
  auto list = rt::List::make();
  Value byKey = models_->lookup(Value());
  if (rt::Dict* keys = byKey.dict())
    for (const auto& k : keys->entries())
      if (rt::IntHash* ids = k.value.intHash())
        for (const auto& i : ids->entries()) list->push(CRUD::Update(Value(k.key), Value(i.key), i.value));
  return platform::Serializer::run(Value(list), &types());
}

bool Storage::sync() {
  Ref<Storage> keep(this);
  try {
    platform::Files::writeText(fileName, serialize());
  } catch (const std::exception& e) {
    // The old file is intact and the records stay here, so the next save writes them; a save
    // never ends the game.
    ORV_TRACE(std::string("SYNC FAILED >> ") + e.what());
    return false;
  }
  return true;
}

namespace {

bool validId(int id) { return id >= 0 && id != std::numeric_limits<int32_t>::max(); }

/// The first reference in a record whose id the model store cannot take, or null.
const mvscore::ModelRef* badReference(const Value& v) {
  if (auto* ref = v.as<mvscore::ModelRef>()) return validId(ref->id) ? nullptr : ref;
  if (v.isTree()) {
    for (const auto& e : v.dict()->entries())
      if (auto* bad = badReference(e.value)) return bad;
  } else if (v.isListLike()) {
    for (const Value& item : rt::itemsOf(v))
      if (auto* bad = badReference(item)) return bad;
  }
  return nullptr;
}

/// Checks that a replayed entry is a message the model store handles, with a text key, an integer
/// id and, for an update, a record; throws the text of what is wrong.
void checkEntry(const Value& entry, size_t index, const std::string& file) {
  auto bad = [&](const std::string& what) {
    throw rt::Error("Invalid store entry " + std::to_string(index) + " in " + file + ": " + what);
  };
  if (!CRUD::is(entry)) bad("not a model message but " + rt::toString(entry));
  if (CRUD::caseOf(entry) == CRUD::Case::Create) throw rt::Error("Can't create model by another service request");
  if (!CRUD::arg(entry, 0).isString()) bad("the model key is not a text");
  const Value& id = CRUD::arg(entry, 1);
  if (!id.isInt()) bad("the id is not an integer");
  if (!validId(id.intValue())) bad("the id " + std::to_string(id.intValue()) + " is out of range");
  if (CRUD::caseOf(entry) == CRUD::Case::Update) {
    const Value& data = CRUD::arg(entry, 2);
    if (!data.isNull() && !data.isTree()) bad("the record is not a map");
    if (const mvscore::ModelRef* ref = badReference(data))
      bad("the reference to " + ref->model + " " + std::to_string(ref->id) + " is out of range");
  }
}

}  // namespace

bool Storage::syncFirst() {
  Ref<Storage> keep(this);
  ORV_TRACE("SYNC >> 1");
  std::optional<Value> entries = read();
  if (!entries) return false;
  replay(*entries);
  return true;
}

std::optional<Value> Storage::read() {
  if (!platform::Files::occupied(fileName)) return std::nullopt;
  ORV_TRACE("SYNC >> 2");
  // A store is small: a device or a FIFO in its place would be read for ever, a huge file at once.
  std::string text = platform::Files::readText(fileName, kMaxFileBytes);
  ORV_TRACE("SYNC >> 3");
  return platform::Unserializer::run(text, types(), fileName);
}

void Storage::replay(const Value& entries) {
  Ref<Storage> keep(this);
  // The whole file is checked before anything is replayed, so a damaged file leaves the models as
  // they were.
  if (!entries.isList()) throw rt::Error("Invalid store " + fileName + ": the content is not a list");
  size_t index = 0;
  for (const Value& entry : entries.list()->items()) checkEntry(entry, index++, fileName);
  ORV_TRACE("SYNC >> 4");
  std::vector<Value> items(entries.list()->items().begin(), entries.list()->items().end());
  for (const Value& entry : items) rApply(entry);
  ORV_TRACE("SYNC >> 5");
}

}  // namespace orv::services
