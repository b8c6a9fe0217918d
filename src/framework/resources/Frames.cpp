#include "framework/resources/Frames.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/closures/ProxyHook.h"
#include "framework/closures/Requests.h"
#include "platform/io/ByteArray.h"
#include "platform/display/Webp.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/IntHash.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace orv::resources {

using closures::IHook;
using closures::LockPin;
using closures::Pin;
using closures::ProxyHook;
using closures::Requests;
using platform::BitmapData;

namespace {

/// True when a value is non-null and converts to a non-zero integer.
bool framesTruthy(const Value& v) {
  if (v.isNull()) return false;
  double n = numericValue(v);
  return !std::isnan(n) && std::trunc(n) != 0;
}

int framesInt(const Value& v, int otherwise) { return v.isNull() ? otherwise : Value(numericValue(v)).intValue(); }

/// A number of a descriptor's object: an absent one reads 0; one of another kind, or endless, is refused.
double framesNumber(const Value& holder, const char* object, const char* key, const std::string& where) {
  const Value v = Dynamo::get(holder, Sym(key));
  if (v.isNull()) return 0;
  if (!v.isNumber() || !std::isfinite(v.floatValue())) {
    throw rt::Error("A sprite-sheet descriptor's " + where + "\"" + object + "\" \"" + key + "\" is " + toString(v) +
                    "; it must be a number");
  }
  return v.floatValue();
}

/// An object of a descriptor, null when absent; anything but an object is refused.
Value framesObject(const Value& holder, const char* key, const std::string& where) {
  Value v = Dynamo::get(holder, Sym(key));
  if (!v.isNull() && !v.isTree()) {
    throw rt::Error("A sprite-sheet descriptor's " + where + "\"" + key + "\" is " + toString(v) +
                    "; it must be an object");
  }
  return v;
}

/// The largest side of a frame's box: that of the largest picture.
constexpr double kMaxFrameSide = 16384;
/// How far a cell may pass the picture's edge through the rounding of fractional cell sizes.
constexpr double kEdgeSlack = 1e-3;

std::string framesSize(double w, double h) { return rt::formatFloat(w) + " x " + rt::formatFloat(h); }

/// Refuses a frame that cannot show what its sheet holds: a box of no size or larger than any
/// picture, no pixels kept, or kept pixels outside the picture or outside the frame's own box.
void framesCheckFrame(const Frame& f, const BitmapData& image, const std::string& what) {
  const std::string frame = "A sprite-sheet descriptor's " + what;
  if (!(f.width > 0 && f.height > 0 && f.width <= kMaxFrameSide && f.height <= kMaxFrameSide)) {
    throw rt::Error(frame + " is " + framesSize(f.width, f.height) + " pixels; a side must be above 0 and at most " +
                    rt::formatFloat(kMaxFrameSide));
  }
  if (!(f.trimWidth > 0 && f.trimHeight > 0)) {
    throw rt::Error(frame + " keeps " + framesSize(f.trimWidth, f.trimHeight) + " pixels; it must keep some");
  }
  const double W = image.width(), H = image.height();
  if (f.atlasLeft < -kEdgeSlack || f.atlasTop < -kEdgeSlack || f.atlasLeft + f.trimWidth > W + kEdgeSlack ||
      f.atlasTop + f.trimHeight > H + kEdgeSlack) {
    throw rt::Error(frame + " takes " + framesSize(f.trimWidth, f.trimHeight) + " pixels at (" +
                    rt::formatFloat(f.atlasLeft) + ", " + rt::formatFloat(f.atlasTop) + "), outside the " +
                    framesSize(W, H) + " picture");
  }
  if (f.trimLeft < -kEdgeSlack || f.trimTop < -kEdgeSlack || f.trimLeft + f.trimWidth > f.width + kEdgeSlack ||
      f.trimTop + f.trimHeight > f.height + kEdgeSlack) {
    throw rt::Error(frame + " puts " + framesSize(f.trimWidth, f.trimHeight) + " pixels at (" +
                    rt::formatFloat(f.trimLeft) + ", " + rt::formatFloat(f.trimTop) + ") of its " +
                    framesSize(f.width, f.height) + " box, outside it");
  }
}

void framesCheckCount(int64_t n) {
  if (n > Frames::kMaxFrames) {
    throw rt::Error("A sprite-sheet descriptor cuts " + std::to_string(n) + " frames; at most " +
                    std::to_string(Frames::kMaxFrames) + " are allowed");
  }
}

/// Refuses a descriptor no sheet can be cut by: one that is no record, an atlas whose "frames" is
/// neither a list nor an object, or a grid without a cell (its cells would be endless or negative).
void framesCheckDescriptor(const Value& d) {
  if (!d.isTree() && (!d.isObject() || d.isString() || d.isListLike())) {
    throw rt::Error("A sprite-sheet descriptor must be an object, not " + toString(d));
  }
  Value atlas = Dynamo::get(d, ORV_SYM("frames"));
  if (!atlas.isNull()) {
    if (!atlas.isListLike() && !atlas.isTree()) {
      throw rt::Error("A sprite-sheet descriptor's \"frames\" must be a list or an object, not " + toString(atlas));
    }
    return;
  }
  for (const char* key : {"columns", "rows"}) {
    const int n = framesInt(Dynamo::get(d, Sym(key)), 1);
    if (n < 1) {
      throw rt::Error("A sprite-sheet descriptor has " + std::to_string(n) + " " + key + "; at least 1 is needed");
    }
  }
}

/// The entries of an atlas's "frames", each with how an error names it ("frame 3", "frame \"walk\""):
/// an array in order, an object by byte order of its keys.
std::vector<std::pair<std::string, Value>> framesAtlasEntries(const Value& frames) {
  std::vector<std::pair<std::string, Value>> out;
  if (frames.isListLike()) {
    for (const Value& v : rt::itemsOf(frames)) out.emplace_back("frame " + std::to_string(out.size()), v);
    return out;
  }
  if (!frames.isTree()) return out;
  std::vector<const rt::Dict::Entry*> entries;
  for (const auto& e : frames.dict()->entries()) entries.push_back(&e);
  std::sort(entries.begin(), entries.end(),
            [](const rt::Dict::Entry* a, const rt::Dict::Entry* b) { return a->key.str() < b->key.str(); });
  for (const auto* e : entries) out.emplace_back("frame \"" + e->key.str() + "\"", e->value);
  return out;
}

int64_t framesAtlasSize(const Value& frames) {
  if (frames.isArray()) return static_cast<int64_t>(frames.array()->size());
  if (frames.isList()) return static_cast<int64_t>(rt::itemsOf(frames).size());
  if (frames.isTree()) return static_cast<int64_t>(frames.dict()->size());
  return 0;
}

/// The frames a grid descriptor asks for, before any cap; never negative.
int64_t framesGridCount(const Value& d) {
  int64_t count = framesInt(Dynamo::get(d, ORV_SYM("count")), 0);
  if (count == 0) {
    count = int64_t(framesInt(Dynamo::get(d, ORV_SYM("columns")), 1)) * framesInt(Dynamo::get(d, ORV_SYM("rows")), 1);
  }
  return std::max<int64_t>(count, 0);
}

/// The result holder of a normal sequence: empty until every part has loaded.
struct SequenceHolder : rt::Object {
  Ref<FrameSequence> sequence;
};

/// The load of one normal sequence, shared by everyone waiting for it.
struct SequenceLoad : rt::Object {
  Ref<SequenceHolder> holder;
  Ref<Requests> requests;
  Ref<LockPin> pin;
  /// The descriptor loads of the parts.
  Ref<rt::Array> group = rt::Array::make();
  /// The image loads; they are released with the sequence.
  Ref<rt::Array> images = rt::Array::make();
  std::vector<Value> partFrames;
  /// The library's table of loads in progress, and this load's name there.
  rt::Weak<rt::Dict> loads;
  Sym name;
  size_t remaining = 0;
  bool cancelled = false;
  bool ready = false;
};

/// Forgets a load in the library's table of loads in progress.
void framesForget(SequenceLoad& load) {
  Ref<rt::Dict> loads = load.loads.lock();
  if (!loads) return;
  const Value* entry = loads->find(load.name);
  if (entry && entry->object() == &load) loads->remove(load.name);
}

void framesDropAll(const Ref<rt::Array>& hooks) {
  std::vector<Value> items = hooks->items();
  hooks->clear();
  for (const Value& h : items) IHook::dropValue(h);
}

/// A caller's hold on a normal sequence: its request while the sequence loads, and one unit of the
/// cache pin. The last holder of a sequence that is still loading cancels the load and removes the
/// entry, so the next lookup starts afresh instead of waiting for a load nobody runs.
class SequenceHold final : public IHook {
 public:
  SequenceHold(Ref<SequenceLoad> load, Ref<closures::DeferredRequest> request, Ref<rt::Dict> cache, Sym name)
      : load_(std::move(load)), request_(std::move(request)), cache_(std::move(cache)), name_(name) {}
  bool dropped() override { return done_; }
  void drop() override {
    if (done_) return;
    done_ = true;
    Ref<SequenceHold> keep(this);
    if (Ref<closures::DeferredRequest> r = std::move(request_)) r->drop();
    Ref<SequenceLoad> load = std::move(load_);
    Ref<LockPin> pin = load->pin;
    // Two units left: the cache's and this holder's.
    if (!load->ready && !load->cancelled && pin->count() <= 2) {
      load->cancelled = true;
      framesForget(*load);
      const Value* entry = cache_->find(name_);
      if (entry && entry->object() == pin.get()) cache_->remove(name_);
      framesDropAll(load->group);
      framesDropAll(load->images);
      pin->drop();
    }
    pin->drop();
  }

