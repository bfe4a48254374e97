#pragma once
// The canned motions screens use for their parts: sliding in and out when a screen comes and
// goes (0.4 s out, 0.5 s in by convention), fading a part away, and the option menu's pop.

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {
class Node;
}

class AnimationManager : public engine::Ref {
public:
    static engine::RefPtr<AnimationManager> create();

    // Shrinks to nothing in 0.2 s (back-in) while fading out (exponential-out).
    void setFadeOutAnimation(engine::Node* node);
    // Starts (dx, dy) away and transparent, then comes back to its place while fading in, both
    // exponential-out.
    void setFadeInMoveAnimation(engine::Node* node, float duration, float dx, float dy);
    // Starts (dx, dy) away and comes back to its place (exponential-out).
    void setSlideInAnimation(engine::Node* node, float duration, float dx, float dy);
    // Moves away by (dx, dy) (back-in).
    void setSlideOutAnimation(engine::Node* node, float duration, float dx, float dy);
    // Grows from its bottom left corner, from nothing to full size (back-out).
    void setOptionInAnimation(engine::Node* node, float duration);
    // Shrinks into its bottom left corner (back-in).
    void setOptionOutAnimation(engine::Node* node, float duration);
};
