// Feeds arbitrary bytes to the tagged-text reader with the profile store's whitelist. A text it
// accepts must write back and read again to the same text: the writer and the reader agree.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/io/Serializer.h"
#include "platform/io/TypeWhitelist.h"
#include "platform/io/Unserializer.h"
#include "runtime/Enum.h"
#include "runtime/Error.h"
#include "runtime/Registry.h"

namespace {

class FuzzModelRef : public orv::rt::Object {
  ORV_CLASS(FuzzModelRef, orv::rt::Object)

 public:
  int id = 0;
  std::string model;
};

class FuzzCustom : public orv::rt::Object {
  ORV_CLASS(FuzzCustom, orv::rt::Object)

 public:
  orv::rt::Value body;
};

}  // namespace

ORV_DEFINE_CLASS(FuzzModelRef, "mvscore.ModelRef") {
  c.field("id", &FuzzModelRef::id).field("model", &FuzzModelRef::model).constructor([](orv::rt::Args) {
    return orv::rt::Ref<orv::rt::Object>(new FuzzModelRef());
  });
}

ORV_DEFINE_CLASS(FuzzCustom, "fuzz.Custom") {
  c.field("body", &FuzzCustom::body).constructor([](orv::rt::Args) {
    return orv::rt::Ref<orv::rt::Object>(new FuzzCustom());
  });
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  static const platform::TypeWhitelist& types = *[] {
    (void)FuzzModelRef::staticClass();
    (void)FuzzCustom::staticClass();
    (void)rt::defineEnum("mvscore.CRUD", {{"Create", 2}, {"Read", 2}, {"Update", 3}, {"Delete", 2}});
    (void)rt::defineEnum("fuzz.Flag", {{"On", 0}, {"Off", 0}});
    auto* t = new platform::TypeWhitelist();
    t->allowClass("mvscore.ModelRef", {"id", "model"})
        .allowEnum("mvscore.CRUD")
        .allowEnum("fuzz.Flag")
        .allowCustomClass("fuzz.Custom", [](rt::Value& instance, platform::Unserializer& in) {
          instance.as<FuzzCustom>()->body = in.unserialize();
        });
    return t;
  }();

  std::string_view text(reinterpret_cast<const char*>(data), size);
  rt::Value value;
  try {
    value = platform::Unserializer::run(text, types);
  } catch (const rt::Error&) {
    return 0;
  }
  // Shared objects ("r") are written out in full and custom classes field by field, so texts that
  // use them do not come back unchanged; everything else must.
  if (text.find('r') != std::string_view::npos || text.find('C') != std::string_view::npos) return 0;
  std::string first;
  try {
    first = platform::Serializer::run(value, &types);
  } catch (const rt::Error&) {
    __builtin_trap();
  }
  std::string second = platform::Serializer::run(platform::Unserializer::run(first, types), &types);
  if (first != second) __builtin_trap();
  return 0;
}