 private:
  Ref<SequenceLoad> load_;
  Ref<closures::DeferredRequest> request_;
  Ref<rt::Dict> cache_;
  Sym name_;
  bool done_ = false;
};

/// Drops the hooks of an array when the pin holding a ready sequence is released.
Value framesReleaseImages(const Ref<rt::Array>& images) {
  return Value(rt::fn([images](Value) { framesDropAll(images); }));
}

/// Empties a loading sequence's queue without calling anyone.
Value framesEmptyQueue() {
  static const Value f = Value(rt::fn([](Value load) {
    if (auto* r = load.as<Requests>()) r->drop();
  }));
  return f;
}

void framesFinish(const Ref<SequenceLoad>& load) {
  if (load->cancelled || load->ready) return;
  auto frames = rt::Array::make();
  for (const Value& list : load->partFrames) {
    if (auto* a = list.array()) {
      for (const Value& f : a->items()) frames->push(f);
    }
  }
  load->ready = true;
  framesForget(*load);
  load->holder->sequence = FrameSequence::make(frames);
  load->pin->load = Value(Pin::make(Value(load->holder->sequence), framesReleaseImages(load->images)));
  // Descriptors now live in the layout table; their loads are no longer needed.
  framesDropAll(load->group);
  load->requests->update();
}

/// Adds a part's frames once both its descriptor and its image have arrived.
struct PartArrival : rt::Object {
  Value descriptor;
  Value image;
  int missing = 2;
  std::string descriptorSource;
};

/// Cuts a part, naming where its descriptor came from when the descriptor is at fault.
Value framesCut(const Value& descriptor, const Value& image, const std::string& descriptorSource) {
  try {
    return Frames::makeFrames(descriptor, Ref<BitmapData>(image.as<BitmapData>()));
  } catch (const rt::Error& e) {
    throw rt::Error(descriptorSource + ": " + e.text());
  }
}

/// The steps of a composed sequence, in order.
struct ProxyStep {
  std::string name;
  bool allFrames = true;
  std::vector<int> indices;
};

void framesProxySteps(const Value& proxy, std::vector<ProxyStep>& steps, int depth) {
  if (depth > 64) throw rt::Error("Frame proxy nested too deep");
  if (proxy.isString()) {
    steps.push_back({proxy.str(), true, {}});
  } else if (proxy.isListLike()) {
    for (const Value& item : rt::itemsOf(proxy)) framesProxySteps(item, steps, depth + 1);
  } else if (proxy.isTree() || proxy.isInstance()) {
    Value name = Dynamo::get(proxy, ORV_SYM("name"));
    if (name.isNull()) return;
    ProxyStep step{toString(name), false, {}};
    Value indices = Dynamo::get(proxy, ORV_SYM("indices"));
    if (indices.isNull()) {
      step.indices.push_back(0);
    } else if (indices.isListLike()) {
      for (const Value& i : rt::itemsOf(indices)) step.indices.push_back(framesInt(i, 0));
    }
    steps.push_back(std::move(step));
  }
}

struct ProxyComposition : rt::Object {
  std::vector<Value> parts;
  size_t remaining = 0;
  bool finished = false;
  bool cancelled = false;
  Value callback;
};

}  // namespace

