#include "game/quiz/QuizResponseData.h"

namespace vexilora {

namespace {

// Copies j[key] into `out` when the key is present; a present key of another
// JSON type throws.
template <typename T>
void ReadIfPresent(const nlohmann::json& j, const char* key, T& out) {
  auto it = j.find(key);
  if (it != j.end()) it->get_to(out);
}

void RequireObject(const nlohmann::json& j, const char* what) {
  if (!j.is_object()) {
    throw nlohmann::json::type_error::create(302, std::string(what) + " is not an object", &j);
  }
}

}  // namespace

void from_json(const nlohmann::json& j, QuizData& data) {
  RequireObject(j, "quiz");
  ReadIfPresent(j, "id", data.id);
  ReadIfPresent(j, "type", data.type);
  ReadIfPresent(j, "question", data.question);
  ReadIfPresent(j, "question_ext", data.question_ext);
  ReadIfPresent(j, "choice_id", data.choice_id);
  ReadIfPresent(j, "answer", data.answer);
  ReadIfPresent(j, "question_image", data.question_image);
  ReadIfPresent(j, "answer_image", data.answer_image);
  ReadIfPresent(j, "group", data.group);
}

void from_json(const nlohmann::json& j, ChoiceData& data) {
  RequireObject(j, "choice");
  ReadIfPresent(j, "choice_id", data.choice_id);
  ReadIfPresent(j, "choice", data.choice);
}

void from_json(const nlohmann::json& j, QuizResponseData& data) {
  RequireObject(j, "quiz answer");
  ReadIfPresent(j, "ret", data.ret);
  ReadIfPresent(j, "mode", data.mode);
  ReadIfPresent(j, "quiz", data.quiz);
  ReadIfPresent(j, "choice", data.choice);
}

namespace {

// Reads the answer straight into the records as the parser walks the text,
// without building a document first: the catalogue is the largest answer the
// game reads. Same rules as from_json above.
class QuizAnswerReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit QuizAnswerReader(QuizResponseData& out) : mOut(out) {}

  bool null() override { return Scalar("null"); }
  bool boolean(bool) override { return Scalar("boolean"); }
  bool number_integer(number_integer_t v) override { return Number(static_cast<double>(v), v); }
  bool number_unsigned(number_unsigned_t v) override {
    return Number(static_cast<double>(v), static_cast<number_integer_t>(v));
  }
  bool number_float(number_float_t v, const string_t&) override {
    return Number(v, static_cast<number_integer_t>(v));
  }
  bool binary(binary_t&) override { return Scalar("binary"); }

  bool string(string_t& value) override {
    if (mSkip > 0) return true;
    if (mDepth == 3 && mField) {
      *mField = value;
      mField = nullptr;
      return true;
    }
    return Scalar("string");
  }

  bool start_object(std::size_t) override {
    if (mSkip > 0) return ++mSkip, true;
    if (mDepth == 0) return mDepth = 1, true;
    if (mDepth == 2 && mRootKey == RootKey::Quiz) {
      mOut.quiz.emplace_back();
      return mDepth = 3, true;
    }
    if (mDepth == 2 && mRootKey == RootKey::Choice) {
      mOut.choice.emplace_back();
      return mDepth = 3, true;
    }
    if (mDepth == 1 && mRootKey == RootKey::Other) return mSkip = 1, true;
    if (mDepth == 3 && !mField) return mSkip = 1, true;  // an unknown member's value
    return Wrong("object");
  }

  bool end_object() override {
    if (mSkip > 0) return --mSkip, true;
    if (mDepth == 3) return mDepth = 2, true;
    if (mDepth == 1) return mDepth = 0, true;
    return true;
  }

  bool start_array(std::size_t) override {
    if (mSkip > 0) return ++mSkip, true;
    if (mDepth == 1 && (mRootKey == RootKey::Quiz || mRootKey == RootKey::Choice)) {
      if (mRootKey == RootKey::Quiz) mOut.quiz.clear();
      if (mRootKey == RootKey::Choice) mOut.choice.clear();
      return mDepth = 2, true;
    }
    if (mDepth == 1 && mRootKey == RootKey::Other) return mSkip = 1, true;
    if (mDepth == 3 && !mField) return mSkip = 1, true;
    return Wrong("array");
  }

