/*
 * Builds engine scenes that show a puzzle board, in two forms: a playable one that owns its
 * SimOwner and takes touches, and one that mirrors a session's board for rendering frames. Both
 * rest on a base view that makes the pictures, places them for the window and turns the owner's
 * view callbacks into score, popup, combo and fever changes. The view must be initialised before
 * it listens to an owner, because the callbacks use its parts. In each frame the board advances
 * first and afterFrame() follows, so that the pictures show the new state.
 */
#include "tools/sim/BoardScene.h"
#include "app/kit/AudioEngineWrapper.h"

#include "engine/base/Random.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "puzzle/BoardLayout.h"
#include "puzzle/PuzzleBoardLayer.h"
#include "puzzle/ScoreLayers.h"
#include "puzzle/SplineEffect.h"

namespace tk::sim {

namespace {

using engine::RefPtr;

// Posted by the application when the device turns (the screen base's notice).
constexpr const char* kOrientationChanged = "NOTICE_ORIENTATION_CHANGED";

// What every board picture shares: the background, the board's backdrop, the board layer, the
// score board, the combo label, the fever trails and the popups. Its parts are made once and
// placed by layout(), which runs again whenever the device turns.
class BoardView : public engine::Layer {
public:
    // The observer added in initView() captures this, so it has to go before the view does; a turn
    // of the device would otherwise call layout() on a destroyed object.
    ~BoardView() override {
        if (auto* center = engine::NotificationCenter::peekInstance()) {
            center->removeAllObservers(this);
        }
    }

    // With a board given, the board layer shows that one; with null it brings its own, reached
    // later through boardLayer_->board(). False means that the base layer or the board layer could
    // not be made, and the view is then not to be used.
    bool initView(puzzle::PuzzleBoard2* board) {
        if (!engine::Layer::init()) {
            return false;
        }
        backdrop_ = engine::Sprite::createWithSpriteFrameName("pazzle_back.png");
        backdrop_->setOpacity(200);
        addChild(backdrop_.get(), 0);
        boardLayer_ =
            board != nullptr ? PuzzleBoardLayer::createForBoard(*board) : PuzzleBoardLayer::create();
        if (!boardLayer_) {
            return false;
        }
        addChild(boardLayer_.get(), 1);
        scoreBoard_ = ScoreBoardLayer::create();
        addChild(scoreBoard_.get(), 2);
        combo_ = ComboLayer::create();
        addChild(combo_.get(), 3);
        // Comes after the parts are made, since layout() reads the score board's size and moves
        // the others. It also makes the first background and trails.
        layout();
        engine::NotificationCenter::getInstance()->addObserver(
            this, [this](engine::Ref*) { layout(); }, kOrientationChanged);
        return true;
    }

    // Places every part for the window's current size and orientation.
    void layout() {
        engine::Size window = engine::Director::getInstance()->getWinSize();
        puzzle::BoardLayout at = puzzle::boardLayoutFor(window, scoreBoard_->getContentSize());
        // The background picture differs between landscape and portrait, so it is replaced rather
        // than moved. The new sprite has to be given the fever tint again from feverOn_.
        if (background_) {
            removeChild(background_.get());
        }
        background_ = engine::Sprite::create(at.landscape ? "Background_Base-LS.png" : "Background_Base.png");
        background_->setPosition({window.width / 2, window.height / 2});
        background_->setColor(feverOn_ ? engine::Color3B{120, 120, 120} : engine::Color3B{255, 255, 255});
        addChild(background_.get(), -10);
        backdrop_->setPosition(at.backdrop);
        boardLayer_->setPosition(at.board);
        scoreBoard_->setPosition(at.scoreBoard);
        combo_->setPosition(at.combo);
        // The trails take their direction and length at creation, so a turn needs new ones. They
        // have a parent only while fever is shown: an old trail is removed only if attached, and a
        // new one is added at once only during fever, otherwise it waits for "fever-display-on".
        for (std::size_t i = 0; i < trails_.size(); ++i) {
            if (trails_[i] && trails_[i]->getParent()) {
                removeChild(trails_[i].get());
            }
            trails_[i] = SplineEffect::create(at.trailsRunUpward ? 1 : 0, at.trailLength);
            trails_[i]->setPosition(at.trails[i]);
            if (feverOn_) {
                addChild(trails_[i].get(), 2);
            }
        }
    }

