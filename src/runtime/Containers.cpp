// Member functions of the built-in containers: Array, List, Dict (maps and records) and IntHash.
#include <new>

#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/IntHash.h"
#include "runtime/List.h"

namespace orv::rt {

// ---- Array

void Array::set(size_t i, Value v) {
  // Writing item 5 of a two-item array makes its size 6, with nulls at 2 to 4.
  if (i >= items_.size()) items_.resize(i + 1);
  items_[i] = std::move(v);
}

Value Array::pop() {
  if (items_.empty()) return {};
  Value v = std::move(items_.back());
  items_.pop_back();
  return v;
}

Value Array::shift() {
  if (items_.empty()) return {};
  Value v = std::move(items_.front());
  items_.erase(items_.begin());
  return v;
}

void Array::insert(size_t i, Value v) {
  // An index past the end appends; unlike set, this leaves no gap of nulls.
  if (i > items_.size()) i = items_.size();
  items_.insert(items_.begin() + static_cast<ptrdiff_t>(i), std::move(v));
}

Ref<Array> Array::splice(size_t pos, size_t count) {
  // pos is limited first, so that the subtraction below cannot wrap around. With 5 items, pos 3
  // and count 10, count becomes 2.
  if (pos > items_.size()) pos = items_.size();
  if (count > items_.size() - pos) count = items_.size() - pos;
  auto b = items_.begin() + static_cast<ptrdiff_t>(pos);
  auto e = b + static_cast<ptrdiff_t>(count);
  // The items are copied out before the erase, which invalidates both iterators.
  auto removed = Array::make(std::vector<Value>(b, e));
  items_.erase(b, e);
  return removed;
}

int Array::indexOf(const Value& v) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (dynEquals(items_[i], v)) return static_cast<int>(i);
  return -1;
}

bool Array::remove(const Value& v) {
  int i = indexOf(v);
  if (i < 0) return false;
  items_.erase(items_.begin() + i);
  return true;
}

std::string Array::textForm() const { return toString(Value(const_cast<Array*>(this))); }

// ---- List

namespace listBlocks {
namespace {
/// The blocks kept on one thread, freed when it ends.
struct Kept {
  static constexpr size_t kMost = 16;
  struct Block {
    void* at;
    size_t bytes;
  };
  Block blocks[kMost];
  size_t count = 0;
  ~Kept();
};
thread_local Kept kept;
// Set once the thread's kept blocks are freed: a list that outlives them (a static one at the
// program's end) frees its blocks itself.
thread_local bool keptGone = false;
// keptGone has no destructor of its own, so take and give can still read it after this has run.
Kept::~Kept() {
  for (size_t i = 0; i < count; ++i) ::operator delete(blocks[i].at);
  count = 0;
  keptGone = true;
}
}  // namespace

// Answers a kept block only when its size matches exactly, looking from the newest back; otherwise
// it allocates. The block's contents are not initialised.
void* take(size_t bytes) {
  if (keptGone) return ::operator new(bytes);
  for (size_t i = kept.count; i-- > 0;) {
    if (kept.blocks[i].bytes != bytes) continue;
    void* block = kept.blocks[i].at;
    // The last kept block fills the hole, as their order carries no meaning: taking block 0 of 3
    // moves block 2 there and leaves 2.
    kept.blocks[i] = kept.blocks[--kept.count];
    return block;
  }
  return ::operator new(bytes);
}

// `bytes` must be the size the block was taken with, since take matches on it alone. Once 16
// blocks are kept, further ones are freed.
void give(void* block, size_t bytes) noexcept {
  if (!keptGone && kept.count < Kept::kMost) {
    kept.blocks[kept.count++] = {block, bytes};
    return;
  }
  ::operator delete(block);
}
}  // namespace listBlocks

Value List::pop() {
  if (items_.empty()) return {};
  // Takes from the front, where Array::pop takes from the back.
  Value v = std::move(items_.front());
  items_.pop_front();
  return v;
}

bool List::remove(const Value& v) {
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (dynEquals(*it, v)) {
      // The erase invalidates `it`, so the loop has to end here.
      items_.erase(it);
      return true;
    }
  }
  return false;
}

