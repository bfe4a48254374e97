/*
 * Builds a toggle from a handler and menu items, or gives null when its setup fails; a
 * makeSelector handler already carries its target.
 */
#include "app/kit/SelectToggle.h"

#include <vector>

using namespace engine;

RefPtr<SelectToggle> SelectToggle::createWithTarget(Ref* target, SenderHandler handler,
                                                    std::initializer_list<RefPtr<MenuItem>> items) {
    (void)target;
    RefPtr<SelectToggle> toggle = makeRef<SelectToggle>();
    return toggle->initWithItems(std::move(handler), std::vector<RefPtr<MenuItem>>(items)) ? toggle : nullptr;
}
