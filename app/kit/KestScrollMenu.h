#pragma once
// The menu of a scroll list's rows. It takes touches after the scroll view (priority 100) and
// swallows them; a row fires when the finger lifts on it only if the list was not dragged in
// between (the scroll view marks its menus as moved once a drag starts).

#include "engine/ui/Menu.h"

#include <initializer_list>
#include <vector>

class KestScrollMenu : public engine::Menu {
public:
    static constexpr int kTouchPriority = 100;

    static engine::RefPtr<KestScrollMenu> create();
    static engine::RefPtr<KestScrollMenu>
    create(std::initializer_list<engine::RefPtr<engine::MenuItem>> items);
    static engine::RefPtr<KestScrollMenu> createWithItem(engine::RefPtr<engine::MenuItem> item);
    static engine::RefPtr<KestScrollMenu>
    createWithArray(const std::vector<engine::RefPtr<engine::MenuItem>>& items);

    void setMoved(bool moved) { moved_ = moved; }
    bool isMoved() const { return moved_; }

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;

private:
    bool initScrollMenu(const std::vector<engine::RefPtr<engine::MenuItem>>& items);

    bool moved_ = false;
};
