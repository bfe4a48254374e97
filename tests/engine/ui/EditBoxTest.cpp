/*
 * Drives an EditBox with simulated taps and direct insertText, deleteBackward and returnPressed
 * calls, then checks its text, its focus and the notices it sends. A tap on the box opens the
 * keyboard, and typed text goes through the input mode's filter and the length limit before the
 * display label shows it. Delegate calls and keyboard changes are kept in lists, so their order
 * can be compared. The focus and the keyboard hook are static to EditBox, shared by all boxes.
 */
#include "engine/ui/EditBox.h"
#include "UiFixture.h"
#include "engine/scene/Label.h"

using namespace engine;
using tktest::UiTest;

namespace {

// Puts every callback into one list, so the order between different callbacks can be checked as
// well as their number.
struct EditRecorder : EditBoxDelegate {
    void editBoxEditingDidBegin(EditBox*) override { events.push_back("begin"); }
    void editBoxEditingDidEnd(EditBox*) override { events.push_back("end"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override {
        events.push_back("changed:" + text);
    }
    void editBoxReturn(EditBox*) override { events.push_back("return"); }
    std::vector<std::string> events;
};

} // namespace

class EditBoxTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        EditBox::setKeyboardHook([this](bool open) { keyboard_.push_back(open); });
        box_ = EditBox::create(Size(350, 54), Scale9Sprite::create("Background_NameBox.png"));
        box_->setPosition(320, 480);
        box_->setPlaceHolder("WORD_HN_MAX_LENGTH");
        box_->setMaxLength(8);
        box_->setReturnType(EditBox::KeyboardReturnType::Done);
        box_->setDelegate(&recorder_);
        scene_->addChild(box_);
    }
    void TearDown() override {
        // The hook captures this fixture, so it is cleared before the fixture is destroyed; left
        // in place, it would write to a dead keyboard_.
        EditBox::setKeyboardHook(nullptr);
        UiTest::TearDown();
    }
    RefPtr<EditBox> box_;
    EditRecorder recorder_;
    std::vector<bool> keyboard_;
};

TEST_F(EditBoxTest, ATapFocusesAndTypedTextIsKeptUpToTheMaximumLength) {
    EXPECT_EQ(box_->getDisplayLabel()->getString(), "WORD_HN_MAX_LENGTH");
    EXPECT_EQ(box_->getReturnType(), EditBox::KeyboardReturnType::Done);
    EXPECT_EQ(box_->getContentSize(), Size(350, 54));
    stage_->tap({320, 480});
    ASSERT_TRUE(box_->isEditing());
    EXPECT_EQ(EditBox::getFocused(), box_.get());
    EXPECT_EQ(keyboard_, std::vector<bool>{true});

    // Eight characters are accepted, a ninth is not; characters, not bytes, are counted.
    box_->insertText("\xE3\x81\x82\xE3\x81\x84"); // two kana
    box_->insertText("abcde");
    // Two kana and five letters make seven, so "f" takes the last place and "g" is dropped: text
    // that is too long is cut, not refused whole.
    box_->insertText("fg");
    EXPECT_EQ(box_->getText(), "\xE3\x81\x82\xE3\x81\x84"
                               "abcdef");
    box_->insertText("h");
    EXPECT_EQ(box_->getText(), "\xE3\x81\x82\xE3\x81\x84"
                               "abcdef");
    EXPECT_EQ(box_->getDisplayLabel()->getString(), box_->getText());
    box_->deleteBackward();
    box_->deleteBackward();
    box_->deleteBackward();
    box_->deleteBackward();
    box_->deleteBackward();
    box_->deleteBackward();
    box_->deleteBackward(); // removes the whole second kana
    EXPECT_EQ(box_->getText(), "\xE3\x81\x82");

    box_->returnPressed();
    EXPECT_FALSE(box_->isEditing());
    EXPECT_EQ(keyboard_, (std::vector<bool>{true, false}));
    // The count of "changed" entries is left open; only the two ends of the list are checked, and
    // the index size() - 2 needs this guard.
    ASSERT_GE(recorder_.events.size(), 3u);
    EXPECT_EQ(recorder_.events.front(), "begin");
    EXPECT_EQ(recorder_.events[recorder_.events.size() - 2], "return");
    EXPECT_EQ(recorder_.events.back(), "end");

    box_->setText("");
    EXPECT_EQ(box_->getDisplayLabel()->getString(), "WORD_HN_MAX_LENGTH");
}

TEST_F(EditBoxTest, InputModesFilterWhatTheirKeyboardCannotType) {
    struct Case {
        EditBox::InputMode mode;
        const char* typed;
        const char* kept;
    };
    const Case kCases[] = {
        {EditBox::InputMode::SingleLine, "ab\ncd\r", "abcd"},
        {EditBox::InputMode::Any, "ab\ncd", "ab\ncd"},
        {EditBox::InputMode::Numeric, "1a2.3\xE3\x81\x82", "123"},
        {EditBox::InputMode::Decimal, "-1.5x", "-1.5"},
        {EditBox::InputMode::PhoneNumber, "+81 (3)x", "+81 (3)"},
        {EditBox::InputMode::SingleLine, "tab\there\x01", "tabhere"},
    };
    // A maximum of 0 means no limit; taken as zero characters, it would leave every row empty.
    box_->setMaxLength(0);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.typed);
        // insertText adds to what is there, so each row has to start from an empty box.
        box_->setText("");
        box_->setInputMode(c.mode);
        box_->insertText(c.typed);
        EXPECT_EQ(box_->getText(), c.kept);
    }
    box_->setText("secret");
    box_->setInputFlag(EditBox::InputFlag::Password);
    // Six bullets of three bytes each, one for each letter of "secret"; only the label is masked.
    EXPECT_EQ(box_->getDisplayLabel()->getString(),
              "\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F");
    // Lowering the maximum cuts text already in the box at once, and getText still gives the real
    // letters.
    box_->setMaxLength(3);
    EXPECT_EQ(box_->getText(), "sec");
}

TEST_F(EditBoxTest, TapsElsewhereHiddenOrDisabledBoxesDoNotFocus) {
    stage_->tap({320, 480});
    ASSERT_TRUE(box_->isEditing());
    stage_->tap({20, 20});
    EXPECT_FALSE(box_->isEditing());

    box_->setVisible(false);
    stage_->tap({320, 480});
    EXPECT_FALSE(box_->isEditing());
    // Each obstacle is undone before the next is set, so every refused tap has a single cause.
    box_->setVisible(true);
    box_->setEnabled(false);
    stage_->tap({320, 480});
    EXPECT_FALSE(box_->isEditing());
    box_->setEnabled(true);

    // Focus moves between boxes; a box leaving the stage gives it up.
    RefPtr<EditBox> other = EditBox::create(Size(100, 40), nullptr);
    other->setPosition(320, 200);
    scene_->addChild(other);
    stage_->tap({320, 480});
    stage_->tap({320, 200});
    EXPECT_EQ(EditBox::getFocused(), other.get());
    EXPECT_FALSE(box_->isEditing());
    // The RefPtr still holds the box here, so it is leaving the scene that clears the focus, not
    // destruction.
    other->removeFromParent();
    EXPECT_EQ(EditBox::getFocused(), nullptr);
}
