#pragma once
// The value tree: what the server's answers, request parameters and property lists are read into.
// Dictionary keeps its keys in insertion order (the server's key order is shown on screen). Leaves
// are String objects; other leaf kinds (numbers, booleans, null) derive from Ref where they are
// needed. Scalars arrive as text and are read with the conversions of String.

#include "engine/base/Ref.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

// The leading decimal number of a text: leading blanks and a sign are allowed, reading stops at the
// first character that is not a digit, and "" or a text without digits reads 0. Values beyond the
// int range saturate at its ends.
int textToInt(std::string_view text);
long long textToInt64(std::string_view text);
// The leading decimal number as a float ("12.5px" reads 12.5); 0 when there is none. Read
// without regard to the process's locale: the point is always ".".
double textToDouble(std::string_view text);
// The decimal number at the start of the text (an optional sign, digits with an optional point,
// an optional exponent), locale-free. Its length in `used`, 0 when there is none. A number beyond
// the double range reads as an infinity, one too small as zero, with its sign.
double leadingDouble(std::string_view text, std::size_t& used);
// False for "", "0" and "false"; true for every other text.
bool textToBool(std::string_view text);

class String : public Ref {
public:
    explicit String(std::string text = {}) : text_(std::move(text)) {}
    static RefPtr<String> create(std::string text) { return makeRef<String>(std::move(text)); }

    const std::string& text() const { return text_; }
    const char* getCString() const { return text_.c_str(); }
    int intValue() const { return textToInt(text_); }
    long long int64Value() const { return textToInt64(text_); }
    float floatValue() const { return static_cast<float>(textToDouble(text_)); }
    double doubleValue() const { return textToDouble(text_); }
    bool boolValue() const { return textToBool(text_); }
    std::size_t length() const { return text_.size(); }
    bool operator==(std::string_view other) const { return text_ == other; }

private:
    std::string text_;
};

class Array : public Ref {
public:
    static RefPtr<Array> create() { return makeRef<Array>(); }

    std::size_t count() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    Ref* objectAtIndex(std::size_t index) const {
        return index < items_.size() ? items_[index].get() : nullptr;
    }
    template <typename T> T* at(std::size_t index) const { return refCast<T>(objectAtIndex(index)); }
    void addObject(RefPtr<Ref> object) { items_.push_back(std::move(object)); }
    void insertObject(RefPtr<Ref> object, std::size_t index);
    void removeObjectAtIndex(std::size_t index);
    void removeObject(const Ref* object);
    void removeAllObjects() { items_.clear(); }
    bool containsObject(const Ref* object) const;
    long indexOfObject(const Ref* object) const;

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<RefPtr<Ref>> items_;
};

class Dictionary : public Ref {
public:
    static RefPtr<Dictionary> create() { return makeRef<Dictionary>(); }

    std::size_t count() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // Replacing a key keeps its place in the order.
    void setObject(RefPtr<Ref> object, const std::string& key);
    void setString(const std::string& text, const std::string& key) { setObject(String::create(text), key); }
    Ref* objectForKey(const std::string& key) const;
    template <typename T> T* get(const std::string& key) const { return refCast<T>(objectForKey(key)); }
    // The text of a String value; "" when the key is missing or holds something else.
    const std::string& valueForKey(const std::string& key) const;
    bool hasKey(const std::string& key) const { return index_.count(key) != 0; }
    void removeObjectForKey(const std::string& key);
    void removeAllObjects();
    std::vector<std::string> allKeys() const;

    // Entries in insertion order.
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<std::pair<std::string, RefPtr<Ref>>> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

} // namespace engine
