/*
 * Works out a scale that fits a panel into a window, and draws outlines by stamping a label
 * repeatedly into a texture.
 */
#include "app/kit/NodeUtil.h"

#include "engine/scene/Label.h"
#include "engine/scene/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace engine;

// The smaller ratio wins, so both sides fit. A panel of 800 x 500 in a window of 640 x 960 gives
// 608 / 800 = 0.76, while the height is under 912 and sets no limit.
float NodeUtil::fitScale(const Size& panel, const Size& window) {
    float scale = 1.0f;
    if (panel.width > 0 && panel.width > window.width * 0.95f) {
        scale = std::min(scale, window.width * 0.95f / panel.width);
    }
    if (panel.height > 0 && panel.height > window.height * 0.95f) {
        scale = std::min(scale, window.height * 0.95f / panel.height);
    }
    return scale;
}

RefPtr<RenderTexture> NodeUtil::createStroke(Label* label, float size, const Color3B& color) {
    if (!label) {
        return nullptr;
    }
    const Size content = label->getContentSize();
    const float width = content.width * label->getScaleX();
    const float height = content.height * label->getScaleY();
    RefPtr<RenderTexture> texture = RenderTexture::create(static_cast<int>(std::ceil(width + 2 * size)),
                                                          static_cast<int>(std::ceil(height + 2 * size)));
    if (!texture) {
        // Nothing on the label has changed yet, so there is nothing to restore.
        return nullptr;
    }

    const Vec2 savedPosition = label->getPosition();
    const Color3B savedColor = label->getColor();
    const BlendFunc savedBlend = label->getBlendFunc();
    const bool savedVisible = label->isVisible();
    // From the label's anchor to its centre.
    const Vec2 anchor = label->getAnchorPoint();
    const Vec2 anchorToCentre((0.5f - anchor.x) * width, (0.5f - anchor.y) * height);
    // The middle of the texture, with a margin of size on each side: a 100 x 40 label and size 2
    // give 104 x 44 and (52, 22).
    const Vec2 centre(width / 2 + size, height / 2 + size);

    label->setVisible(true);
    label->setColor(color);
    label->setBlendFunc(BlendFunc::kAlpha);
    texture->begin();
    for (int step = 0; step < 12; ++step) {
        const double angle = step * 30.0 * std::numbers::pi / 180.0;
        const Vec2 around(static_cast<float>(std::cos(angle)) * size,
                          static_cast<float>(std::sin(angle)) * size);
        // Positions apply to the anchor, so the way from anchor to centre is taken off. In that
        // example an anchor of (0, 0) goes to (2, 2) plus the offset.
        label->setPosition(centre + around + Vec2(-anchorToCentre.x, -anchorToCentre.y));
        texture->drawNode(label);
    }
    texture->end();

    label->setPosition(savedPosition);
    label->setColor(savedColor);
    label->setBlendFunc(savedBlend);
    label->setVisible(savedVisible);

    texture->setPosition(savedPosition + anchorToCentre);
    return texture;
}
