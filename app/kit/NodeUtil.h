#pragma once
// Text outlines: the label drawn twelve times around a circle into an image that sits just below
// it, so light text stays readable on any background.

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {
class Label;
class RenderTexture;
} // namespace engine

class NodeUtil {
public:
    // The scale (at most 1) at which a panel of the size fits inside 95% of the window.
    static float fitScale(const engine::Size& panel, const engine::Size& window);
    // An outline image of `size` points around the label, in the colour, placed where the label
    // is (whatever its anchor). The label comes back as it was. The caller adds the image just
    // below the label, in the same parent.
    static engine::RefPtr<engine::RenderTexture> createStroke(engine::Label* label, float size,
                                                              const engine::Color3B& color);
};