std::string List::textForm() const { return toString(Value(const_cast<List*>(this))); }

// ---- Dict

int Dict::indexOf(Sym key) const {
  // A clear bit proves that the key is absent; a set bit may come from another key, so the search
  // must go on.
  if (!(keyBits_ & key.filterBit())) return -1;
  if (index_) {
    auto it = index_->find(key.data());
    return it == index_->end() ? -1 : static_cast<int>(it->second);
  }
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].key == key) return static_cast<int>(i);
  return -1;
}

const Value* Dict::find(Sym key) const {
  int i = indexOf(key);
  return i < 0 ? nullptr : &entries_[static_cast<size_t>(i)].value;
}

void Dict::set(Sym key, Value v) {
  int i = indexOf(key);
  if (i >= 0) {
    entries_[static_cast<size_t>(i)].value = std::move(v);
    return;
  }
  entries_.push_back({key, std::move(v)});
  keyBits_ |= key.filterBit();
  if (index_) {
    // The new entry is the last, so existing positions stay valid. Without an index, the ninth
    // entry builds one over all nine.
    index_->emplace(key.data(), static_cast<uint32_t>(entries_.size() - 1));
  } else if (entries_.size() >= kIndexFrom) {
    rebuildIndex();
  }
}

bool Dict::remove(Sym key) {
  int i = indexOf(key);
  if (i < 0) return false;
  // Keep the removed value alive until the entry is gone: its destructor may reach this map.
  Value removed = std::move(entries_[static_cast<size_t>(i)].value);
  entries_.erase(entries_.begin() + i);
  // Bits can be dropped only when no entry is left, since a remaining key may share the removed
  // key's bit.
  if (entries_.empty()) keyBits_ = 0;
  // The erase shifted the later entries, so the index is stale: going from 9 entries to 8 drops
  // it, and larger maps build it anew.
  if (entries_.size() < kIndexFrom) {
    index_.reset();
  } else {
    rebuildIndex();
  }
  return true;
}

void Dict::clear() {
  // The old entries are destroyed on return, when the map is already empty and consistent, so a
  // destructor that reaches it finds no half-cleared state.
  std::vector<Entry> old;
  old.swap(entries_);
  index_.reset();
  keyBits_ = 0;
}

// Removing from the back shifts no entries, and erasing leaves the vector's capacity alone,
// whereas clear gives the storage away.
void Dict::clearKeepingRoom() {
  while (!entries_.empty()) remove(entries_.back().key);
}

void Dict::rebuildIndex() const {
  if (!index_) index_ = std::make_unique<std::unordered_map<const SymData*, uint32_t>>();
  index_->clear();
  for (size_t i = 0; i < entries_.size(); ++i) index_->emplace(entries_[i].key.data(), static_cast<uint32_t>(i));
}

std::string Dict::textForm() const { return toString(Value(const_cast<Dict*>(this))); }

// ---- IntHash

const Value* IntHash::find(int32_t key) const {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &entries_[it->second].value;
}

void IntHash::set(int32_t key, Value v) {
  auto it = index_.find(key);
  if (it != index_.end()) {
    entries_[it->second].value = std::move(v);
    return;
  }
  // The position is read before the push, while the size still equals the new entry's place.
  index_.emplace(key, static_cast<uint32_t>(entries_.size()));
  entries_.push_back({key, std::move(v)});
}

bool IntHash::remove(int32_t key) {
  auto it = index_.find(key);
  if (it == index_.end()) return false;
  size_t pos = it->second;
  // Held until return, so the value's destructor runs only after entries and index agree again.
  Value removed = std::move(entries_[pos].value);
  entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(pos));
  index_.erase(it);
  // Entries behind the gap moved up by one. Removing position 1 of four turns 2 and 3 into 1 and
  // 2, while 0 stays.
  for (auto& [k, i] : index_)
    if (i > pos) --i;
  return true;
}

void IntHash::clear() {
  // As in Dict::clear, the values die after the map has been emptied.
  std::vector<Entry> old;
  old.swap(entries_);
  index_.clear();
}

std::string IntHash::textForm() const { return toString(Value(const_cast<IntHash*>(this))); }

}  // namespace orv::rt
