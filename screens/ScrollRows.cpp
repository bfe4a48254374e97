/*
 * Keeps a long list cheap by holding nodes only for the rows near the visible part. setCount fixes
 * the content height and the scroll offset, then refresh turns that offset into a range of row
 * indexes, drops the nodes outside it and asks the builder for those not yet held. Scrolling comes
 * back through scrollViewDidScroll into the same refresh. The picture class at the end is
 * independent of the list and rescales its sprite when the sprite's size changes.
 */
#include "screens/ScrollRows.h"

#include "app/kit/KestScrollView.h"
#include "engine/scene/Sprite.h"
#include "services/AsyncSprite.h"

#include <algorithm>
#include <cmath>

using namespace engine;

RefPtr<ScrollRows> ScrollRows::create(float width, float rowHeight, Builder builder) {
    RefPtr<ScrollRows> rows = makeRef<ScrollRows>();
    if (!rows->init()) {
        return nullptr;
    }
    rows->width_ = width;
    // At least 1, because refresh divides by the row height.
    rows->rowHeight_ = std::max(rowHeight, 1.0f);
    rows->builder_ = std::move(builder);
    rows->setContentSize(Size(width, 0));
    return rows;
}

RefPtr<ScrollView> ScrollRows::makeView(float viewHeight) {
    RefPtr<KestScrollView> view = KestScrollView::create(Size(width_, viewHeight));
    view->setDirection(ScrollView::Direction::Vertical);
    view->setContainer(RefPtr<Node>(this));
    view->setDelegate(this);
    // Set before setCount, which adjusts the view only when it knows it. This repeats the count
    // for a list filled before it had a view. The pointer does not own the view; the caller holds
    // it through the returned reference.
    view_ = view.get();
    setCount(count_);
    return view;
}

// Rows count from the top while y grows upwards: with 10 rows of 100, row 0 stands at 900 and row
// 9 at 0.
float ScrollRows::rowBottom(int index) const {
    return getContentSize().height - rowHeight_ * static_cast<float>(index + 1);
}

Node* ScrollRows::rowNode(int index) const {
    auto found = rows_.find(index);
    return found == rows_.end() ? nullptr : found->second.get();
}

void ScrollRows::setCount(int count) {
    count_ = std::max(count, 0);
    for (auto& [index, node] : rows_) {
        node->removeFromParent();
    }
    rows_.clear();
    // Read before the new size is set, since the offset below is shifted by the difference.
    const float oldHeight = getContentSize().height;
    const Size content(width_, rowHeight_ * static_cast<float>(count_));
    setContentSize(content);
    if (view_) {
        const float viewHeight = view_->getViewSize().height;
        view_->setContentSize(content);
        view_->setBounceable(content.height > viewHeight);
        // The row at the top of the view stays there (a new list starts at its first row); the
        // rows below close up when the list shrinks, within the content's range.
        const float offset = view_->getContentOffset().y + oldHeight - content.height;
        // With a view of 400, content growing from 1000 to 2000 at offset -600 gives -1600, which
        // is also the lowest offset: the top row stays at the top.
        const float lowest = std::min(0.0f, viewHeight - content.height);
        view_->setContentOffset(Vec2(0, std::clamp(offset, lowest, 0.0f)));
    }
    refresh();
}

void ScrollRows::centreRow(int index) {
    if (!view_ || index < 0 || index >= count_) {
        return;
    }
    const float viewHeight = view_->getViewSize().height;
    const float middle = rowBottom(index) + rowHeight_ / 2;
    const float lowest = std::min(0.0f, viewHeight - getContentSize().height);
    // In a view of 400 over 10 rows of 100, row 5 has its middle at 450 and gives -250; row 0
    // would give -750 and is held at -600.
    view_->setContentOffset(Vec2(0, std::clamp(viewHeight / 2 - middle, lowest, 0.0f)));
    refresh();
}

// Without a view the range is the whole list, so each row is built.
void ScrollRows::refresh() {
    int first = 0;
    int last = count_ - 1;
    if (view_) {
        const float viewHeight = view_->getViewSize().height;
        const float offset = view_->getContentOffset().y;
        const float height = getContentSize().height;
        // Content y in view: from -offset to -offset + viewHeight; rows counted from the top.
        const float topY = height - (viewHeight - offset);
        const float bottomY = height + offset;
        // With 100 rows of 100, a view of 400 and offset -5000, topY is 4600 and bottomY 5000, so
        // rows 43 to 53 are kept.
        first = std::max(0, static_cast<int>(std::floor(topY / rowHeight_)) - kSpareRows);
        last = std::min(count_ - 1, static_cast<int>(std::floor(bottomY / rowHeight_)) + kSpareRows);
    }
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (it->first < first || it->first > last) {
            it->second->removeFromParent();
            it = rows_.erase(it);
        } else {
            ++it;
        }
    }
    for (int index = first; index <= last; ++index) {
        if (rows_.count(index)) {
            continue;
        }
        RefPtr<Node> row = builder_ ? builder_(index) : nullptr;
        if (!row) {
            // An empty node takes the place of a missing row, so the builder is not asked again
            // for it on each refresh.
            row = Node::create();
        }
        row->setPosition(0, rowBottom(index));
        addChild(row, 1);
        rows_[index] = row;
    }
}

void ScrollRows::scrollViewDidScroll(ScrollView*) {
    refresh();
}

RefPtr<FittedPicture> FittedPicture::create(const std::string& address, const std::string& placeholder,
                                            const std::string& key, float size) {
    RefPtr<FittedPicture> node = makeRef<FittedPicture>();
    if (!node->init()) {
        return nullptr;
    }
    node->size_ = size;
    node->setContentSize(Size(size, size));
    node->setAnchorPoint({0.5f, 0.5f});
    node->picture_ = key.empty() ? AsyncSprite::createWithImagePath(address, placeholder).get()
                                 : AsyncSprite::createWithImagePathCache(address, placeholder, key).get();
    node->picture_->setPosition(size / 2, size / 2);
    node->addChild(node->picture_);
    node->fit();
    node->scheduleUpdate();
    return node;
}

void FittedPicture::fit() {
    const Size size = picture_->getContentSize();
    // Remembered so that update can tell when the sprite has taken another size.
    fitted_ = size;
    const float longest = std::max(size.width, size.height);
    if (longest > 0) {
        picture_->setScale(size_ / longest);
    }
}

void FittedPicture::update(float) {
    const Size size = picture_->getContentSize();
    if (size.width != fitted_.width || size.height != fitted_.height) {
        fit();
    }
}