  bool end_array() override {
    if (mSkip > 0) return --mSkip, true;
    if (mDepth == 2) return mDepth = 1, true;
    return true;
  }

  bool key(string_t& name) override {
    if (mSkip > 0) return true;
    if (mDepth == 1) {
      mRootKey = name == "ret"      ? RootKey::Ret
                 : name == "mode"   ? RootKey::Mode
                 : name == "quiz"   ? RootKey::Quiz
                 : name == "choice" ? RootKey::Choice
                                    : RootKey::Other;
    } else if (mDepth == 3) {
      mField = mRootKey == RootKey::Quiz ? QuizField(mOut.quiz.back(), name)
                                         : ChoiceField(mOut.choice.back(), name);
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  enum class RootKey { Ret, Mode, Quiz, Choice, Other };

  // Member lookups by length first: the reader meets some 100,000 keys in a
  // full catalogue.
  static std::string* QuizField(QuizData& q, const std::string& name) {
    switch (name.size()) {
      case 2: return name == "id" ? &q.id : nullptr;
      case 4: return name == "type" ? &q.type : nullptr;
      case 5: return name == "group" ? &q.group : nullptr;
      case 6: return name == "answer" ? &q.answer : nullptr;
      case 8: return name == "question" ? &q.question : nullptr;
      case 9: return name == "choice_id" ? &q.choice_id : nullptr;
      case 12:
        if (name == "question_ext") return &q.question_ext;
        return name == "answer_image" ? &q.answer_image : nullptr;
      case 14: return name == "question_image" ? &q.question_image : nullptr;
      default: return nullptr;
    }
  }
  static std::string* ChoiceField(ChoiceData& c, const std::string& name) {
    switch (name.size()) {
      case 6: return name == "choice" ? &c.choice : nullptr;
      case 9: return name == "choice_id" ? &c.choice_id : nullptr;
      default: return nullptr;
    }
  }

  bool Number(double, number_integer_t asInt) {
    if (mSkip > 0) return true;
    if (mDepth == 1 && mRootKey == RootKey::Ret) return mOut.ret = static_cast<int>(asInt), true;
    if (mDepth == 1 && mRootKey == RootKey::Mode) return mOut.mode = static_cast<int>(asInt), true;
    return Scalar("number");
  }

  // A scalar value: fine where it is skipped or belongs to an unknown key.
  bool Scalar(const char* kind) {
    if (mSkip > 0) return true;
    if (mDepth == 1 && mRootKey == RootKey::Other) return true;
    if (mDepth == 3 && !mField) return true;
    return Wrong(kind);
  }

  [[noreturn]] bool Wrong(const char* kind) {
    std::string where = mDepth == 0   ? "quiz answer"
                        : mDepth == 1 ? RootName()
                        : mDepth == 2 ? RootName() + " element"
                                      : RootName() + " member";
    throw nlohmann::json::type_error::create(
        302, where + " has the wrong type (" + kind + ")", static_cast<const nlohmann::json*>(nullptr));
  }

  std::string RootName() const {
    switch (mRootKey) {
      case RootKey::Ret: return "ret";
      case RootKey::Mode: return "mode";
      case RootKey::Quiz: return "quiz";
      case RootKey::Choice: return "choice";
      default: return "member";
    }
  }

  QuizResponseData& mOut;
  int mDepth = 0;  // 0 outside, 1 in the answer, 2 in its quiz/choice array, 3 in an element
  int mSkip = 0;   // nesting inside a value that is read past
  RootKey mRootKey = RootKey::Other;
  std::string* mField = nullptr;  // the member whose value comes next, in an element
};

}  // namespace

QuizResponseData QuizResponseData::Parse(const std::string& text) {
  QuizResponseData data;
  QuizAnswerReader reader(data);
  if (!nlohmann::json::sax_parse(text, &reader)) {
    // Not JSON: let the document parser raise the parse error with its position.
    const nlohmann::json document = nlohmann::json::parse(text);
    (void)document;
    throw nlohmann::json::parse_error::create(101, 0, "unreadable quiz answer", nullptr);
  }
  return data;
}

}  // namespace vexilora
