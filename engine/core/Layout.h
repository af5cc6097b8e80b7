#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace engine {

class Node;

// A layout that cannot be built: malformed JSON, an unknown component, key or
// behaviour, a bad value, a missing template. what() is one line naming the
// file, the node path inside it and the problem.
class LayoutError : public std::runtime_error {
 public:
  LayoutError(std::string file, std::string nodePath, std::string problem);
  const std::string& file() const { return mFile; }
  const std::string& nodePath() const { return mNodePath; }
  const std::string& problem() const { return mProblem; }

 private:
  std::string mFile;
  std::string mNodePath;
  std::string mProblem;
};

enum class LayoutKind { Scene, Template };

// Builds node trees from layout files (format in assets/layouts/README.md).
// Parsed files are cached by path; Reset() forgets them.
class LayoutBuilder {
 public:
  // Builds the tree of a file. Behaviours are created and attached but not
  // loaded; LoadBehaviours() runs their OnLoad in tree order.
  static std::unique_ptr<Node> BuildFile(const std::filesystem::path& file);
  // The same from a parsed document; `file` names it in errors.
  static std::unique_ptr<Node> Build(const nlohmann::json& doc, const std::string& file);
  // OnLoad of every not yet loaded behaviour in the subtree, parents first;
  // one that an OnLoad looks up on the way loads at that lookup.
  static void LoadBehaviours(Node& root);
  static void Reset();
};

// Widget trees instantiated by name from assets/layouts/templates/NAME.json.
class Templates {
 public:
  // Builds the template, attaches it as the last child of `parent` keeping
  // its local placement, runs OnLoad of its behaviours and returns it.
  // Throws LayoutError when the template is missing or broken.
  static Node& Instantiate(const std::string& name, Node& parent);
  // Builds the template without a parent (behaviours not loaded).
  static std::unique_ptr<Node> Build(const std::string& name);
  static bool Exists(const std::string& name);
};

}  // namespace engine