struct Frames::Options {
  std::string base;
  std::vector<std::string> files;
  std::string fileType;
  bool webp = false;
  bool loadDescription = false;
  bool keepBits = true;
  bool big = false;
  Value skipEven;
};

ORV_DEFINE_CLASS(Frames, "resources.Frames") {
  c.field("traceErrors", &Frames::traceErrors)
      .readOnlyField("_bitmapResources", &Frames::bitmapResources_)
      .readOnlyField("_sequences", &Frames::sequences_)
      .readOnlyField("_layoutResources", &Frames::layoutResources_)
      .readOnlyField("_layouts", &Frames::layouts_)
      .readOnlyField("_frameProxies", &Frames::frameProxies_)
      .method("compact", &Frames::compact)
      .method("lookup", [](Frames& f, std::string name, Value cb) { return Value(f.lookup(name, cb)); });
  c.staticMethod("makeFrames", [](Value d, Ref<BitmapData> b) { return Frames::makeFrames(d, b); })
      .staticMethod("countFrames", [](Value d) { return Frames::countFrames(d); });
  c.constructor([](rt::Args a) { return Ref<Object>(Frames::make(rt::arg(a, 0))); });
}

Ref<Frames> Frames::make(const Value& params) {
  auto f = rt::make<Frames>();
  f->construct(params);
  return f;
}

