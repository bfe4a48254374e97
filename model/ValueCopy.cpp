/*
 * Clones value trees by mutual recursion: deep looks at the runtime kind of a value and passes
 * containers to deepDictionary or deepArray, which call deep again for each child. The recursion
 * goes as far down as the tree is nested, so a container must not hold itself.
 */
#include "model/ValueCopy.h"

namespace ValueCopy {

engine::RefPtr<engine::Array> shallow(const engine::Array* array) {
    if (!array) {
        return {};
    }
    auto copy = engine::Array::create();
    // Nested containers stay shared: a change inside one shows through both arrays, while adding
    // or removing elements affects one only.
    for (const auto& element : *array) {
        copy->addObject(element);
    }
    return copy;
}

engine::RefPtr<engine::Ref> deep(engine::Ref* value) {
    if (auto* dictionary = engine::refCast<engine::Dictionary>(value)) {
        return deepDictionary(dictionary);
    }
    if (auto* array = engine::refCast<engine::Array>(value)) {
        return deepArray(array);
    }
    return engine::RefPtr<engine::Ref>(value);
}

engine::RefPtr<engine::Dictionary> deepDictionary(const engine::Dictionary* dictionary) {
    if (!dictionary) {
        return {};
    }
    auto copy = engine::Dictionary::create();
    for (const auto& [key, value] : *dictionary) {
        copy->setObject(deep(value.get()), key);
    }
    return copy;
}

engine::RefPtr<engine::Array> deepArray(const engine::Array* array) {
    if (!array) {
        return {};
    }
    auto copy = engine::Array::create();
    for (const auto& element : *array) {
        copy->addObject(deep(element.get()));
    }
    return copy;
}

} // namespace ValueCopy
