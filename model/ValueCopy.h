#pragma once
// Copies of value trees. Dictionaries and arrays are copied level by level; leaves (texts, numbers,
// flags) are never changed in place, so the copy shares them.

#include "engine/base/Value.h"

namespace ValueCopy {

// A new array holding the same elements; empty when there is none.
engine::RefPtr<engine::Array> shallow(const engine::Array* array);
// The whole tree copied; a leaf is returned as it is.
engine::RefPtr<engine::Ref> deep(engine::Ref* value);
engine::RefPtr<engine::Dictionary> deepDictionary(const engine::Dictionary* dictionary);
engine::RefPtr<engine::Array> deepArray(const engine::Array* array);

} // namespace ValueCopy