Frames::~Frames() {
  if (!loads_) return;
  // A load in progress holds its cache pin and is held by the loaders' callbacks; ending it
  // releases both.
  std::vector<Value> loads;
  for (const auto& e : loads_->entries()) loads.push_back(e.value);
  for (const Value& v : loads) {
    auto* load = v.as<SequenceLoad>();
    if (!load || load->cancelled) continue;
    load->cancelled = true;
    framesDropAll(load->group);
    framesDropAll(load->images);
    if (Ref<LockPin> pin = load->pin) pin->Pin::drop();
  }
}

void Frames::construct(const Value& params) {
  sequences_ = rt::Dict::makeHash();
  loads_ = rt::Dict::makeHash();
  frameProxies_ = Dynamo::get(params, ORV_SYM("frameProxies"));
  layouts_ = Dynamo::get(params, ORV_SYM("layouts"));
  if (layouts_.isNull()) layouts_ = rt::record();
  bitmapResources_ = rt::Conv<Ref<Resources>>::from(Dynamo::get(params, ORV_SYM("resources")));
  if (!bitmapResources_) throw rt::Error("Frames needs a bitmap loader (\"resources\")");
  if (params.isTree() && params.dict()->exists(ORV_SYM("layoutResources"))) {
    layoutResources_ = rt::Conv<Ref<Resources>>::from(params.dict()->get(ORV_SYM("layoutResources")));
  } else {
    layoutResources_ = Resources::make(
        rt::record({{"urlPrefix", bitmapResources_->urlPrefix}, {"defaultExtension", "json"}}));
  }
  rt::Weak<Frames> weak(this);
  // A missing file is no fault (the sequence goes without it); one that is there but cannot be read
  // or decoded is, and stops the load with the loader's error, which names the file.
  auto listener = [weak](const char* what) {
    return Value(rt::fn([weak, what](Value report) {
      Value error = Dynamo::get(report, ORV_SYM("error"));
      if (!error.isNull()) throw rt::Error(toString(error));
      Frames* f = weak.get();
      if (f && f->traceErrors) ORV_TRACE(what + toString(Dynamo::get(report, ORV_SYM("fileName"))));
    }));
  };
  if (layoutResources_) layoutResources_->events->on(ORV_SYM("ioError"), listener("Atlas description missing: "));
  bitmapResources_->events->on(ORV_SYM("ioError"), listener("Bitmap missing: "));
}

bool Frames::layoutHas(Sym key) const {
  if (layouts_.isTree()) return layouts_.dict()->exists(key);
  return !Dynamo::get(layouts_, key).isNull();
}

// ---- Lookup

