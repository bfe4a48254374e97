/*
 * Draws a PuzzleBoard2 and passes touches to it; the rules of the game stay in the board. Each
 * updateBoard call advances the board and then syncPictures copies its state into sprites and
 * particles. Pictures of blocks and bursts are kept in maps by id, so they are made when an id
 * first appears and removed once the board no longer lists it. The three dog pictures are made
 * once in init and only join or leave the layer. The board is either created by init or handed in
 * through createForBoard.
 */
#include "puzzle/PuzzleBoardLayer.h"

#include <set>

using engine::RefPtr;
using tk::puzzle::PuzzleBlock2;

RefPtr<PuzzleBoardLayer> PuzzleBoardLayer::create() {
    RefPtr<PuzzleBoardLayer> layer(new PuzzleBoardLayer());
    return layer->init() ? layer : nullptr;
}

RefPtr<PuzzleBoardLayer> PuzzleBoardLayer::createForBoard(tk::puzzle::PuzzleBoard2& board) {
    RefPtr<PuzzleBoardLayer> layer(new PuzzleBoardLayer());
    // Must be set before init, which creates a board of its own when this pointer is still null.
    // Only the address is kept here, so the caller's board has to outlive its use by the layer.
    layer->boardPointer_ = &board;
    return layer->init() ? layer : nullptr;
}

bool PuzzleBoardLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    if (boardPointer_ == nullptr) {
        board_ = tk::puzzle::PuzzleBoard2::create();
        if (!board_) {
            return false;
        }
        boardPointer_ = board_.get();
    }
    setContentSize({tk::puzzle::kBoardPixels, tk::puzzle::kBoardPixels});
    // The dog pictures are not added as children here; syncPictures adds them when a run starts.
    // Dog 0 begins with Block_76.png, dog 2 with Block_96.png.
    for (int i = 0; i < 3; ++i) {
        DogPictures& dog = dogs_[static_cast<size_t>(i)];
        dog.sprite = engine::Sprite::createWithSpriteFrameName("Block_" + std::to_string(7 + i) + "6.png");
        dog.sprite->setScale(0.86f);
        dog.trail = engine::ParticleSystem::create("dash.plist");
    }
    return true;
}

// The digits change roles by type. Normally the type comes first, so type 3 with frame 2 gives
// Block_32.png, but a roulette block puts its frame first and ends in 5, so frame 4 gives
// Block_45.png. Splash ignores the frame.
std::string PuzzleBoardLayer::frameName(int type, int frame) {
    if (type == tk::puzzle::Roulette) {
        return "Block_" + std::to_string(frame) + "5.png";
    }
    if (type == tk::puzzle::Rundog) {
        return "Block_7" + std::to_string(frame) + ".png";
    }
    if (type == tk::puzzle::Splash) {
        return "Block_ColorSplash.png";
    }
    return "Block_" + std::to_string(type) + std::to_string(frame) + ".png";
}

std::string PuzzleBoardLayer::pictureName(const PuzzleBlock2& block) {
    // Until a frame has been set, roulette and rundog blocks show a fixed picture instead of one
    // built from block.frame.
    if (!block.frameSet) {
        if (block.type == tk::puzzle::Roulette) {
            return "Block_06.png";
        }
        if (block.type == tk::puzzle::Rundog) {
            return "Block_76.png";
        }
    }
    return frameName(block.type, block.frame);
}

std::string PuzzleBoardLayer::shownPicture(std::uint64_t blockId) const {
    // Uses find rather than operator[], so asking about an unknown id adds no empty entry to the
    // map.
    auto found = blocks_.find(blockId);
    return found != blocks_.end() && found->second.sprite ? found->second.shown : std::string();
}

void PuzzleBoardLayer::updateBoard(float dt) {
    // The board goes first, so the pictures show this frame's state and blocks it has just
    // destroyed lose their sprites in the same call.
    boardPointer_->updateBoard(dt);
    syncPictures();
}

void PuzzleBoardLayer::syncBlock(const PuzzleBlock2& block, BlockPictures& pictures) {
    if (!pictures.sprite) {
        pictures.shown = pictureName(block);
        pictures.sprite = engine::Sprite::createWithSpriteFrameName(pictures.shown);
        addChild(pictures.sprite.get(), 10);
        if (block.isNormal()) {
            pictures.back = engine::Sprite::createWithSpriteFrameName("Block_" + std::to_string(block.type) +
                                                                      "_Back.png");
            addChild(pictures.back.get(), 0);
        }
    }
    if (block.hyper || block.type == tk::puzzle::Rundog || block.type == tk::puzzle::Splash) {
        // particleTried allows one attempt for each block, so a particle file that fails to load
        // is not requested again every frame.
        if (!pictures.particle && !pictures.particleTried) {
            pictures.particleTried = true;
            pictures.particle = engine::ParticleSystem::create("hiper.plist");
            if (pictures.particle) {
                addChild(pictures.particle.get(), 100);
            }
        }
    } else if (pictures.particle) {
        removeChild(pictures.particle.get());
        pictures.particle.reset();
    }
    std::string picture = pictureName(block);
    // The sprite frame is looked up only when the name changes; position, scale and opacity below
    // are copied on every call.
    if (picture != pictures.shown) {
        pictures.shown = std::move(picture);
        pictures.sprite->setSpriteFrame(pictures.shown);
    }
    pictures.sprite->setPosition(block.position);
    pictures.sprite->setScale(block.scale);
    pictures.sprite->setOpacity(block.opacity);
    if (pictures.back) {
        pictures.back->setPosition(block.position);
        pictures.back->setVisible(block.backVisible);
    }
    if (pictures.particle) {
        pictures.particle->setPosition(block.position);
    }
}

