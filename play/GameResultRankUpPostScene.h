#pragma once
// The brag screen of a rank up: the same screen, listing only the friends just overtaken (the
// result model's list, one page, no request); a message sent marks the friend in that list.

#include "play/GameResultPostScene.h"

class GameResultRankUpPostScene : public GameResultPostScene {
public:
    static engine::RefPtr<engine::Scene> scene(const std::string& type, const std::string& value,
                                               std::shared_ptr<bool> posted);
    static engine::RefPtr<GameResultRankUpPostScene> create(const std::string& type, const std::string& value,
                                                            std::shared_ptr<bool> posted);

    void readMessageList() override;

protected:
    engine::Array* recordsOfPage(int page) override;
    void markSent(const std::string& fid) override;
};