HookRef Frames::lookup(const std::string& requested, const Value& callback) {
  Ref<Frames> keep(this);
  Value alias = frameProxies_.isNull() ? Value() : Dynamo::get(frameProxies_, Sym(requested));
  std::string name = alias.isNull() ? requested : toString(alias);
  Sym key(name);

  if (const Value* entry = sequences_->find(key)) {
    Ref<LockPin> pin(entry->as<LockPin>());
    Value inner = Pin::lookForLoad(*entry);
    if (pin && !pin->dropped()) {
      if (auto* seq = inner.as<FrameSequence>()) {
        pin->add();
        closures::Call::call(callback, std::vector<Value>{Value(seq)});
        return rt::make<PinHold>(pin);
      }
      if (auto* requests = inner.as<Requests>()) {
        Ref<SequenceLoad> load(loads_->get(key).as<SequenceLoad>());
        if (load && load->pin == pin) {
          pin->add();
          Value deliver = Value(rt::fn([callback](Value seq) { closures::Call::call(callback, std::vector<Value>{seq}); }));
          Ref<closures::DeferredRequest> request = requests->request(Value(name), deliver);
          return rt::make<SequenceHold>(load, request, sequences_, key);
        }
      }
    }
  }

  Value record = Dynamo::get(layouts_, key);
  Value proxy = Dynamo::get(record, ORV_SYM("proxy"));
  if (!proxy.isNull()) return lookupComposed(name, proxy, callback);

  Options o;
  Value bitmap = Dynamo::get(record, ORV_SYM("bitmap"));
  o.base = bitmap.isNull() ? name : toString(bitmap);
  o.webp = toString(bitmapResources_->defaultExtension) == "webp" || o.base.ends_with(".webp");
  o.loadDescription = framesTruthy(Dynamo::get(record, ORV_SYM("loadDescription")));
  Value keepBits = Dynamo::get(record, ORV_SYM("keepBits"));
  o.keepBits = keepBits.isNull() || framesTruthy(keepBits);
  int parts = framesInt(Dynamo::get(record, ORV_SYM("parts")), 1);
  if (parts > kMaxParts) throw rt::Error("The sequence " + name + " has " + std::to_string(parts) + " parts; at most " +
                                         std::to_string(kMaxParts) + " are allowed");
  if (parts == 1) {
    o.files.push_back(o.base);
  } else {
    for (int i = 0; i < parts; ++i) o.files.push_back(o.base + "Part" + std::to_string(i));
  }
  Value fileType = Dynamo::get(record, ORV_SYM("fileType"));
  if (!fileType.isNull()) o.fileType = "." + toString(fileType);
  o.big = framesTruthy(Dynamo::get(record, ORV_SYM("big")));
  o.skipEven = Dynamo::get(record, ORV_SYM("skipEven"));
  return o.big ? lookupBig(o, callback) : lookupNormal(name, o, callback);
}

HookRef Frames::loadDescriptor(const std::string& partFile, bool fromFile, const Value& arrive) {
  std::string descriptorName = Dynamo::cutExtension(partFile);
  Sym key(descriptorName);
  if (!fromFile && layoutHas(key)) {
    arrive(Dynamo::get(layouts_, key), Value("the layout table's \"" + descriptorName + "\""));
    return nullptr;
  }
  if (!layoutResources_) {
    arrive(Value(), Value(descriptorName));
    return nullptr;
  }
  Value layouts = layouts_;
  Value file = Value(layoutResources_->urlPrefix + layoutResources_->extendedFilename(descriptorName));
  Value store = Value(rt::fn([layouts, key, arrive, file](Value descriptor) {
    // Kept in the layout table, so later parts and sequences do not load it again.
    Dynamo::set(layouts, key, descriptor);
    arrive(descriptor, file);
  }));
  return layoutResources_->lookup(descriptorName, store, Value("json"));
}

HookRef Frames::lookupNormal(const std::string& name, const Options& o, const Value& callback) {
  Sym key(name);
  auto holder = rt::make<SequenceHolder>();
  Value condition = Value(rt::fn([holder](Value, Value) {
    return holder->sequence ? Value(holder->sequence) : Value();
  }));
  auto load = rt::make<SequenceLoad>();
  load->holder = holder;
  load->requests = rt::make<Requests>(condition);
  load->pin = LockPin::make(Value(Pin::make(Value(load->requests), framesEmptyQueue())));
  load->loads = loads_.get();
  load->name = key;
  // One unit for the cache, one for this caller.
  load->pin->add();
  load->pin->add();
  sequences_->set(key, Value(load->pin));
  loads_->set(key, Value(load));
  Value deliver = Value(rt::fn([callback](Value seq) { closures::Call::call(callback, std::vector<Value>{seq}); }));
  Ref<closures::DeferredRequest> request = load->requests->request(Value(name), deliver);
  auto hold = rt::make<SequenceHold>(load, request, sequences_, key);

  load->partFrames.assign(o.files.size(), Value());
  load->remaining = o.files.size();
  if (load->remaining == 0) {
    framesFinish(load);
    return hold;
  }
  for (size_t i = 0; i < o.files.size(); ++i) {
    auto part = rt::make<PartArrival>();
    auto arrived = [load, part, i] {
      if (--part->missing > 0 || load->cancelled) return;
      load->partFrames[i] = framesCut(part->descriptor, part->image, part->descriptorSource);
      if (--load->remaining == 0) framesFinish(load);
    };
    Value onDescriptor = Value(rt::fn([part, arrived](Value d, std::string source) {
      part->descriptor = d;
      part->descriptorSource = std::move(source);
      arrived();
    }));
    bool keepBits = o.keepBits;
    Value onImage = Value(rt::fn([part, arrived, keepBits](Value image) {
      auto* bitmap = image.as<BitmapData>();
      if (bitmap && !keepBits) bitmap->dumpBits();
      part->image = image;
      arrived();
    }));
    if (HookRef h = loadDescriptor(o.files[i], o.loadDescription, onDescriptor)) load->group->push(Value(h));
    if (load->cancelled) break;
    // Not part of the caller's hold: the image stays with the sequence, which releases it.
    HookRef image = bitmapResources_->lookup(o.files[i] + o.fileType, onImage);
    if (load->cancelled) {
      IHook::dropValue(Value(image));
    } else {
      load->images->push(Value(image));
    }
  }
  return hold;
}

