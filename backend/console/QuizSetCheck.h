#pragma once

#include <string>
#include <vector>

namespace vexilora::backend {

class ImageStore;

// Checks a quiz catalogue {"quiz": [...], "choice": [...]} the way the game
// will read it, and lists every problem, not only the first: each field the
// game reads, the kinds and groups it plays, the choice lists and letter
// sets the quizzes name, the pictures they name (in the image store), and
// enough quizzes in every group for every level's draw.
class QuizSetCheck {
 public:
  // Problems listed at most; the rest are counted in one last line.
  static constexpr std::size_t kMaxProblems = 300;

  explicit QuizSetCheck(const ImageStore& images) : images_(images) {}

  struct Result {
    std::vector<std::string> problems;  // empty: the set may be published
    std::string body;                   // the set as it is stored, once it has no problem
    std::size_t quizzes = 0;
    std::size_t choices = 0;
  };
  Result Check(const std::string& text) const;

  // The image store's path of a quiz picture's key.
  static std::string PicturePath(const std::string& key);

 private:
  const ImageStore& images_;
};

}  // namespace vexilora::backend