    // Fills owner.view and leaves owner.listener free for another user. The callbacks hold a plain
    // this, so the owner must not report after the view is gone. They look up boardLayer_ at each
    // call and so keep working when that layer is replaced.
    void listenTo(SimOwner& owner) {
        owner.view.onScore = [this](int count, int combo, bool fever, int, std::uint32_t) {
            scoreBoard_->addScore(count, combo, fever);
        };
        owner.view.onPopup = [this](engine::Vec2 point, int, int shown) {
            RefPtr<ScorePointLayer> popup = ScorePointLayer::create();
            // The point is relative to the board layer, while the popup is a child of this view.
            // With the layer at (100, 50), a point of (10, 20) lands at (110, 70).
            popup->setPosition(point + boardLayer_->getPosition());
            addChild(popup.get(), 100000);
            popup->setScoreWithStartAnimation(shown);
        };
        owner.view.onComboLabel = [this](int combo) { combo_->animation(combo); };
        // Reacts to two of the owner's events and ignores the others. feverOn_ is kept besides the
        // tint and the trails so that layout() can restore both after a turn.
        owner.view.onOwnerEvent = [this](const std::string& what) {
            if (what == "fever-display-on") {
                background_->setColor({120, 120, 120});
                splineTime_ = 0;
                for (auto& trail : trails_)
                    addChild(trail.get(), 2);
                feverOn_ = true;
            } else if (what == "fever-display-off") {
                background_->setColor({255, 255, 255});
                for (auto& trail : trails_)
                    removeChild(trail.get());
                feverOn_ = false;
            }
        };
    }

    // The trails advance every 0.5 s of fever; the pictures follow the board.
    void afterFrame(float dt) {
        // The frame that passes 0.5 s only adds its time; the next one moves the trails and starts
        // again from zero. With frames of 0.2 s the timer goes 0.2, 0.4, 0.6, and the fourth frame
        // moves them.
        if (feverOn_) {
            if (splineTime_ > 0.5f) {
                for (auto& trail : trails_)
                    trail->updateSprites(dt);
                splineTime_ = 0;
            } else {
                splineTime_ += dt;
            }
        }
        boardLayer_->syncPictures();
    }

    RefPtr<PuzzleBoardLayer> boardLayer_;
    RefPtr<ScoreBoardLayer> scoreBoard_;
    RefPtr<ComboLayer> combo_;
    RefPtr<engine::Sprite> background_;
    RefPtr<engine::Sprite> backdrop_;
    std::array<RefPtr<SplineEffect>, 2> trails_;
    // Seconds gathered since the trails last moved; it grows only while feverOn_ is set.
    float splineTime_ = 0;
    bool feverOn_ = false;
};

// The playable board: its own owner, the mouse as the finger.
class BoardPlayLayer : public BoardView {
public:
    // The options are stored before startPlay(), which reads the seed, the items and the opening
    // from them. Gives null when the view cannot be set up.
    static RefPtr<BoardPlayLayer> create(const BoardSceneOptions& options) {
        RefPtr<BoardPlayLayer> layer(new BoardPlayLayer());
        layer->options_ = options;
        return layer->initView(nullptr) && layer->startPlay() ? layer : nullptr;
    }

    // Sets up one play on the current board layer, for the first play and again from rebuild().
    // The generator is seeded first, so that later draws belong to this play. The owner and the
    // view's callbacks are in place before createBoard(), so that nothing the board reports while
    // it is filled is lost.
    bool startPlay() {
        // The play's index goes into the seed: the first play passes 0, the next 1, so a whole
        // series of plays follows from one seed in the options.
        engine::Random::seed(playSeed(options_.seed, plays_++));
        puzzle::PuzzleBoard2& board = boardLayer_->board();
        owner_ = std::make_unique<SimOwner>(board, options_.items, !options_.opening);
        listenTo(*owner_);
        // Played here as the play screen plays them.
        board.setSoundSink(
            [](const std::string& file) { AudioEngineWrapper::sharedEngine()->playEffect(file); });
        board.setUsedItem(options_.items);
        board.createBoard();
        if (options_.items.n1) {
            board.setRouletteBlock(3);
        }
        // The score board outlives a rebuild and would still show the last play's total.
        scoreBoard_->setScore(0);
        setTouchEnabled(true);
        setTouchPriority(0);
        setSwallowsTouches(true);
        scheduleUpdate();
        return true;
    }