namespace {

/// What a big sequence's part reported: its descriptor and its undecoded bytes.
struct BigParts : rt::Object {
  std::vector<Value> descriptors;
  std::vector<std::string> descriptorSources;
  std::vector<Value> bytes;
  std::vector<int> missing;
  size_t remaining = 0;
  bool cancelled = false;
};

/// Decodes a big sequence's part and writes its frames over the part's placeholders.
Value framesBigTrigger(Value descriptor, std::string source, Value bytes, int offset, int count,
                       Ref<rt::Array> frames, bool webp, std::string path) {
  return Value(rt::fn([descriptor, source, bytes, offset, count, frames, webp, path] {
    Ref<BitmapData> image;
    // A damaged part is an error naming its file; only a missing one leaves its frames empty.
    if (auto* data = bytes.as<platform::ByteArray>()) {
      image = webp ? platform::Webp::decodeARGB(data->bytes(), path) : BitmapData::decode(data->bytes(), path);
    }
    Value cut = framesCut(descriptor, Value(image), source);
    auto* list = cut.array();
    if (!list) return;
    for (size_t j = 0; j < list->size() && int(j) < count; ++j) frames->set(size_t(offset) + j, list->items()[j]);
  }));
}

}  // namespace

HookRef Frames::lookupBig(const Options& o, const Value& callback) {
  bool skip = framesTruthy(o.skipEven.isNull() ? Context::lookup(ORV_SYM("g31_33")) : o.skipEven);
  auto parts = rt::make<BigParts>();
  parts->descriptors.assign(o.files.size(), Value());
  parts->descriptorSources.assign(o.files.size(), std::string());
  parts->bytes.assign(o.files.size(), Value());
  parts->missing.assign(o.files.size(), 2);
  parts->remaining = o.files.size();
  std::vector<std::string> paths;
  for (const auto& f : o.files) paths.push_back(bitmapResources_->urlPrefix + f + o.fileType);
  bool webp = o.webp;
  auto build = [parts, callback, skip, webp, paths] {
    auto frames = rt::Array::make();
    auto triggers = rt::IntHash::make();
    bool toggle = false;
    for (size_t i = 0; i < parts->descriptors.size(); ++i) {
      if (!(skip && toggle)) {
        const std::string& source = parts->descriptorSources[i];
        int n = 0;
        try {
          n = countFrames(parts->descriptors[i]);
        } catch (const rt::Error& e) {
          throw rt::Error(source + ": " + e.text());
        }
        int offset = static_cast<int>(frames->size());
        for (int k = 0; k < n; ++k) frames->push(Value());
        triggers->set(offset, framesBigTrigger(parts->descriptors[i], source, parts->bytes[i], offset, n, frames,
                                               webp, paths[i]));
      }
      toggle = !toggle;
    }
    closures::Call::call(callback, std::vector<Value>{Value(rt::make<FrameSequenceBig>(frames, triggers))});
  };
  auto group = rt::Array::make();
  if (parts->remaining == 0) {
    build();
  }
  for (size_t i = 0; i < o.files.size() && !parts->cancelled; ++i) {
    auto arrived = [parts, i, build] {
      if (--parts->missing[i] > 0 || parts->cancelled) return;
      if (--parts->remaining == 0) build();
    };
    Value onDescriptor = Value(rt::fn([parts, i, arrived](Value d, std::string source) {
      parts->descriptors[i] = d;
      parts->descriptorSources[i] = std::move(source);
      arrived();
    }));
    Value onBytes = Value(rt::fn([parts, i, arrived](Value b) {
      parts->bytes[i] = b;
      arrived();
    }));
    // A big sequence always takes a descriptor the layout table holds.
    if (HookRef h = loadDescriptor(o.files[i], false, onDescriptor)) group->push(Value(h));
    group->push(Value(bitmapResources_->lookup(o.files[i] + o.fileType, onBytes, Value("bytes"))));
  }
  group->push(Value(ProxyHook::make(Value(rt::fn([parts] { parts->cancelled = true; })))));
  return ProxyHook::multi(Value(group));
}

