/*
 * Bridges two trees that are owned differently: cJSON nodes, freed by hand through their root, and
 * the engine's reference-counted values. Reading parses the text, checks that nothing else follows
 * it, optionally counts the nodes, and only then lets toValue build engine values. Writing goes
 * the other way, with toJson building a cJSON tree that print turns into text and frees. The
 * converter itself holds no state.
 */
#include "net/JsonConverter.h"

#include "net/JsonExt.h"

#include <cjson/cJSON.h>

#include <memory>

namespace {

using CJsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// Follows cJSON's layout, where a container points to its first child and siblings are chained
// through next. A node of no known kind gives an empty result, and the parent then leaves it out.
engine::RefPtr<engine::Ref> toValue(const cJSON* node) {
    if (cJSON_IsObject(node)) {
        auto dictionary = engine::Dictionary::create();
        for (const cJSON* child = node->child; child; child = child->next) {
            if (auto value = toValue(child)) {
                dictionary->setObject(value, child->string ? child->string : "");
            }
        }
        return dictionary;
    }
    if (cJSON_IsArray(node)) {
        auto array = engine::Array::create();
        for (const cJSON* child = node->child; child; child = child->next) {
            if (auto value = toValue(child)) {
                array->addObject(value);
            }
        }
        return array;
    }
    if (cJSON_IsString(node)) {
        return engine::String::create(node->valuestring ? node->valuestring : "");
    }
    if (cJSON_IsNumber(node)) {
        return JsonExt::JsonNumber::create(node->valuedouble);
    }
    if (cJSON_IsBool(node)) {
        return JsonExt::JsonBool::create(cJSON_IsTrue(node));
    }
    if (cJSON_IsNull(node)) {
        return JsonExt::JsonNull::create();
    }
    return {};
}

// The JSON node of a value, or nullptr for a kind that JSON output leaves out.
cJSON* toJson(const engine::Ref* value) {
    // The cast only serves refCast; the value is read and not changed.
    auto* ref = const_cast<engine::Ref*>(value);
    if (auto* text = engine::refCast<engine::String>(ref)) {
        return cJSON_CreateString(text->getCString());
    }
    if (auto* dictionary = engine::refCast<engine::Dictionary>(ref)) {
        cJSON* object = cJSON_CreateObject();
        for (const auto& [key, child] : *dictionary) {
            if (cJSON* node = toJson(child.get())) {
                // The parent takes ownership of the added node, so deleting the root later frees
                // the whole tree.
                cJSON_AddItemToObject(object, key.c_str(), node);
            }
        }
        return object;
    }
    if (auto* array = engine::refCast<engine::Array>(ref)) {
        cJSON* list = cJSON_CreateArray();
        for (const auto& child : *array) {
            if (cJSON* node = toJson(child.get())) {
                cJSON_AddItemToArray(list, node);
            }
        }
        return list;
    }
    // Numbers, flags and null from a parsed text end here too, so {"a":1,"b":"x"} read and written
    // back keeps only "b".
    return nullptr;
}

// Takes ownership of the root, which is freed on every way out.
std::string print(cJSON* root) {
    CJsonPtr owned(root, cJSON_Delete);
    if (!root) {
        return {};
    }
    char* printed = cJSON_Print(root);
    if (!printed) {
        return {};
    }
    std::string text(printed);
    // The buffer comes from cJSON's allocator and must go back through cJSON_free, after the text
    // has been copied.
    cJSON_free(printed);
    return text;
}

// Whether the tree holds at most `budget` nodes; stops counting as soon as it holds more.
bool fitsIn(const cJSON* node, std::size_t& budget) {
    // The budget is shared by reference across the recursion, so it counts the whole tree. For
    // [1,2] with a budget of 2, the array and the first number use it up and the second number
    // finds 0, giving false; a budget of 3 fits.
    for (; node; node = node->next) {
        if (budget == 0) {
            return false;
        }
        --budget;
        if (node->child && !fitsIn(node->child, budget)) {
            return false;
        }
    }
    return true;
}

// Only the four characters JSON allows; isspace would also accept vertical tab and form feed.
bool isJsonWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

JsonConverter* JsonConverter::sharedConverter() {
    static JsonConverter converter;
    return &converter;
}

engine::RefPtr<engine::Ref> JsonConverter::valueFrom(std::string_view text, std::size_t maxValues) const {
    if (text.empty()) {
        return {};
    }
    const char* end = nullptr;
    // The length is passed because a string_view need not end in a zero byte. With the last
    // argument false, cJSON accepts trailing text and reports where the value ended.
    CJsonPtr root(cJSON_ParseWithLengthOpts(text.data(), text.size(), &end, false), cJSON_Delete);
    if (!root || !end) {
        return {};
    }
    // One complete value: only whitespace may follow it.
    for (std::size_t offset = static_cast<std::size_t>(end - text.data()); offset < text.size(); ++offset) {
        // For "{} x" the scan starts at offset 2, passes the space and rejects the text at the x.
        if (!isJsonWhitespace(text[offset])) {
            return {};
        }
    }
    // Counted before the conversion, so a text over the limit creates no engine values.
    if (maxValues != kAnyNumberOfValues && !fitsIn(root.get(), maxValues)) {
        return {};
    }
    return toValue(root.get());
}

engine::RefPtr<engine::Array> JsonConverter::arrayFrom(std::string_view text, std::size_t maxValues) const {
    return engine::refCast<engine::Array>(valueFrom(text, maxValues));
}

engine::RefPtr<engine::Dictionary> JsonConverter::dictionaryFrom(std::string_view text) const {
    return engine::refCast<engine::Dictionary>(valueFrom(text));
}

std::string JsonConverter::strFrom(const engine::Dictionary* dictionary) const {
    return dictionary ? print(toJson(dictionary)) : std::string();
}

std::string JsonConverter::strFrom(const engine::Array* array) const {
    return array ? print(toJson(array)) : std::string();
}
