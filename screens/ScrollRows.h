#pragma once
// A list of rows of one height inside a scroll view that keeps only the rows near the visible
// part on the stage: a list of thousands of rows scrolls as lightly as one of ten, and its
// memory stays bounded. Rows are built by the owner's builder when they come near the view and
// dropped when they leave it; row 0 is at the top.

#include "engine/scene/Layer.h"
#include "engine/ui/ScrollView.h"

#include <functional>
#include <map>
#include <string>

namespace engine {
class Sprite;
}

// A player's picture kept at one size: the placeholder at first, the downloaded picture (of any
// size) scaled to the same square once it has arrived. The node's centre is the picture's.
class FittedPicture : public engine::Node {
public:
    // key empty: the picture is not kept on disk.
    static engine::RefPtr<FittedPicture> create(const std::string& address, const std::string& placeholder,
                                                const std::string& key, float size);
    engine::Sprite* getPicture() const { return picture_.get(); }
    void update(float dt) override;

private:
    void fit();
    engine::RefPtr<engine::Sprite> picture_;
    engine::Size fitted_;
    float size_ = 0;
};

class ScrollRows : public engine::Layer, public engine::ScrollViewDelegate {
public:
    // Builds row `index` as a node whose lower left corner is the row's, rowHeight high.
    using Builder = std::function<engine::RefPtr<engine::Node>(int index)>;
    // Rows kept beyond the visible part, above and below.
    static constexpr int kSpareRows = 3;

    static engine::RefPtr<ScrollRows> create(float width, float rowHeight, Builder builder);

    // The view the rows scroll in: the list becomes its container and follows its scrolling.
    engine::RefPtr<engine::ScrollView> makeView(float viewHeight);
    engine::ScrollView* getView() const { return view_; }

    // A new row count: every row is built again for the part in view.
    void setCount(int count);
    int getCount() const { return count_; }
    float getRowHeight() const { return rowHeight_; }
    // Row's vertical position in the list (the bottom of the row).
    float rowBottom(int index) const;
    // The row's node while it is kept, else nullptr.
    engine::Node* rowNode(int index) const;
    // Scrolls so that the row stands as near the middle of the view as the content allows.
    void centreRow(int index);
    // Builds the rows near the view and drops the others.
    void refresh();
    std::size_t keptRows() const { return rows_.size(); }

    void scrollViewDidScroll(engine::ScrollView* view) override;

private:
    float width_ = 0;
    float rowHeight_ = 0;
    int count_ = 0;
    Builder builder_;
    engine::ScrollView* view_ = nullptr;
    std::map<int, engine::RefPtr<engine::Node>> rows_;
};