HookRef Frames::lookupComposed(const std::string& name, const Value& proxy, const Value& callback) {
  auto cycleStart = std::find(composing_.begin(), composing_.end(), name);
  if (cycleStart != composing_.end()) {
    std::string path;
    for (auto it = cycleStart; it != composing_.end(); ++it) path += *it + " > ";
    throw rt::Error("Cyclic frame proxy: " + path + name);
  }
  if (composing_.size() >= 64) throw rt::Error("Frame proxies nested too deep at " + name);
  struct Composing {
    std::vector<std::string>& stack;
    ~Composing() { stack.pop_back(); }
  } composing{composing_};
  composing_.push_back(name);

  std::vector<ProxyStep> steps;
  framesProxySteps(proxy, steps, 0);
  auto state = rt::make<ProxyComposition>();
  state->parts.assign(steps.size(), Value());
  state->remaining = steps.size();
  state->callback = callback;
  auto finish = [state] {
    if (state->finished || state->cancelled) return;
    state->finished = true;
    auto frames = rt::Array::make();
    for (const Value& part : state->parts) {
      if (auto* a = part.array()) {
        for (const Value& f : a->items()) frames->push(f);
      }
    }
    Value cb = std::exchange(state->callback, Value());
    closures::Call::call(cb, std::vector<Value>{Value(FrameSequence::make(frames))});
  };
  auto hooks = rt::Array::make();
  for (size_t i = 0; i < steps.size(); ++i) {
    ProxyStep step = steps[i];
    Value onSequence = Value(rt::fn([state, i, step, finish](Value v) {
      auto* seq = v.as<FrameSequence>();
      auto part = rt::Array::make();
      if (seq && step.allFrames) {
        if (seq->frames) part->items() = seq->frames->items();
      } else if (seq) {
        for (int index : step.indices) part->push(Value(seq->frame(index)));
      } else if (!step.allFrames) {
        for (size_t k = 0; k < step.indices.size(); ++k) part->push(Value());
      }
      state->parts[i] = Value(part);
      if (--state->remaining == 0) finish();
    }));
    hooks->push(Value(lookup(step.name, onSequence)));
  }
  if (steps.empty()) finish();
  hooks->push(Value(ProxyHook::make(Value(rt::fn([state] {
    state->cancelled = true;
    state->callback = Value();
  })))));
  return ProxyHook::multi(Value(hooks));
}

void Frames::compact() {
  Ref<Frames> keep(this);
  std::vector<std::pair<Sym, Value>> entries;
  for (const auto& e : sequences_->entries()) entries.emplace_back(e.key, e.value);
  for (auto& [key, entry] : entries) {
    auto* pin = entry.as<LockPin>();
    if (!pin) continue;
    pin->drop();
    if (pin->dropped()) {
      const Value* now = sequences_->find(key);
      if (now && now->same(entry)) sequences_->remove(key);
    } else {
      pin->add();
    }
  }
}

// ---- Cutting

