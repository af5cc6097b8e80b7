// The letter question views: the blank-filling pad and form, the ordering
// view's hints and order checks, and the typed answer with its text-entry
// panel driven by typed text and the Enter key.
#include <algorithm>
#include <set>

#include "engine/core/Components.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/Utf8.h"
#include "game/play/OnScreenKeyboard.h"
#include "game/play/TypeBlankView.h"
#include "game/play/TypeOrderView.h"
#include "game/play/TypeTextInputView.h"
#include "tests/screens/questionviews/QuestionViewFixture.h"

namespace questionviews {
namespace {

using vexilora::OnScreenKeyboard;
using vexilora::Quiz;
using vexilora::QuizType;
using vexilora::RandomLetters;
using vexilora::TypeBlankView;
using vexilora::TypeOrderView;
using vexilora::TypeTextInputView;

// Splits UTF-8 text into one string per code point, so tests can count and compare letters and not
// bytes: "ひより" gives three strings of three bytes each. A separate combining mark would become an
// entry of its own.
std::vector<std::string> Letters(const std::string& text) {
  std::vector<std::string> out;
  for (char32_t c : engine::utf8::Decode(text)) {
    std::string s;
    engine::utf8::Append(s, c);
    out.push_back(s);
  }
  return out;
}

// Works the letter pad by what its buttons show, since the letters are spread over it at random.
// Tests that must choose between two buttons with the same letter call OnTapLetter with an index
// instead.
class BlankViewTest : public QuestionViewTest {
 protected:
  // Taps the first clickable pad button showing `letter`.
  void TapLetter(const TypeBlankView& view, const std::string& letter) {
    for (int i = 0; i < static_cast<int>(view.buttons().size()); ++i) {
      engine::Node* b = view.buttons()[i];
      // Hidden buttons and buttons already used are passed over. A letter needed twice is
      // therefore taken from a second button on the second call.
      if (b->active() && b->button()->interactable && b->Find("Text")->text()->value == letter) {
        ASSERT_TRUE(Tap(PathOf("TypeBlankView", "Button" + std::to_string(i + 1)))) << letter;
        return;
      }
    }
    // Reached only when no button matched, because a tap returns from inside the loop.
    FAIL() << "no free button shows " << letter;
  }
  void EnterBlanks(const TypeBlankView& view) {
    // The blank letters come in answer order and each tap fills the next blank, so this enters the
    // right answer. Letters already shown in the form are not part of the text and are not tapped.
    for (const auto& letter : Letters(view.GetBlankAnswerText())) TapLetter(view, letter);
  }
};

TEST_F(BlankViewTest, PadHoldsTheBlankLettersAndDecoysFromTheLetterSet) {
  auto& view = Place<TypeBlankView>("TypeBlankView");
  const auto& set = RandomLetters::Get("a");
  struct Case { int level; bool minus; int buttons; int shownLetters; };
  // Levels 0 and 1 use 12 buttons, levels 2 and 6 use 18. In these cases the fewer-choices item
  // shows one letter in the form, and without it none is shown.
  for (const Case& c : {Case{0, false, 12, 0}, Case{1, true, 12, 1}, Case{2, false, 18, 0}, Case{6, true, 18, 1}}) {
    Ask(view, MakeQuiz(QuizType::Blank, "Q", "ひよりちゃん", "a"), c.level, c.minus);
    const auto pad = view.PadLetters();
    EXPECT_EQ(static_cast<int>(pad.size()), c.buttons) << c.level;
    EXPECT_EQ(view.GetButtonNum(), c.buttons);
    EXPECT_EQ(static_cast<int>(view.GetShowFormList().size()), c.shownLetters);
    // "ひよりちゃん" has six letters, and each is either blank or shown: 6 + 0 without the item, 5 + 1
    // with it.
    EXPECT_EQ(view.GetBlankFormList().size() + view.GetShowFormList().size(), 6u);
    // The blank positions must be in rising order, because the letters entered one after another
    // are read as the answer from left to right.
    EXPECT_TRUE(std::is_sorted(view.GetBlankFormList().begin(), view.GetBlankFormList().end()));

    // Every blank letter is on the pad, each as often as it is blank; the
    // rest are letters of the set that the answer does not use.
    auto rest = pad;
    for (const auto& letter : Letters(view.GetBlankAnswerText())) {
      auto it = std::find(rest.begin(), rest.end(), letter);
      ASSERT_NE(it, rest.end()) << letter;
      // Removes one copy per blank letter, so a letter that is blank twice must be on the pad
      // twice. What remains are the decoys: 12 - 6 = 6 at level 0, and 12 - 5 = 7 at level 1 with
      // one letter shown.
      rest.erase(it);
    }
    const auto answer = Letters("ひよりちゃん");
    for (const auto& decoy : rest) {
      EXPECT_NE(std::find(set.begin(), set.end(), decoy), set.end()) << decoy;
      // Checked against the whole answer, the shown letter included. A decoy equal to an answer
      // letter would put more copies on the pad than there are blanks for it.
      EXPECT_EQ(std::find(answer.begin(), answer.end(), decoy), answer.end()) << decoy;
    }
    for (int i = c.buttons; i < TypeBlankView::BUTTON_NUM; ++i) EXPECT_FALSE(view.buttons()[i]->active());

    // A shown letter sits in the slot after the blanks, at its own place.
    if (c.shownLetters == 1) {
      const int p = view.GetShowFormList()[0];
      // These sizes are in bytes, while p counts letters: with one three-byte letter shown, 18 - 3
      // = 15 bytes are left.
      EXPECT_EQ(view.GetBlankAnswerText().size(), std::string("ひよりちゃん").size() - answer[p].size());
      // Five blanks use slots 0 to 4, so the shown letter is in slot 5 whatever its position in
      // the word. Slot numbers follow the order of entry, not the place on screen.
      EXPECT_EQ(view.SlotText(5), answer[p]);
    }
    view.FinishChoice();
    Advance(0.5);
  }
}

TEST_F(BlankViewTest, EnteringClearingAndChecking) {
  auto& view = Place<TypeBlankView>("TypeBlankView");
  const Quiz quiz = MakeQuiz(QuizType::Blank, "Q", "ABCD", "c");

  Ask(view, quiz, 0);
  TapLetter(view, "A");
  TapLetter(view, "B");
  TapLetter(view, "C");
  EXPECT_EQ(view.GetChoicedText(), "ABC");
  // The list holds button indexes in the order tapped, so its first entry is the button that gave
  // "A".
  EXPECT_EQ(view.buttons()[view.GetChoicedButtonIdList()[0]]->button()->tint, TypeBlankView::GetPressedColor());
  // Clear after three letters removes only the third, and frees its button.
  const int third = view.GetChoicedButtonIdList()[2];
  ASSERT_TRUE(Tap(PathOf("TypeBlankView", "ClearButton")));
  EXPECT_EQ(view.GetChoicedText(), "AB");
  EXPECT_EQ(view.SlotText(1), "B");
  EXPECT_EQ(view.SlotText(2), "");
  EXPECT_TRUE(view.buttons()[third]->button()->interactable);
  // Beyond the number of blanks taps do nothing.
  TapLetter(view, "D");
  TapLetter(view, "C");
  // D and C were entered in the wrong order on purpose: four letters fill the form, and "ABDC" is
  // the wrong answer that the OK below needs.
  EXPECT_EQ(view.GetChoicedText(), "ABDC");
  const std::string before = view.GetChoicedText();
  // Calls the handler directly for each button that is still free, so the limit is tested in the
  // view itself and does not depend on a tap getting through.
  for (int i = 0; i < 12; ++i)
    if (view.buttons()[i]->button()->interactable) view.OnTapLetter(i);
  EXPECT_EQ(view.GetChoicedText(), before);
  ASSERT_TRUE(Tap(PathOf("TypeBlankView", "OkButton")));
  EXPECT_EQ(outcomes.lose, 1);
  for (auto* b : view.buttons()) EXPECT_FALSE(b->button()->interactable) << "the pad is closed after OK";

  // The next question starts clean and the right letters win.
  view.FinishChoice();
  Advance(0.5);
  EXPECT_FALSE(view.node().active());
  Ask(view, quiz, 0);
  EXPECT_EQ(view.GetChoicedText(), "");
  // Looks at twelve slots, not only the four this word uses, so that nothing from the last
  // question is left in the others.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(view.SlotText(i), "") << i;
  EnterBlanks(view);
  ASSERT_TRUE(Tap(PathOf("TypeBlankView", "OkButton")));
  EXPECT_EQ(outcomes.win, 1);
  EXPECT_EQ(view.GetAnswerText(), "ABCD");
}

TEST_F(BlankViewTest, RepeatedLetterIsTwiceOnThePadAndEitherButtonFillsEitherBlank) {
  auto& view = Place<TypeBlankView>("TypeBlankView");
  // Without the fewer-choices item no letter is shown, so all four are blank. Since decoys never
  // repeat an answer letter, the pad has exactly two of each.
  Ask(view, MakeQuiz(QuizType::Blank, "Q", "ABBA", "c"), 0);
  auto pad = view.PadLetters();
  EXPECT_EQ(std::count(pad.begin(), pad.end(), "A"), 2);
  EXPECT_EQ(std::count(pad.begin(), pad.end(), "B"), 2);
  // The later "B" button first: the word is still right.
  std::vector<int> bButtons;
  for (int i = 0; i < 12; ++i)
    if (view.buttons()[i]->Find("Text")->text()->value == "B") bButtons.push_back(i);
  TapLetter(view, "A");
  // TapLetter would take the first free "B", so the second one is pressed by its index. The answer
  // is judged by the letters entered, not by which button gave them.
  view.OnTapLetter(bButtons[1]);
  view.OnTapLetter(bButtons[0]);
  TapLetter(view, "A");
  EXPECT_EQ(view.GetChoicedText(), "ABBA");
  ASSERT_TRUE(Tap(PathOf("TypeBlankView", "OkButton")));
  EXPECT_EQ(outcomes.win, 1);
}

TEST_F(BlankViewTest, FormIsCentredWithOneSlotPerLetter) {
  auto& view = Place<TypeBlankView>("TypeBlankView");
  // With four letters the row is 270 wide on a form of 680, which leaves (680 - 270) / 2 = 205 on
  // each side.
  EXPECT_FLOAT_EQ(TypeBlankView::FormX(4), (680.0f - 270.0f) / 2.0f);
  // Two, seven and twelve letters: a very short row, one in between, and one that needs all twelve
  // slots.
  for (const std::string answer : {"AB", "ABCDEFG", "ABCDEFGHIJKL"}) {
    // The fewer-choices item makes the view show one letter, which the checks at the end of the
    // loop need in order to read the first entry of the shown list.
    Ask(view, MakeQuiz(QuizType::Blank, "Q", answer, "c"), 3, true);
    const int n = static_cast<int>(answer.size());
    engine::Node* form = Find(PathOf("TypeBlankView", "FormImage/Form"));
    const auto card = Find(PathOf("TypeBlankView", "FormImage"))->CanvasRect();
    // Start values beyond any real position, so the first active slot sets both edges.
    float left = 1e9f, right = -1e9f;
    std::set<float> xs;
    for (int i = 0; i < 12; ++i) {
      engine::Node* slot = form->Find("Blank" + std::to_string(i + 1));
      EXPECT_EQ(slot->active(), i < n) << answer << i;
      if (!slot->active()) continue;
      const auto r = slot->CanvasRect();
      left = std::min(left, r.x);
      right = std::max(right, r.x + r.w);
      xs.insert(r.x);
    }
    EXPECT_EQ(static_cast<int>(xs.size()), n) << "no two slots in one place";
    // Centred means the gap left of the first slot equals the gap right of the last one, give or
    // take half a unit.
    EXPECT_NEAR(left - card.x, card.x + card.w - right, 0.5f) << answer;
    EXPECT_GE(left, card.x) << answer << " stays inside the card";
    // The shown letter is in the slot of its own position.
    const int p = view.GetShowFormList()[0];
    engine::Node* shownSlot = form->Find("Blank" + std::to_string(n));
    EXPECT_EQ(shownSlot->Find("Text")->text()->value, answer.substr(p, 1));
    // The set is sorted, so its entry p is the place of letter p counted from the left. If "C" of
    // "ABCDEFG" is shown, it is held by Blank7, the last slot in use, but that slot stands third
    // in the row.
    EXPECT_NEAR(shownSlot->CanvasRect().x, *std::next(xs.begin(), p), 0.01f);
    view.FinishChoice();
    Advance(0.5);
  }
}

// Drives the ordering view by button number and by answer order, and can bring about a chosen set
// of hints, which the view otherwise draws at random.
class OrderViewTest : public QuestionViewTest {
 protected:
  // Asks until the hints are exactly `hints`.
  void AskWithHints(TypeOrderView& view, const Quiz& quiz, int level, bool minus, const std::vector<int>& hints) {
    for (int seed = 1; seed < 500; ++seed) {
      // Seeding the shared generator before each try makes the draw depend on the seed alone, so
      // the same try succeeds on each run. Tries that miss are closed before the next one.
      engine::Random::Shared().Seed(seed);
      Ask(view, quiz, level, minus);
      // Leaves with the question open and nothing tapped yet. The lists must match in order as
      // well, so the wanted positions have to be given in the order the view reports them.
      if (view.GetHintFormIndexes() == hints) return;
      view.FinishChoice();
      Advance(0.5);
    }
    FAIL() << "hints never drawn";
  }
  void TapButton(int b) {
    // Sent as a command and not through Tap, so that a refused tap fails with the command's own
    // error text.
    const auto r = Command("tap " + PathOf("TypeOrderView", "Button" + std::to_string(b + 1)));
    ASSERT_TRUE(r.ok) << r.error;
  }
  // Taps the buttons of positions `from` … 3 in the right order, skipping hints.
  void TapInOrder(const TypeOrderView& view, int from = 0) {
    for (int p = from; p < 4; ++p) {
      const auto& hints = view.GetHintFormIndexes();
      if (std::find(hints.begin(), hints.end(), p) != hints.end()) continue;
      // The list gives, for each position, the button that belongs there. With hints at 0 and 1,
      // only the buttons for positions 2 and 3 are tapped.
      TapButton(view.GetButtonIdListAsAnswer()[p]);
    }
  }
};

TEST_F(OrderViewTest, HintsPerLevelAndItemsPerQuizType) {
  SetChoices({{"songs", {"s1", "s2", "s3", "s4"}}, {"long", {"a", "b", "c", "d", "e", "f"}}});
  auto& view = Place<TypeOrderView>("TypeOrderView");
  struct Case { int level; bool minus; int hints; };
  for (const Case& c : {Case{0, false, 1}, Case{0, true, 2}, Case{1, false, 1}, Case{2, false, 0}, Case{3, false, 0},
                        Case{3, true, 1}, Case{6, true, 1}}) {
    Ask(view, MakeQuiz(QuizType::Order, "Q", "w1;w2;w3;w4"), c.level, c.minus);
    EXPECT_EQ(static_cast<int>(view.GetHintFormIndexes().size()), c.hints) << c.level << c.minus;
    // A hint shows its letter at once, its button is used, and only the
    // hint slots wear the hint's look.
    for (int h : view.GetHintFormIndexes()) {
      const int b = view.GetButtonIdListAsAnswer()[h];
      EXPECT_EQ(view.FormText(h), TypeOrderView::BUTTON_LETTERS[b]);
      EXPECT_FALSE(view.buttons()[b]->button()->interactable);
    }
    for (int p = 0; p < TypeOrderView::FORM_NUM; ++p) {
      const auto& hints = view.GetHintFormIndexes();
      const bool hint = std::find(hints.begin(), hints.end(), p) != hints.end();
      EXPECT_EQ(IsActive(PathOf("TypeOrderView", "FormImage/Text" + std::to_string(p + 1) + "/Hint")), hint)
          << c.level << c.minus << p;
    }
    view.FinishChoice();
    Advance(0.5);
  }

  const std::vector<std::string> inOrder = {"s1", "s2", "s3", "s4"};
  Ask(view, MakeQuiz(QuizType::OrderTop, "Q", "", "songs"), 2);
  EXPECT_EQ(view.GetAnswerWordList(), inOrder);
  view.FinishChoice();
  Ask(view, MakeQuiz(QuizType::OrderBottom, "Q", "", "songs"), 2);
  EXPECT_EQ(view.GetAnswerWordList(), (std::vector<std::string>{"s4", "s3", "s2", "s1"}));
  EXPECT_EQ(view.GetAnswerText(), "「s4」→「s3」→「s2」→「s1」");
  view.FinishChoice();
  Ask(view, MakeQuiz(QuizType::Order, "Q", "w 1;w2;w3;w4"), 2);
  EXPECT_EQ(view.GetAnswerText(), "「w　1」→「w2」→「w3」→「w4」");
  // Each button shows one item, and the answer order names the buttons.
  std::set<std::string> labels;
  for (int b = 0; b < 4; ++b) labels.insert(view.buttons()[b]->Find("Text")->text()->value);
  EXPECT_EQ(labels, (std::set<std::string>{"w 1", "w2", "w3", "w4"}));
  for (int p = 0; p < 4; ++p)
    EXPECT_EQ(view.buttons()[view.GetButtonIdListAsAnswer()[p]]->Find("Text")->text()->value,
              view.GetAnswerWordList()[p]);
  view.FinishChoice();

  // Four consecutive items of a longer list, upwards or downwards.
  for (int i = 0; i < 20; ++i) {
    Ask(view, MakeQuiz(i % 2 ? QuizType::OrderBottom : QuizType::OrderTop, "Q", "", "long"), 2);
    const auto& w = view.GetAnswerWordList();
    for (int k = 1; k < 4; ++k) EXPECT_EQ(w[k][0] - w[k - 1][0], i % 2 ? -1 : 1);
    view.FinishChoice();
  }
}

TEST_F(OrderViewTest, RightOrderWinsWrongOrderAndUnfilledLose) {
  auto& view = Place<TypeOrderView>("TypeOrderView");
  const Quiz quiz = MakeQuiz(QuizType::Order, "Q", "w1;w2;w3;w4");

  Ask(view, quiz, 3);
  // Level 3 without the item has no hints, so all four buttons are tapped and the form position
  // ends at 4, one past the last place.
  TapInOrder(view);
  EXPECT_EQ(view.GetCurrentFormPos(), 4);
  ASSERT_TRUE(Tap(PathOf("TypeOrderView", "OkButton")));
  EXPECT_EQ(outcomes.win, 1);
  view.FinishChoice();
  Advance(0.5);

  // Three of four right and OK: wrong.
  Ask(view, quiz, 3);
  const auto& answer = view.GetButtonIdListAsAnswer();
  // The three entries are correct, so only the empty last position can make this answer wrong.
  for (int p = 0; p < 3; ++p) TapButton(answer[p]);
  ASSERT_TRUE(Tap(PathOf("TypeOrderView", "OkButton")));
  EXPECT_EQ(outcomes.lose, 1);
  view.FinishChoice();
  Advance(0.5);

  // Two swapped: wrong.
  Ask(view, quiz, 3);
  const auto a = view.GetButtonIdListAsAnswer();
  for (int b : {a[1], a[0], a[2], a[3]}) TapButton(b);
  ASSERT_TRUE(Tap(PathOf("TypeOrderView", "OkButton")));
  EXPECT_EQ(outcomes.lose, 2);
  EXPECT_EQ(outcomes.total(), 3);
}

TEST_F(OrderViewTest, TapsAndClearsStepOverHintPositions) {
  auto& view = Place<TypeOrderView>("TypeOrderView");
  const Quiz quiz = MakeQuiz(QuizType::Order, "Q", "w1;w2;w3;w4");
  AskWithHints(view, quiz, 0, true, {0, 1});
  engine::Node* clear = Find(PathOf("TypeOrderView", "ClearButton"));
  EXPECT_FALSE(clear->button()->interactable) << "nothing to clear yet";

  // The first tap fills position 2; clear empties it and goes back to 0.
  const auto answer = view.GetButtonIdListAsAnswer();
  // The button for position 3 is tapped while position 2 is next. The view takes it without
  // judging, since the order is checked only at OK.
  TapButton(answer[3]);
  EXPECT_EQ(view.FormText(2), TypeOrderView::BUTTON_LETTERS[answer[3]]);
  EXPECT_EQ(view.GetCurrentFormPos(), 3);
  EXPECT_TRUE(clear->button()->interactable);
  ASSERT_TRUE(Tap(PathOf("TypeOrderView", "ClearButton")));
  EXPECT_EQ(view.FormText(2), "");
  // Clear steps back over the hints at 1 and 0 as well, since nothing the player entered comes
  // before them. The hints' letters stay in the form, but their buttons leave the list of chosen
  // ones.
  EXPECT_EQ(view.GetCurrentFormPos(), 0);
  EXPECT_TRUE(view.GetChoicedButtonIdList().empty());
  EXPECT_FALSE(clear->button()->interactable);
  EXPECT_TRUE(view.buttons()[answer[3]]->button()->interactable);
  EXPECT_EQ(view.FormText(0), TypeOrderView::BUTTON_LETTERS[answer[0]]) << "hints stay";

  // Starts from position 0 again. The hints there are stepped over once more, so two taps complete
  // the order.
  TapInOrder(view);
  ASSERT_TRUE(Tap(PathOf("TypeOrderView", "OkButton")));
  EXPECT_EQ(outcomes.win, 1);
  view.FinishChoice();
  Advance(0.5);

  // A hint in the middle: clearing the entry after it steps back over it
  // too, and the answer still comes out in order.
  AskWithHints(view, quiz, 0, false, {1});
  const auto a = view.GetButtonIdListAsAnswer();
  TapButton(a[0]);
  // One tap moves the position from 0 to 2, because the hint at 1 is passed over at once.
  EXPECT_EQ(view.GetCurrentFormPos(), 2);
  TapButton(a[2]);
  EXPECT_EQ(view.GetCurrentFormPos(), 3);
  ASSERT_TRUE(Tap(PathOf("TypeOrderView", "ClearButton")));
  EXPECT_EQ(view.GetCurrentFormPos(), 1);
  EXPECT_EQ(view.FormText(2), "");
  EXPECT_EQ(view.FormText(1), TypeOrderView::BUTTON_LETTERS[a[1]]);
  // The hint's button was in the list while the position stood beyond it and has gone again after
  // stepping back, so the list holds just the entries before position 1.
  EXPECT_EQ(view.GetChoicedButtonIdList(), std::vector<int>{a[0]});
  TapInOrder(view, 2);
  // The next tap puts the hint's button back in its place, so the list has all four in answer
  // order although only three came from the player. That full list is what makes the OK below a
  // win.
  EXPECT_EQ(view.GetChoicedButtonIdList(), a);
  ASSERT_TRUE(Tap(PathOf("TypeOrderView", "OkButton")));
  EXPECT_EQ(outcomes.win, 2);
}

class TextInputViewTest : public QuestionViewTest {
 protected:
  // The panel is found from the top of the scene, not below the question view, so its paths are
  // written without PathOf.
  static constexpr const char* kField = "OnScreenKeyboard/Card/Field";
};

TEST_F(TextInputViewTest, TypedAnswerThroughThePanel) {
  auto& view = Place<TypeTextInputView>("TypeTextInputView");
  const Quiz quiz = MakeQuiz(QuizType::TextInput, "Q", "ひより");
  Ask(view, quiz, 0);
  ASSERT_NE(view.keyboard(), nullptr) << "the panel opens with the question";
  EXPECT_TRUE(IsActive(kField));
  // The panel floats above the pass, clear and OK row: a finger on any of
  // them reaches it, and the panel's card ends above their tops.
  const float cardBottom = Find("OnScreenKeyboard/Card")->CanvasRect().y + Find("OnScreenKeyboard/Card")->CanvasRect().h;
  for (const char* button : {"PassButton", "ClearButton", "OkButton"}) {
    engine::Node* n = Find(PathOf("TypeTextInputView", button));
    ASSERT_NE(n, nullptr) << button;
    EXPECT_EQ(engine::Input::HandlerFor(engine::Input::HitTest(n->CanvasRect().Centre())), n) << button;
    EXPECT_LT(cardBottom, n->CanvasRect().y) << button;
  }

  ASSERT_TRUE(Command("type ひよ").ok);
  ASSERT_TRUE(Command("type り").ok);
  EXPECT_EQ(view.GetText(), "") << "the field takes the text when the entry is finished";
  ASSERT_TRUE(Command("key enter").ok);
  Advance(0.1);
  EXPECT_EQ(view.GetText(), "ひより");
  EXPECT_EQ(view.keyboard(), nullptr);
  EXPECT_EQ(Find("OnScreenKeyboard"), nullptr);

  // The keyboard button opens the panel again with the field's text.
  ASSERT_TRUE(Tap(PathOf("TypeTextInputView", "KeyboardButton")));
  ASSERT_NE(view.keyboard(), nullptr);
  EXPECT_EQ(view.keyboard()->text(), "ひより");
  ASSERT_TRUE(Command("key backspace").ok);
  ASSERT_TRUE(Command("type り").ok);
  ASSERT_TRUE(Tap("OnScreenKeyboard/Card/DoneButton"));
  Advance(0.1);
  EXPECT_EQ(view.GetText(), "ひより");
  ASSERT_TRUE(Tap(PathOf("TypeTextInputView", "OkButton")));
  EXPECT_EQ(outcomes.win, 1);
  EXPECT_EQ(view.GetAnswerText(), "ひより");

  // Clear empties the field; pass reports a pass.
  view.FinishChoice();
  Advance(0.5);
  Ask(view, quiz, 0);
  ASSERT_TRUE(Command("type abc").ok);
  ASSERT_TRUE(Command("key enter").ok);
  Advance(0.1);
  ASSERT_TRUE(Tap(PathOf("TypeTextInputView", "ClearButton")));
  EXPECT_EQ(view.GetText(), "");
  ASSERT_TRUE(Tap(PathOf("TypeTextInputView", "PassButton")));
  EXPECT_EQ(outcomes.pass, 1);
  EXPECT_EQ(outcomes.total(), 2);
}

// While an input method composes, the panel's field shows the composition
// after the typed text; the answer takes only what was committed, and the
// done button ends a composition still open into it.
TEST_F(TextInputViewTest, TheCompositionShowsInTheFieldUntilItIsCommitted) {
  auto& view = Place<TypeTextInputView>("TypeTextInputView");
  Ask(view, MakeQuiz(QuizType::TextInput, "Q", "ひより"), 0);
  ASSERT_NE(view.keyboard(), nullptr);
  ASSERT_TRUE(Command("type ひ").ok);
  ASSERT_TRUE(Command("compose よr").ok);
  // The field shows the committed "ひ" followed by the composition, while text() returns only the
  // committed part.
  EXPECT_EQ(TextOf(kField), "ひよr");
  EXPECT_EQ(view.keyboard()->text(), "ひ");
  // Enter and Backspace belong to the input method while it composes.
  ASSERT_TRUE(Command("key enter").ok);
  ASSERT_TRUE(Command("key backspace").ok);
  Advance(0.1);
  // Had Enter reached the panel, it would have closed; had Backspace reached it, "ひ" would be
  // gone. Neither has happened.
  ASSERT_NE(view.keyboard(), nullptr);
  EXPECT_EQ(view.keyboard()->status(), vexilora::OnScreenKeyboard::Status::Visible);
  EXPECT_EQ(view.keyboard()->text(), "ひ");
  ASSERT_TRUE(Command("compose").ok);  // given up: nothing typed
  EXPECT_EQ(TextOf(kField), "ひ");
  ASSERT_TRUE(Command("compose よ").ok);
  ASSERT_TRUE(Command("type よ").ok);  // committed
  // Typed text replaces the composition and is not added to it: "ひ" plus the committed "よ" is
  // "ひよ", with "よ" there once.
  EXPECT_EQ(view.keyboard()->text(), "ひよ");
  EXPECT_EQ(engine::TextInput::Focused()->composition(), "");

  ASSERT_TRUE(Command("compose り").ok);
  // "り" is still being composed here. The done button must commit it before the text is handed
  // over, or the answer would be "ひよ" and lose.
  ASSERT_TRUE(Tap("OnScreenKeyboard/Card/DoneButton"));
  Advance(0.1);
  EXPECT_EQ(view.GetText(), "ひより");
  ASSERT_TRUE(Tap(PathOf("TypeTextInputView", "OkButton")));
  EXPECT_EQ(outcomes.win, 1);
}

TEST_F(TextInputViewTest, LeavingTheScreenWithThePanelOpen) {
  auto& view = Place<TypeTextInputView>("TypeTextInputView");
  Ask(view, MakeQuiz(QuizType::TextInput, "Q", "ひより"), 0);
  ASSERT_NE(view.keyboard(), nullptr);
  // Tears down the scene while the field has the focus. A focus that outlived it would send the
  // next key to a field that no longer exists. After this the test uses only static calls, as the
  // view went with the scene.
  engine::SceneManager::Reset();
  EXPECT_EQ(engine::TextInput::Focused(), nullptr);
  EXPECT_FALSE(engine::Input::TypeText("x"));
}

TEST_F(TextInputViewTest, ComparisonIsExactUpToUnicodeComposition) {
  const std::vector<std::string> answers = {"ガーデン Party"};
  struct Case { std::string typed; bool right; };
  // Only canonically equal text is accepted. "カ" plus the voicing mark composes to "ガ" and
  // matches, but "ガ" plus another mark stays two characters. Half-width kana differ by
  // compatibility only, so they do not match, and neither do other spaces or letter case.
  const Case cases[] = {
      {"ガーデン Party", true},
      {"ガ\u3099ーデン Party", false},             // a different letter with a mark
      {"カ\u3099ーテ\u3099ン Party", true},        // the same letters, decomposed
      {"ガーデン Party ", false},                   // trailing space
      {"ガーデン　Party", false},                   // ideographic space
      {"ガーデンParty", false},
      {"ガーデン party", false},                    // case
      {"ｶﾞｰﾃﾞﾝ Party", false},                      // half-width kana
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TypeTextInputView::IsAcceptedAnswer(c.typed, answers), c.right) << c.typed;
}

TEST_F(TextInputViewTest, TimeOutClosesThePanelAndFinishesTheView) {
  auto& view = Place<TypeTextInputView>("TypeTextInputView");
  Ask(view, MakeQuiz(QuizType::TextInput, "Q", "ひより"), 3);
  ASSERT_TRUE(Command("type ひよ").ok);
  // Closes the panel as the end of the time does, with "ひよ" typed but not finished. That text is
  // dropped: it does not reach the field and no outcome is reported.
  view.CloseKeyboard();
  Advance(0.1);
  EXPECT_EQ(Find("OnScreenKeyboard"), nullptr);
  EXPECT_EQ(engine::TextInput::Focused(), nullptr) << "typing goes nowhere any more";
  // FinishChoice is not called here. Closing the panel is enough to take the view off the screen.
  EXPECT_FALSE(view.node().active());
  EXPECT_EQ(view.GetText(), "");
  EXPECT_EQ(outcomes.total(), 0) << "the screen scores the time-out itself";

  // The next typed question opens a fresh panel.
  Ask(view, MakeQuiz(QuizType::TextInput, "Q", "しずく"), 3);
  ASSERT_NE(view.keyboard(), nullptr);
  // The new panel starts empty, so nothing of the unfinished "ひよ" carries over into this question.
  EXPECT_EQ(view.keyboard()->text(), "");
  // (a script's typed text loses its trailing space, so straight to the input)
  ASSERT_TRUE(engine::Input::TypeText("しずく "));
  ASSERT_TRUE(Command("key enter").ok);
  Advance(0.1);
  ASSERT_TRUE(Tap(PathOf("TypeTextInputView", "OkButton")));
  EXPECT_EQ(outcomes.lose, 1) << "a trailing space is wrong";
}

}  // namespace
}  // namespace questionviews
