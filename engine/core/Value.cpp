/*
 * Implements the text conversions and the two containers, which own their elements through RefPtr:
 * storing retains, removing releases, and lookups return borrowed pointers. A Dictionary keeps its
 * pairs in entries_ in insertion order, while index_ maps each key to its position there, so every
 * change must keep the two in step. Factories and copies return autoreleased objects, and deep
 * copies recurse through deepCopyValue.
 */
#include "engine/core/Value.h"

#include <cerrno>
#include <cstdlib>

#include "engine/core/Log.h"

namespace engine {

// The C readers want a terminated string; number prefixes are short, so a bounded
// copy keeps this allocation-free for the texts plists hold.
namespace {
// The pointer given to read is valid only during the call, so read must return a value that does
// not refer to it.
template <class F>
auto withTerminated(std::string_view text, F read) {
    char buffer[128];
    // Strictly less, to leave a byte for the terminator: 127 characters fit the buffer, 128 take
    // the string copy.
    if (text.size() < sizeof buffer) {
        text.copy(buffer, text.size());
        buffer[text.size()] = '\0';
        return read(buffer);
    }
    std::string copy(text);
    return read(copy.c_str());
}
}  // namespace

int textToInt(std::string_view text) {
    return withTerminated(text, [](const char* s) { return std::atoi(s); });
}
long long textToLongLong(std::string_view text) {
    return withTerminated(text, [](const char* s) { return std::atoll(s); });
}
double textToDouble(std::string_view text) {
    return withTerminated(text, [](const char* s) { return std::atof(s); });
}
// Compares whole texts, not numbers: "0.0" and "00" are true.
bool textToFlag(std::string_view text) { return !(text.empty() || text == "0" || text == "false"); }

String* String::create(std::string text) { return makeAutoreleased<String>(std::move(text)); }

// ---- Array -------------------------------------------------------------------

Array* Array::create() { return makeAutoreleased<Array>(); }

Ref* Array::objectAtIndex(size_t i) const {
    if (!ENGINE_CHECK(i < items_.size(), "Array::objectAtIndex: index past the end of the array")) return nullptr;
    return items_[i].get();
}

void Array::addObject(Ref* object) {
    if (!ENGINE_CHECK(object != nullptr, "Array::addObject: cannot add nothing")) return;
    items_.emplace_back(object);
}

// An index equal to the count is allowed and appends.
void Array::insertObject(Ref* object, size_t index) {
    if (!ENGINE_CHECK(object != nullptr && index <= items_.size(), "Array::insertObject: bad object or index")) return;
    items_.insert(items_.begin() + static_cast<long>(index), RefPtr<Ref>(object));
}

void Array::replaceObjectAtIndex(size_t index, Ref* object) {
    if (!ENGINE_CHECK(object != nullptr && index < items_.size(), "Array::replaceObjectAtIndex: bad object or index")) return;
    items_[index] = object;
}

// Drops the array's reference, so an object without another owner is deleted here.
void Array::removeObjectAtIndex(size_t index) {
    if (!ENGINE_CHECK(index < items_.size(), "Array::removeObjectAtIndex: index past the end")) return;
    items_.erase(items_.begin() + static_cast<long>(index));
}

// Matches by identity, not by text, and removes just the first occurrence; an absent object
// changes nothing.
void Array::removeObject(Ref* object) {
    long i = indexOfObject(object);
    if (i >= 0) items_.erase(items_.begin() + i);
}

void Array::removeLastObject() {
    if (!items_.empty()) items_.pop_back();
}

long Array::indexOfObject(const Ref* object) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == object) return static_cast<long>(i);
    return -1;
}

void Array::exchangeObjectAtIndex(size_t i, size_t j) {
    if (!ENGINE_CHECK(i < items_.size() && j < items_.size(), "Array::exchangeObjectAtIndex: index past the end")) return;
    std::swap(items_[i], items_[j]);
}

Array* Array::shallowCopy() const {
    Array* copy = create();
    // Copying the vector retains each element, so both arrays own the same objects but can grow or
    // shrink independently.
    copy->items_ = items_;
    return copy;
}

Array* Array::deepCopy() const {
    Array* copy = create();
    copy->items_.reserve(items_.size());
    // Each fresh copy is retained here on top of its pooled reference; once the pool drains, the
    // new array is its remaining owner.
    for (const auto& item : items_) copy->items_.emplace_back(deepCopyValue(item.get()));
    return copy;
}

// ---- Dictionary --------------------------------------------------------------

Dictionary* Dictionary::create() { return makeAutoreleased<Dictionary>(); }

Ref* Dictionary::objectForKey(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : entries_[it->second].second.get();
}

const String* Dictionary::valueForKey(const std::string& key) const {
    // Its first reference is never handed to the pool, so the returned pointer stays valid across
    // drains.
    static const String* empty = [] {
        auto* s = new String(std::string());  // lives for the process
        return s;
    }();
    const String* s = dynamic_cast<const String*>(objectForKey(key));
    return s ? s : empty;
}

void Dictionary::setObject(Ref* object, const std::string& key) {
    if (!ENGINE_CHECK(object != nullptr, "Dictionary::setObject: cannot store nothing; use removeObjectForKey")) return;
    auto it = index_.find(key);
    if (it != index_.end()) {
        entries_[it->second].second = object;
        return;
    }
    // The size before the append is the new entry's position: with two entries present, the new
    // key gets 2. Appending first would store an index one too high.
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, RefPtr<Ref>(object));
}

void Dictionary::removeObjectForKey(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return;
    // Read the position before the erase, which invalidates the iterator.
    size_t pos = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<long>(pos));
    // Later entries have moved down by one. With a=0, b=1, c=2, removing b leaves a=0 and turns c
    // into 1. This visits all keys, so a removal costs time linear in the dictionary's size.
    for (auto& [k, i] : index_)
        if (i > pos) --i;
}

void Dictionary::removeAllObjects() {
    entries_.clear();
    index_.clear();
}

std::vector<std::string> Dictionary::allKeys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& e : entries_) keys.push_back(e.first);
    return keys;
}

Dictionary* Dictionary::shallowCopy() const {
    Dictionary* copy = create();
    copy->entries_ = entries_;
    copy->index_ = index_;
    return copy;
}

Dictionary* Dictionary::deepCopy() const {
    Dictionary* copy = create();
    copy->entries_.reserve(entries_.size());
    for (const auto& [key, value] : entries_) copy->entries_.emplace_back(key, RefPtr<Ref>(deepCopyValue(value.get())));
    // The copied entries keep their order, so the same positions hold for the new dictionary.
    copy->index_ = index_;
    return copy;
}

// A container copy gets its own nested containers, while an object of another type, or nullptr,
// comes back unchanged with no reference added. Callers that keep the result must retain it, as
// the deepCopy methods do through RefPtr.
Ref* deepCopyValue(Ref* value) {
    if (auto* s = dynamic_cast<String*>(value)) return String::create(s->getString());
    if (auto* a = dynamic_cast<Array*>(value)) return a->deepCopy();
    if (auto* d = dynamic_cast<Dictionary*>(value)) return d->deepCopy();
    return value;
}

}  // namespace engine
