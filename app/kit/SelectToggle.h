#pragma once
// A toggle item that carries the id of what it stands for (a friend's id on a send button), so a
// list's single handler knows which row was toggled.

#include "app/kit/Selector.h"
#include "engine/ui/MenuItemToggle.h"

#include <initializer_list>
#include <string>

class SelectToggle : public engine::MenuItemToggle {
public:
    static engine::RefPtr<SelectToggle>
    createWithTarget(engine::Ref* target, SenderHandler handler,
                     std::initializer_list<engine::RefPtr<engine::MenuItem>> items);
    template <typename T, typename Owner>
    static engine::RefPtr<SelectToggle>
    createWithTarget(T* target, void (Owner::*selector)(engine::Ref*),
                     std::initializer_list<engine::RefPtr<engine::MenuItem>> items) {
        return createWithTarget(target, makeSelector(target, selector), items);
    }

    void setTargetId(const std::string& id) { targetId_ = id; }
    const std::string& getTargetId() const { return targetId_; }

private:
    std::string targetId_;
};
