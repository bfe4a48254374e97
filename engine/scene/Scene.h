#pragma once
// The root of what the Director shows. Its content size is the design size.

#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    static RefPtr<Scene> create();
    bool init() override;
    // True for transitions, which the Director replaces by their incoming scene when they end.
    virtual bool isTransition() const { return false; }
};

} // namespace engine
