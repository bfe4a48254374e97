#pragma once
// The final rankings of the event that has just closed, shown once after login: the event
// ranking's layout on the user model's previous-event data, stamped closed, without the rules
// button, the option menu or anyone to challenge. Closing it forgets that event's data.

#include "screens/EventRankingScene.h"

class LaterEventRankingScene : public EventRankingScene {
public:
    using SingleScrollContents = EventRankingScene::SingleScrollContents;

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<LaterEventRankingScene> create();

    // Empties the user model's previous-event data (name, dates, points, ranks, rankings).
    static void clearLaterEvent();

protected:
    bool isLater() const override { return true; }
    void leave() override;
};
