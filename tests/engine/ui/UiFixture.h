#pragma once
// A running stage with a scene for the ui tests, and a button-sized item.

#include "../assets/AssetFixture.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/Stage.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"

#include <memory>
#include <string>
#include <vector>

namespace tktest {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage_ = std::make_unique<engine::testing::Stage>();
        scene_ = engine::Scene::create();
        stage_->run(scene_);
    }
    void TearDown() override { stage_.reset(); }

    // A plain item of the size whose callback records `name`.
    engine::RefPtr<engine::MenuItem> item(const std::string& name, engine::Size size = {100, 40}) {
        engine::RefPtr<engine::MenuItem> made =
            engine::MenuItem::create([this, name](engine::Ref*) { activations_.push_back(name); });
        made->setContentSize(size);
        return made;
    }

    std::unique_ptr<engine::testing::Stage> stage_;
    engine::RefPtr<engine::Scene> scene_;
    std::vector<std::string> activations_;
};

// A layer that records the touches it is given (and claims every touch).
class TouchRecorder : public engine::Layer {
public:
    static engine::RefPtr<TouchRecorder> create(int priority) {
        engine::RefPtr<TouchRecorder> layer(new TouchRecorder());
        layer->init();
        layer->setTouchPriority(priority);
        layer->setTouchEnabled(true);
        return layer;
    }
    bool onTouchBegan(engine::Touch*) override {
        ++began;
        return true;
    }
    void onTouchEnded(engine::Touch*) override { ++ended; }
    int began = 0;
    int ended = 0;
};

} // namespace tktest