    void update(float dt) override {
        owner_->update(dt);
        afterFrame(dt);
        // The owner stays finished until startPlay() replaces it, so the time adds up over frames.
        // It is cleared before the rebuild to give the next ending its full wait.
        if (owner_->finished()) {
            restartTimer_ += dt;
            if (restartTimer_ > 3.0f) {
                restartTimer_ = 0;
                rebuild();
            }
        }
    }

    bool onTouchBegan(engine::Touch* touch) override { return boardLayer_->touchBegan(touch); }
    void onTouchMoved(engine::Touch* touch) override { boardLayer_->touchMoved(touch); }
    void onTouchEnded(engine::Touch* touch) override { boardLayer_->touchEnded(touch); }
    void onTouchCancelled(engine::Touch* touch) override { boardLayer_->touchCancelled(touch); }

private:
    // Swaps in a fresh board layer at the old one's place, as layout() will not run again until
    // the device turns. The old owner still refers to the old board until startPlay() replaces it,
    // so it must not be updated in between.
    void rebuild() {
        engine::Vec2 at = boardLayer_->getPosition();
        removeChild(boardLayer_.get());
        boardLayer_ = PuzzleBoardLayer::create();
        boardLayer_->setPosition(at);
        addChild(boardLayer_.get(), 1);
        startPlay();
    }

    BoardSceneOptions options_;
    std::unique_ptr<SimOwner> owner_;
    int plays_ = 0;
    float restartTimer_ = 0;
};

// Shows a board that the session owns and advances. It schedules no update and takes no touches,
// so whoever holds it must call afterFrame() after each board frame.
class SessionView : public BoardView {
public:
    static RefPtr<SessionView> create(SimSession& session) {
        RefPtr<SessionView> view(new SessionView());
        if (!view->initView(&session.board())) {
            return nullptr;
        }
        view->listenTo(session.owner());
        // Points scored before the view existed never reached its callbacks, so the label starts
        // from the owner's total.
        view->scoreBoard_->setScore(session.owner().score());
        return view;
    }
};

} // namespace

// The play is already set up when the scene is handed back. Callers must be ready for null, given
// when the scene or the layer could not be made.
engine::RefPtr<engine::Scene> createBoardScene(const BoardSceneOptions& options) {
    RefPtr<engine::Scene> scene = engine::Scene::create();
    RefPtr<BoardPlayLayer> layer = BoardPlayLayer::create(options);
    if (!scene || !layer) {
        return nullptr;
    }
    scene->addChild(layer.get());
    return scene;
}

FrameHook makeFrameRenderer(std::function<void(engine::Scene& scene, long frame)> render) {
    struct State {
        RefPtr<engine::Scene> scene;
        RefPtr<SessionView> view;
    };
    // Shared so that copies of the hook work on one scene, and so that the lambda, whose own
    // captures are const, can fill it on the first call. The view stays bound to the session of
    // that first call, so a hook serves one session.
    auto state = std::make_shared<State>();
    return [state, render = std::move(render)](SimSession& session) {
        if (!state->scene) {
            state->scene = engine::Scene::create();
            state->view = SessionView::create(session);
            if (!state->view) {
                return;
            }
            state->scene->addChild(state->view.get());
            // The scene is on no stage: it enters by hand so that its popups and labels run.
            state->scene->onEnter();
            state->scene->onEnterTransitionDidFinish();
        }
        // Popups and the combo label move on the engine's clock, one board frame at a time.
        engine::Director* director = engine::Director::getInstance();
        // The fixed step keeps popups and labels in time with the board however long a frame takes
        // to render.
        director->getScheduler()->update(SimSession::kFrameSeconds);
        director->getActionManager()->update(SimSession::kFrameSeconds);
        // Comes last before render, so that the picture handed over matches the board after this
        // frame.
        state->view->afterFrame(SimSession::kFrameSeconds);
        render(*state->scene, session.frame());
    };
}

} // namespace tk::sim
