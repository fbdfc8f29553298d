#pragma once
// Reference-counted values: text, arrays and insertion-ordered dictionaries, the
// shapes that property lists, the registry and the profile's per-machine data use.
//
// Numbers inside these containers are decimal text; the conversions below read a
// text the way the C library's atoi/atoll/atof do: leading blanks skipped, an
// optional sign, the longest number prefix, and 0 for a text that has none.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

int textToInt(std::string_view text);
long long textToLongLong(std::string_view text);
double textToDouble(std::string_view text);
// A flag written as text: empty, "0" and "false" are false, anything else true.
bool textToFlag(std::string_view text);

class String : public Ref {
public:
    static String* create(std::string text = {});
    explicit String(std::string text) : text_(std::move(text)) {}

    const std::string& getString() const { return text_; }
    const char* getCString() const { return text_.c_str(); }
    size_t length() const { return text_.size(); }
    int intValue() const { return textToInt(text_); }
    long long longValue() const { return textToLongLong(text_); }
    double doubleValue() const { return textToDouble(text_); }
    float floatValue() const { return static_cast<float>(textToDouble(text_)); }
    bool boolValue() const { return textToFlag(text_); }
    bool isEqual(const String* other) const { return other && other->text_ == text_; }

private:
    std::string text_;
};

class Dictionary;

class Array : public Ref {
public:
    static Array* create();

    size_t count() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    // The element at i, or nullptr (with a failed check) when i is outside the array.
    Ref* objectAtIndex(size_t i) const;
    // The element at i when it is a T, else nullptr.
    template <class T>
    T* at(size_t i) const { return i < items_.size() ? dynamic_cast<T*>(items_[i].get()) : nullptr; }
    String* stringAt(size_t i) const { return at<String>(i); }
    Dictionary* dictionaryAt(size_t i) const;
    Array* arrayAt(size_t i) const { return at<Array>(i); }
    Ref* lastObject() const { return items_.empty() ? nullptr : items_.back().get(); }

    void addObject(Ref* object);
    void insertObject(Ref* object, size_t index);
    void replaceObjectAtIndex(size_t index, Ref* object);
    void removeObjectAtIndex(size_t index);
    void removeObject(Ref* object);
    void removeLastObject();
    void removeAllObjects() { items_.clear(); }
    bool containsObject(const Ref* object) const { return indexOfObject(object) >= 0; }
    // Position of the first element that is `object` itself, or -1.
    long indexOfObject(const Ref* object) const;
    void exchangeObjectAtIndex(size_t i, size_t j);

    // A new array holding the same elements (shallow).
    Array* shallowCopy() const;
    // A new array whose strings, arrays and dictionaries are copies too.
    Array* deepCopy() const;

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<RefPtr<Ref>> items_;
};

class Dictionary : public Ref {
public:
    static Dictionary* create();

    size_t count() const { return entries_.size(); }
    bool hasKey(const std::string& key) const { return index_.count(key) != 0; }
    Ref* objectForKey(const std::string& key) const;
    template <class T>
    T* get(const std::string& key) const { return dynamic_cast<T*>(objectForKey(key)); }
    // The text under key; a shared empty text (never nullptr) when the key is
    // missing or holds something else, so `valueForKey(k)->intValue()` reads 0.
    const String* valueForKey(const std::string& key) const;
    Array* arrayForKey(const std::string& key) const { return get<Array>(key); }
    Dictionary* dictionaryForKey(const std::string& key) const { return get<Dictionary>(key); }

    // Sets the value of key. A new key goes last; an existing key keeps its place.
    void setObject(Ref* object, const std::string& key);
    void setString(const std::string& text, const std::string& key) { setObject(String::create(text), key); }
    void removeObjectForKey(const std::string& key);
    void removeAllObjects();

    // Keys in the dictionary's own order (insertion order).
    std::vector<std::string> allKeys() const;
    const std::vector<std::pair<std::string, RefPtr<Ref>>>& entries() const { return entries_; }

    Dictionary* shallowCopy() const;
    Dictionary* deepCopy() const;

private:
    std::vector<std::pair<std::string, RefPtr<Ref>>> entries_;
    std::unordered_map<std::string, size_t> index_;
};

inline Dictionary* Array::dictionaryAt(size_t i) const { return at<Dictionary>(i); }

// A copy of a value: strings, arrays and dictionaries are copied deeply; any
// other object is shared.
Ref* deepCopyValue(Ref* value);

}  // namespace engine
