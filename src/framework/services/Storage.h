#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "framework/containers/Hierarchy.h"
#include "framework/mvscore/Service.h"

namespace orv::platform {
class TypeWhitelist;
}

namespace orv::services {

using rt::Ref;
using rt::Value;

/// The file-backed service of the model layer: a copy of every model record the bound store
/// announces, written whole to `fileName` on `sync` and read back and replayed on `syncFirst`.
///
/// The file is one tagged-text value (see `platform::Serializer`): a list of `mvscore.CRUD`
/// `Update`(model key, id, record) messages, one per stored record. Saving is atomic (a temporary
/// file renamed over the old one), so a crash leaves the old file or the new one, never a mix.
class Storage : public mvscore::Service {
  ORV_CLASS(Storage, mvscore::Service)

 public:
  /// Configuration: {fileName: the store file}, and the service's keys.
  void construct(const Value& config) override;

  /// A message read from the file: an `Update` replaces the stored record; every message is then
  /// emitted as "data" (to the bound model store). Keys a model announces while the replay makes
  /// it (its defaults) are kept in the record only where the file has no value for them.
  void rApply(const Value& message) override;
  /// A message from the model store: `Update` merges into the stored record (maps key by key,
  /// anything else replaced whole), `Delete` removes it, both then emitted as "rData"; `Create`
  /// and `Read` are ignored. Never writes the file.
  void apply(const Value& message) override;

  /// Writes every stored record to the file, atomically. A save that fails (the file cannot be
  /// written, or a record holds a value with no text form) is traced ("SYNC FAILED >> <reason>"),
  /// leaves the old file as it was and answers false; the records stay in memory, so the next
  /// `sync` writes them. Answers true once the file holds them.
  virtual bool sync();
  /// Reads the file and replays it into the bound services. Answers false when there is no file,
  /// true after a replay. A damaged file throws `rt::Error` with the reader's text (or the
  /// replay's: "Can't create model by another service request", an entry that is no model
  /// message) before anything is replayed: the whole file is read and checked first.
  virtual bool syncFirst();
  /// The file's entries as read, unchecked; nothing when no file has the name. Throws `rt::Error`
  /// for a file that cannot be read or parsed, for anything that is no regular file (a FIFO, a
  /// device, a symbolic link that leads nowhere) and for a file larger than `kMaxFileBytes`.
  [[nodiscard]] std::optional<Value> read();
  /// Checks read entries as `syncFirst` does and replays them; throws before replaying any of them.
  void replay(const Value& entries);

  /// The largest store file read: far beyond any real one, small enough to read at once.
  static constexpr size_t kMaxFileBytes = size_t{16} << 20;

  /// The text `sync` writes.
  [[nodiscard]] std::string serialize();
  /// The stored record of (model, id), or null.
  [[nodiscard]] Value record(const std::string& model, int id);

  /// The types the store file may hold: `mvscore.ModelRef` and `mvscore.CRUD`.
  static const platform::TypeWhitelist& types();

  std::string fileName;

 private:
  Ref<containers::Hierarchy> models_;
};

}  // namespace orv::services