Value Frames::makeFrames(const Value& d, const Ref<BitmapData>& image) {
  if (!image) return Value();
  auto out = rt::Array::make();
  if (d.isNull()) {
    out->push(Value(Frame::noCrop(image)));
    return Value(out);
  }
  framesCheckDescriptor(d);
  Value atlas = Dynamo::get(d, ORV_SYM("frames"));
  if (!atlas.isNull()) {
    const int64_t size = framesAtlasSize(atlas);
    framesCheckCount(size);
    // An atlas of no frame gives a sequence that shows nothing.
    if (size == 0) throw rt::Error("A sprite-sheet descriptor's \"frames\" lists no frame");
    for (const auto& [what, e] : framesAtlasEntries(atlas)) {
      if (!e.isTree()) throw rt::Error("A sprite-sheet descriptor's " + what + " is " + toString(e) + "; it must be an object");
      // Absent objects and numbers read 0, so a frame short of its sizes is caught by the check below.
      const std::string in = what + " ";
      Value at = framesObject(e, "frame", in);
      // The corner is the one place a lone frame can lie without saying so; among several, a frame
      // that does not say where it lies would show another's pixels.
      if (size > 1) {
        const bool noX = Dynamo::get(at, ORV_SYM("x")).isNull(), noY = Dynamo::get(at, ORV_SYM("y")).isNull();
        if (noX && noY) {
          throw rt::Error("A sprite-sheet descriptor's " + what +
                          " has no \"frame\" position; every frame of a sheet of several needs one");
        }
        // Half a position puts the frame in another's row or column.
        if (noX || noY) {
          throw rt::Error("A sprite-sheet descriptor's " + what + " \"frame\" has no \"" + (noX ? "x" : "y") +
                          "\"; every frame of a sheet of several needs both \"x\" and \"y\"");
        }
      }
      Value trim = framesObject(e, "spriteSourceSize", in);
      Value box = framesObject(e, "sourceSize", in);
      auto frame = rt::make<Frame>(
          image, framesNumber(box, "sourceSize", "w", in), framesNumber(box, "sourceSize", "h", in),
          framesNumber(at, "frame", "x", in), framesNumber(at, "frame", "y", in),
          framesNumber(trim, "spriteSourceSize", "x", in), framesNumber(trim, "spriteSourceSize", "y", in),
          framesNumber(trim, "spriteSourceSize", "w", in), framesNumber(trim, "spriteSourceSize", "h", in));
      framesCheckFrame(*frame, *image, what);
      out->push(Value(std::move(frame)));
    }
    return Value(out);
  }
  const double W = image->width(), H = image->height();
  bool relative = framesTruthy(Dynamo::get(d, ORV_SYM("relative")));
  const double sx = relative ? W : 1, sy = relative ? H : 1;
  Value rect = framesObject(d, "rect", "");
  double x0 = framesNumber(rect, "rect", "left", "") * sx;
  double x1 = framesNumber(rect, "rect", "right", "") * sx;
  if (x1 <= 0) x1 += W;
  double y0 = framesNumber(rect, "rect", "top", "") * sy;
  double y1 = framesNumber(rect, "rect", "bottom", "") * sy;
  if (y1 <= 0) y1 += H;
  double w = framesNumber(rect, "rect", "width", "") * sx;
  if (w == 0) w = x1 - x0;
  double h = framesNumber(rect, "rect", "height", "") * sy;
  if (h == 0) h = y1 - y0;
  // An area of no size, or one turned inside out, cuts frames no picture can show.
  if (!(w > 0 && h > 0) || !std::isfinite(w) || !std::isfinite(h)) {
    throw rt::Error("A sprite-sheet descriptor's grid covers " + rt::formatFloat(w) + " x " + rt::formatFloat(h) +
                    " pixels of a " + std::to_string(image->width()) + " x " + std::to_string(image->height()) +
                    " picture; it must cover some");
  }
  const int columns = framesInt(Dynamo::get(d, ORV_SYM("columns")), 1);
  const int rows = framesInt(Dynamo::get(d, ORV_SYM("rows")), 1);
  // Cells are not rounded: a size that does not divide evenly gives fractional cells.
  const double cw = w / columns, ch = h / rows;
  int64_t n = framesGridCount(d);
  framesCheckCount(n);
  double x = x0, y = y0;
  int k = 0;
  const bool columnsFirst = framesTruthy(Dynamo::get(d, ORV_SYM("columnsFirst")));
  for (int64_t i = 0; i < n; ++i) {
    auto frame = rt::make<Frame>(image, cw, ch, x, y, 0, 0, cw, ch);
    // A count past the grid runs on only as far as the picture reaches.
    framesCheckFrame(*frame, *image, "frame " + std::to_string(i));
    out->push(Value(std::move(frame)));
    ++k;
    // A count beyond the grid runs on past its last row (or column) in the same pattern.
    if (!columnsFirst) {
      if (k == columns) {
        k = 0;
        y += ch;
        x = x0;
      } else {
        x += cw;
      }
    } else if (k == rows) {
      k = 0;
      x += cw;
      y = y0;
    } else {
      y += ch;
    }
  }
  return Value(out);
}

int Frames::countFrames(const Value& d) {
  if (d.isNull()) return 1;
  framesCheckDescriptor(d);
  Value atlas = Dynamo::get(d, ORV_SYM("frames"));
  int64_t n = atlas.isNull() ? framesGridCount(d) : framesAtlasSize(atlas);
  framesCheckCount(n);
  return static_cast<int>(n);
}

}  // namespace orv::resources
