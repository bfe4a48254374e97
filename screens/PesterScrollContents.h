/*
 * Declares a layer that ties an array of candidates to a scroll view and addresses both by an int
 * index, with handlers for the two outcomes of an ask request.
 */
#pragma once
// The ask screen's list of candidates and the asking itself.

#include "engine/base/Value.h"
#include "engine/scene/Layer.h"

namespace engine {
class MenuItem;
class ScrollView;
} // namespace engine
class PesterScene;
class ScrollRows;
class TransferDataModel;

class PesterScrollContents : public engine::Layer {
public:
    static constexpr float kVisibleMargin = 75;

    static engine::RefPtr<PesterScrollContents> create(PesterScene* screen, engine::Array* candidates,
                                                       float width, float viewHeight);
    engine::ScrollView* getView() const;
    int getCandidateCount() const;
    engine::Dictionary* candidateAt(int index) const;
    engine::MenuItem* getAskButton(int index) const;

    // The ask button of a row (its tag is the row).
    void doPony(engine::Ref* sender);
    void askAnswered(engine::Ref* sender);
    void successAsk(TransferDataModel* model);
    void failAsk();

private:
    engine::RefPtr<engine::Node> buildRow(int index);
    bool liesInView(engine::Node* button) const;

    // A plain pointer, unlike the counted members below: this layer does not keep the screen
    // alive, so it must not be used once the screen is gone.
    PesterScene* screen_ = nullptr;
    engine::RefPtr<engine::Array> candidates_;
    float width_ = 0;
    float viewHeight_ = 0;
    // Starts at -1, which cannot be an index into the candidates.
    int asking_ = -1;
    engine::RefPtr<ScrollRows> rows_;
    engine::RefPtr<engine::ScrollView> view_;
};
