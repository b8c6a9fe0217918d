#pragma once

#include <string>
#include <vector>

#include "framework/resources/FrameSequence.h"
#include "framework/resources/Resources.h"

namespace orv::resources {

/// The animation library: a sequence name becomes a `FrameSequence` (a `FrameSequenceBig` for
/// sequences marked big), cut from one or more images by sheet descriptors.
///
/// A name first goes through the alias table ("frameProxies"). Its layout record (the "layouts"
/// table) says which images make the sequence ("bitmap", "parts", "fileType") and how to load them
/// ("loadDescription", "keepBits", "big", "skipEven"), or composes it from other sequences
/// ("proxy": a name, a list, or {name, indices}). Each image is cut by its descriptor: the layout
/// table's entry of the image's name without extension, else the JSON file of that name beside the
/// image (read at once inside `lookup` by the library's own descriptor loader; loaded descriptors,
/// null for a missing file, are written into the layout table). Images come from the bitmap loader
/// ("resources"), whose loads run on its queue. Normal sequences are cached and shared in
/// use-counted pins; `compact` releases those nobody holds. A missing image or descriptor is never
/// an error: a missing descriptor cuts the image as one frame, a missing image adds no frames.
class Frames : public rt::Object {
  ORV_CLASS(Frames, rt::Object)

 public:
  /// Parameters: "resources" (the bitmap loader; required), "layouts" (default an empty record),
  /// "frameProxies" (may be null), "layoutResources" (when present, even null, the descriptor
  /// loader; when absent, a loader of JSON files in the bitmap loader's folder that loads at once).
  static Ref<Frames> make(const Value& params);
  Frames() = default;
  /// Ends the loads still in progress, so nothing waits for a library that is gone.
  ~Frames() override;
  virtual void construct(const Value& params);

  /// Calls `callback` (may be null) with the sequence of a name: at once when it is cached, else
  /// when it has loaded. Dropping the hook cancels the callback and releases the caller's hold; the
  /// last holder of a sequence that is still loading cancels its load. A cached lookup costs one
  /// map read. A proxy that leads back to itself throws "Cyclic frame proxy: a > b > a".
  virtual HookRef lookup(const std::string& name, const Value& callback);
  /// Releases the cache's hold on every cached sequence and forgets those nobody else holds.
  virtual void compact();

  /// Cuts an image into frames by a descriptor (atlas or grid form): an array of `Frame`, one
  /// whole-image frame for a null descriptor, null for a null image. Absent numbers read 0. Throws
  /// when the descriptor asks for more than `kMaxFrames` frames, is no record, has a "frames" that
  /// is neither a list nor an object or lists no frame, a grid with fewer than 1 column or row, a
  /// value of the wrong kind, or a frame that cannot show its sheet: a box of no size or larger than
  /// a picture may be, no pixels kept, or kept pixels outside the picture or outside its box (so a
  /// count past the grid may run on only as far as the picture reaches).
  static Value makeFrames(const Value& description, const Ref<platform::BitmapData>& bitmap);
  /// The number of frames `makeFrames` cuts by a descriptor.
  static int countFrames(const Value& description);

  /// The most frames one descriptor may cut; sheets of the game have a few hundred.
  static constexpr int64_t kMaxFrames = 65536;
  /// The most image files one sequence may have.
  static constexpr int kMaxParts = 4096;

  /// When true, missing descriptors and images are traced. A descriptor or image that is there but
  /// damaged is always an error naming its file.
  bool traceErrors = false;

 private:
  struct Options;
  HookRef lookupNormal(const std::string& name, const Options& o, const Value& callback);
  HookRef lookupBig(const Options& o, const Value& callback);
  HookRef lookupComposed(const std::string& name, const Value& proxy, const Value& callback);
  /// Starts loading a part's descriptor; `arrive` receives it and where it came from (its file, or
  /// the layout table's entry), at once or later. Answers the
  /// descriptor load's hook, or null.
  HookRef loadDescriptor(const std::string& partFile, bool fromFile, const Value& arrive);
  [[nodiscard]] bool layoutHas(Sym key) const;

  Ref<Resources> bitmapResources_;
  Ref<rt::Dict> sequences_;
  /// The loads of normal sequences in progress, by name.
  Ref<rt::Dict> loads_;
  Ref<Resources> layoutResources_;
  Value layouts_;
  Value frameProxies_;
  /// Composed sequences being set up, outermost first: a name met again is a cycle.
  std::vector<std::string> composing_;
};

}  // namespace orv::resources
