#pragma once
// A node that groups sprites of one texture. Its children draw as they would anywhere else (the
// renderers batch by texture on their own), so it is a plain node that remembers the texture.

#include "engine/scene/Node.h"
#include "engine/scene/Texture2D.h"

#include <string>

namespace engine {

class SpriteBatchNode : public Node {
public:
    static RefPtr<SpriteBatchNode> create(const std::string& file, int capacity = 29);
    static RefPtr<SpriteBatchNode> createWithTexture(RefPtr<Texture2D> texture, int capacity = 29);
    Texture2D* getTexture() const { return texture_.get(); }
    void setTexture(RefPtr<Texture2D> texture) { texture_ = std::move(texture); }

private:
    RefPtr<Texture2D> texture_;
};

} // namespace engine