void PuzzleBoardLayer::syncPictures() {
    std::set<std::uint64_t> live;
    for (const auto& block : boardPointer_->allBlocks()) {
        live.insert(block->id);
        // operator[] creates an empty entry for a new id, and syncBlock recognises it by its null
        // sprite.
        syncBlock(*block, blocks_[block->id]);
    }
    // Sweeps out blocks that were not seen in the loop above. The back and particle may be null,
    // and the nodes leave the layer before erase drops the entry that refers to them.
    for (auto it = blocks_.begin(); it != blocks_.end();) {
        if (live.count(it->first) == 0) {
            for (engine::Node* node : {static_cast<engine::Node*>(it->second.sprite.get()),
                                       static_cast<engine::Node*>(it->second.back.get()),
                                       static_cast<engine::Node*>(it->second.particle.get())}) {
                if (node != nullptr) {
                    removeChild(node);
                }
            }
            it = blocks_.erase(it);
        } else {
            ++it;
        }
    }
    std::set<std::uint64_t> liveEffects;
    for (const auto& effect : boardPointer_->effects()) {
        const auto* burst = dynamic_cast<const tk::puzzle::VanishBlockEfect*>(effect.get());
        // The board's effect list is held by base class; entries of another kind get no picture
        // here.
        if (burst == nullptr) {
            continue;
        }
        liveEffects.insert(burst->id);
        auto& [sprite, shown] = effects_[burst->id];
        if (!sprite) {
            sprite = engine::Sprite::createWithSpriteFrameName(
                tk::puzzle::VanishBlockEfect::frameName(burst->blockType, 0));
            // Set only at creation, so a burst stays where it started. shown = 0 matches the frame
            // the sprite was made with; if the burst is already on frame 2, the check below
            // switches it at once.
            sprite->setPosition(burst->position);
            addChild(sprite.get(), 30);
            shown = 0;
        }
        if (shown != burst->shownFrame) {
            shown = burst->shownFrame;
            sprite->setSpriteFrame(tk::puzzle::VanishBlockEfect::frameName(burst->blockType, shown));
        }
    }
    for (auto it = effects_.begin(); it != effects_.end();) {
        if (liveEffects.count(it->first) == 0) {
            removeChild(it->second.first.get());
            it = effects_.erase(it);
        } else {
            ++it;
        }
    }
    const auto& dogs = boardPointer_->dogs();
    for (size_t i = 0; i < dogs.size(); ++i) {
        DogPictures& pictures = dogs_[i];
        const tk::puzzle::RunningDog& dog = dogs[i];
        // Acts only when visibility changes, so a running dog is not added to the layer a second
        // time on the next frame.
        if (dog.shown != pictures.shown) {
            pictures.shown = dog.shown;
            if (dog.shown) {
                addChild(pictures.sprite.get(), 9999);
                if (pictures.trail) {
                    addChild(pictures.trail.get(), 9997);
                    // The same particle system serves every run, so it is restarted each time the
                    // dog appears.
                    pictures.trail->resetSystem();
                }
            } else {
                removeChild(pictures.sprite.get());
                if (pictures.trail) {
                    removeChild(pictures.trail.get());
                }
            }
        }
        // A hidden dog may still have its default column of -1, so its position is read only while
        // it is shown.
        if (dog.shown) {
            float x = tk::puzzle::cellCentre(dog.column);
            pictures.sprite->setPosition({x, dog.y});
            if (pictures.trail) {
                pictures.trail->setPosition({x, dog.y + 25.8f});
            }
            if (pictures.frame != dog.frame) {
                pictures.frame = dog.frame;
                // The first digit is 7 plus the dog's index and the second follows the frame: dog
                // 1 alternates between Block_86.png for frame 0 and Block_85.png for frame 1.
                pictures.sprite->setSpriteFrame("Block_" + std::to_string(7 + static_cast<int>(i)) +
                                                (dog.frame == 0 ? "6.png" : "5.png"));
            }
        }
    }
}

bool PuzzleBoardLayer::touchBegan(engine::Touch* touch) {
    // The board expects its own coordinates, so each touch handler converts the location first;
    // the board's answer is returned unchanged.
    return boardPointer_->onTouchBegan(toBoard(touch->getLocation()));
}
void PuzzleBoardLayer::touchMoved(engine::Touch* touch) {
    boardPointer_->onTouchMoved(toBoard(touch->getLocation()));
}
void PuzzleBoardLayer::touchEnded(engine::Touch* touch) {
    boardPointer_->onTouchEnded(toBoard(touch->getLocation()));
}
void PuzzleBoardLayer::touchCancelled(engine::Touch* touch) {
    boardPointer_->onTouchCancelled(toBoard(touch->getLocation()));
}
