/*
 * Builds node trees from JSON layout files and reports mistakes as LayoutError with the file and
 * node path. ReadDocument parses and caches a file, then a Builder walks its objects recursively,
 * starting a nested Builder for each template. Behaviours are created and given their props during
 * the build, but loading is a separate pass over the finished tree. Templates::Instantiate shows
 * the full order: build, add to the parent, then load.
 */
#include "engine/core/Layout.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/Behaviour.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"

namespace engine {

// The base class is initialised before the members, so the message is put together while the
// strings are still intact, before they are moved. A path of Root/Title gives: file: node
// "Root/Title": problem. An empty path gives (file) in place of the node.
LayoutError::LayoutError(std::string file, std::string nodePath, std::string problem)
    : std::runtime_error(file + ": " + (nodePath.empty() ? std::string("(file)") : "node \"" + nodePath + "\"") +
                         ": " + problem),
      mFile(std::move(file)),
      mNodePath(std::move(nodePath)),
      mProblem(std::move(problem)) {}

// Lets the builder fill in the layout fields of a behaviour.
struct LayoutAccess {
  static void SetProps(Behaviour& b, nlohmann::json props) { b.mProps = std::move(props); }
  static void SetAwaitingLoadPass(Behaviour& b, bool on) { b.mAwaitingLoadPass = on; }
  // Returned by reference so that the load pass can raise and lower the counter in place.
  static int& LoadPassDepth() { return Behaviour::LoadPassDepth(); }
};

namespace {

using nlohmann::json;

// One parsed file with the modification time and size it had when read. The document is shared, so
// a build in progress keeps its copy when the entry is replaced or the cache is cleared.
struct CachedDocument {
  std::filesystem::file_time_type modified;
  std::uintmax_t size = 0;
  std::shared_ptr<const json> doc;
};

std::map<std::string, CachedDocument>& Cache() {
  static std::map<std::string, CachedDocument> cache;
  return cache;
}

// The outermost file has depth 0 and each template adds one. Sixteen nested templates are accepted
// and a seventeenth throws.
constexpr int kMaxTemplateDepth = 16;

// Parses (and caches) a layout file; throws LayoutError naming the file.
std::shared_ptr<const json> ReadDocument(const std::filesystem::path& file) {
  // The path text is the key, so two spellings of the same path are cached separately.
  const std::string key = file.string();
  // With an error code these calls don't throw. If either fails, the cache is neither used nor
  // written, and a file that can't be opened is reported below.
  std::error_code ec;
  auto modified = std::filesystem::last_write_time(file, ec);
  auto size = ec ? 0 : std::filesystem::file_size(file, ec);
  auto it = Cache().find(key);
  // A file edited since it was read is read again.
  if (it != Cache().end() && !ec && it->second.modified == modified && it->second.size == size) return it->second.doc;
  std::ifstream in(file, std::ios::binary);
  if (!in) throw LayoutError(key, "", "cannot open the file");
  std::ostringstream ss;
  ss << in.rdbuf();
  // The last argument turns exceptions off; a fault then gives a discarded value.
  json doc = json::parse(ss.str(), nullptr, false);
  if (doc.is_discarded()) {
    // Parse again with exceptions for the position of the fault.
    try {
      json again = json::parse(ss.str());
      (void)again;
    } catch (const json::parse_error& e) {
      throw LayoutError(key, "", std::string("malformed JSON: ") + e.what());
    }
    throw LayoutError(key, "", "malformed JSON");
  }
  auto shared = std::make_shared<const json>(std::move(doc));
  // The time and size were taken before the read, so a file changed in between is stored with its
  // old stamp, and the next call finds a difference and reads it again.
  if (!ec) Cache()[key] = CachedDocument{modified, size, shared};
  return shared;
}

// Builds the nodes of one file. Each template gets its own Builder, so error paths and toggle
// group names belong to a single file and do not reach into the templates it includes.
class Builder {
 public:
  Builder(std::string file, int depth) : mFile(std::move(file)), mDepth(depth) {}

  // A node without "size" takes its parent's size (the canvas for a root).
  std::unique_ptr<Node> BuildNode(const json& j, const std::string& parentPath,
                                  Vec2 parentSize = {kCanvasWidth, kCanvasHeight}) {
    // This node's name isn't known yet, so errors up to the path line name the parent.
    if (!j.is_object()) throw Error(parentPath, "a node must be a JSON object");
    std::string name = "Node";
    if (auto it = j.find("name"); it != j.end()) {
      if (!it->is_string()) throw Error(parentPath, "\"name\" must be a string");
      name = it->get<std::string>();
    }
    // Used only in error messages: a child Title under Root becomes Root/Title. A node without a
    // name appears as Node.
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;

    std::unique_ptr<Node> node;
    if (auto it = j.find("template"); it != j.end()) {
      if (!it->is_string()) throw Error(path, "\"template\" must be a string");
      node = BuildTemplate(it->get<std::string>(), path);
      // Without a "name" here, the node keeps the one its template gave it.
      if (j.contains("name")) node->SetName(name);
    } else {
      node = std::make_unique<Node>(name);
      node->SetSize(parentSize);
    }
    // For a template this is a second Apply on the same node: the template's own keys were applied
    // first, so values given here replace them, and children given here are added to the
    // template's.
    Apply(*node, j, path);
    return node;
  }

 private:
  // Returns the exception for the caller to throw, so a function such as ColorOf can end in a
  // throw without needing a return value.
  LayoutError Error(const std::string& path, const std::string& problem) const {
    return LayoutError(mFile, path, problem);
  }

  std::unique_ptr<Node> BuildTemplate(const std::string& name, const std::string& path) {
    // Checked before the file is read, since a template that includes itself would otherwise
    // recurse without end.
    if (mDepth >= kMaxTemplateDepth) throw Error(path, "templates nested too deep (a template that includes itself?)");
    auto file = Resources::LayoutPath(LayoutKind::Template, name);
    // Tested here so that the error names the file and node asking for the template, rather than
    // the absent file.
    if (!std::filesystem::exists(file)) throw Error(path, "missing template \"" + name + "\"");
    auto doc = ReadDocument(file);
    Builder inner(file.string(), mDepth + 1);
    // The empty path makes the template's root start a new error path, and the default parent size
    // applies: a template root without "size" gets the canvas size, not that of the node it will
    // sit under.
    return inner.BuildNode(*doc, "");
  }

  void Apply(Node& node, const json& j, const std::string& path) {
    // The keys a node may have. "comment" is accepted but never read, so it can hold notes.
    static const std::set<std::string> kKeys = {
        "name", "template", "comment", "active", "pos", "size", "scale", "opacity", "blocksPointer",
        "surviveLoads", "image", "text", "button", "toggle", "fillBar", "scroll", "input", "panel",
        "behaviours", "children"};
    for (auto& [key, value] : j.items()) {
      // All keys are checked before the first one is applied, so a misspelt key stops the build
      // instead of being ignored.
      if (!kKeys.count(key)) throw Error(path, "unknown component or key \"" + key + "\"");
    }
    if (auto it = j.find("active"); it != j.end()) node.SetActive(Bool(*it, path, "active"));
    if (auto it = j.find("pos"); it != j.end()) node.SetPosition(Pair(*it, path, "pos"));
    // Must come before the children, which take this size when they have none: in a 300 x 100
    // node, such a child is also 300 x 100.
    if (auto it = j.find("size"); it != j.end()) node.SetSize(Pair(*it, path, "size"));
    if (auto it = j.find("scale"); it != j.end()) node.SetScale(Number(*it, path, "scale"));
    if (auto it = j.find("opacity"); it != j.end()) node.SetOpacity(Number(*it, path, "opacity"));
    if (auto it = j.find("blocksPointer"); it != j.end()) node.SetBlocksPointer(Bool(*it, path, "blocksPointer"));
    if (auto it = j.find("surviveLoads"); it != j.end()) node.SetSurvivesLoads(Bool(*it, path, "surviveLoads"));
    if (auto it = j.find("panel"); it != j.end()) ApplyPanel(node.AddPanel(), Object(*it, path, "panel"), path);
    if (auto it = j.find("image"); it != j.end()) ApplyImage(node, Object(*it, path, "image"), path);
    if (auto it = j.find("text"); it != j.end()) ApplyText(node.AddText(), Object(*it, path, "text"), path);
    if (auto it = j.find("button"); it != j.end()) ApplyButton(node.AddButton(), Object(*it, path, "button"), path);
    if (auto it = j.find("toggle"); it != j.end()) ApplyToggle(node.AddToggle(), Object(*it, path, "toggle"), path);
    if (auto it = j.find("fillBar"); it != j.end()) ApplyFill(node.AddFillBar(), Object(*it, path, "fillBar"), path);
    if (auto it = j.find("input"); it != j.end()) ApplyInput(node.AddTextInput(), Object(*it, path, "input"), path);
    if (auto it = j.find("children"); it != j.end()) {
      if (!it->is_array()) throw Error(path, "\"children\" must be an array");
      // Each child is built completely, with its own children and behaviours, before it is added.
      for (auto& c : *it) node.AddChild(BuildNode(c, path, node.size()));
    }
    // After the children, so that the content node exists.
    if (auto it = j.find("scroll"); it != j.end()) ApplyScroll(node, Object(*it, path, "scroll"), path);
    // Comes last, so this node's components and children are in place when its behaviours are
    // attached.
    if (auto it = j.find("behaviours"); it != j.end()) ApplyBehaviours(node, *it, path);
  }

  // --- value readers ---
  const json& Object(const json& v, const std::string& path, const std::string& what) {
    if (!v.is_object()) throw Error(path, "\"" + what + "\" must be an object");
    return v;
  }
  // Rejects keys that the component doesn't know. The component name only serves the message. A
  // new key must be added to the caller's list as well as read there, or layouts that use it will
  // fail.
  void CheckKeys(const json& j, std::initializer_list<const char*> keys, const std::string& path,
                 const std::string& component) {
    for (auto& [key, value] : j.items()) {
      bool known = false;
      for (const char* k : keys) known = known || key == k;
      if (!known) throw Error(path, "unknown key \"" + key + "\" in \"" + component + "\"");
    }
  }
  bool Bool(const json& v, const std::string& path, const std::string& what) {
    if (!v.is_boolean()) throw Error(path, "\"" + what + "\" must be true or false");
    return v.get<bool>();
  }
  float Number(const json& v, const std::string& path, const std::string& what) {
    if (!v.is_number()) throw Error(path, "\"" + what + "\" must be a number");
    return v.get<float>();
  }
  std::string String(const json& v, const std::string& path, const std::string& what) {
    if (!v.is_string()) throw Error(path, "\"" + what + "\" must be a string");
    return v.get<std::string>();
  }
  Vec2 Pair(const json& v, const std::string& path, const std::string& what) {
    // The order matters: the type and length are known to be right before the elements are read.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
      throw Error(path, "\"" + what + "\" must be an array of two numbers");
    return {v[0].get<float>(), v[1].get<float>()};
  }
  Color ColorOf(const json& v, const std::string& path, const std::string& what) {
    // A value that isn't a string and a string that can't be parsed both fall through to the same
    // error.
    if (v.is_string())
      if (auto c = Color::Parse(v.get<std::string>())) return *c;
    throw Error(path, "\"" + what + "\" must be a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
  }

  // --- components ---
  void ApplyPanel(PanelStyle& p, const json& j, const std::string& path) {
    CheckKeys(j, {"fill", "gradient", "radius", "border", "borderWidth", "shadow"}, path, "panel");
    if (auto it = j.find("fill"); it != j.end()) p.fill = ColorOf(*it, path, "panel.fill");
    if (auto it = j.find("gradient"); it != j.end()) {
      // Exactly two colours, the top one first.
      if (!it->is_array() || it->size() != 2) throw Error(path, "\"panel.gradient\" must be [top, bottom] colours");
      p.gradientTop = ColorOf((*it)[0], path, "panel.gradient");
      p.gradientBottom = ColorOf((*it)[1], path, "panel.gradient");
    }
    if (auto it = j.find("radius"); it != j.end()) p.cornerRadius = Number(*it, path, "panel.radius");
    if (auto it = j.find("border"); it != j.end()) p.borderColor = ColorOf(*it, path, "panel.border");
    if (auto it = j.find("borderWidth"); it != j.end()) p.borderWidth = Number(*it, path, "panel.borderWidth");
    if (auto it = j.find("shadow"); it != j.end()) {
      const json& s = Object(*it, path, "panel.shadow");
      CheckKeys(s, {"offset", "blur", "color"}, path, "panel.shadow");
      if (auto o = s.find("offset"); o != s.end()) p.shadowOffset = Pair(*o, path, "panel.shadow.offset");
      if (auto b = s.find("blur"); b != s.end()) p.shadowBlur = Number(*b, path, "panel.shadow.blur");
      if (auto c = s.find("color"); c != s.end()) p.shadowColor = ColorOf(*c, path, "panel.shadow.color");
    }
  }

  void ApplyImage(Node& node, const json& j, const std::string& path) {
    CheckKeys(j, {"sprite", "tint", "preserveAspect", "nativeSize", "material", "floats"}, path, "image");
    Image& img = node.AddImage();
    if (auto it = j.find("sprite"); it != j.end()) img.sprite = String(*it, path, "image.sprite");
    if (auto it = j.find("tint"); it != j.end()) img.tint = ColorOf(*it, path, "image.tint");
    if (auto it = j.find("preserveAspect"); it != j.end()) img.preserveAspect = Bool(*it, path, "image.preserveAspect");
    if (auto it = j.find("material"); it != j.end()) img.material = String(*it, path, "image.material");
    if (auto it = j.find("floats"); it != j.end()) {
      // The keys are free names here, so they aren't checked. The error path includes the name,
      // such as image.floats.glow.
      for (auto& [k, v] : Object(*it, path, "image.floats").items()) img.SetFloat(k, Number(v, path, "image.floats." + k));
    }
    // Left to the end so that the sprite is set when SetNativeSize runs. The value false is
    // accepted and does nothing.
    if (auto it = j.find("nativeSize"); it != j.end() && Bool(*it, path, "image.nativeSize")) img.SetNativeSize();
  }

  void ApplyText(Text& t, const json& j, const std::string& path) {
    CheckKeys(j, {"value", "size", "bold", "color", "align", "valign", "wrap", "lineSpacing", "minSize"}, path, "text");
    if (auto it = j.find("value"); it != j.end()) t.value = String(*it, path, "text.value");
    if (auto it = j.find("size"); it != j.end()) t.fontSize = Number(*it, path, "text.size");
    if (auto it = j.find("bold"); it != j.end()) t.bold = Bool(*it, path, "text.bold");
    if (auto it = j.find("color"); it != j.end()) t.color = ColorOf(*it, path, "text.color");
    if (auto it = j.find("align"); it != j.end()) {
      std::string a = String(*it, path, "text.align");
      // The match is exact, including case: "Left" is an error.
      if (a == "left") t.align = TextAlign::Left;
      else if (a == "center") t.align = TextAlign::Center;
      else if (a == "right") t.align = TextAlign::Right;
      else throw Error(path, "\"text.align\" must be \"left\", \"center\" or \"right\"");
    }
    if (auto it = j.find("valign"); it != j.end()) {
      std::string a = String(*it, path, "text.valign");
      if (a == "top") t.valign = TextVAlign::Top;
      else if (a == "middle") t.valign = TextVAlign::Middle;
      else if (a == "bottom") t.valign = TextVAlign::Bottom;
      else throw Error(path, "\"text.valign\" must be \"top\", \"middle\" or \"bottom\"");
    }
    if (auto it = j.find("wrap"); it != j.end()) t.wrapWidth = Number(*it, path, "text.wrap");
    if (auto it = j.find("lineSpacing"); it != j.end()) t.lineSpacing = Number(*it, path, "text.lineSpacing");
    if (auto it = j.find("minSize"); it != j.end()) t.minFontSize = Number(*it, path, "text.minSize");
  }

  void ApplyButton(Button& b, const json& j, const std::string& path) {
    CheckKeys(j, {"interactable", "tint", "pressedTint", "disabledTint"}, path, "button");
    if (auto it = j.find("interactable"); it != j.end()) b.interactable = Bool(*it, path, "button.interactable");
    if (auto it = j.find("tint"); it != j.end()) b.tint = ColorOf(*it, path, "button.tint");
    if (auto it = j.find("pressedTint"); it != j.end()) b.pressedTint = ColorOf(*it, path, "button.pressedTint");
    if (auto it = j.find("disabledTint"); it != j.end()) b.disabledTint = ColorOf(*it, path, "button.disabledTint");
  }

  void ApplyToggle(Toggle& t, const json& j, const std::string& path) {
    CheckKeys(j, {"isOn", "group", "allowSwitchOff", "interactable", "tint"}, path, "toggle");
    if (auto it = j.find("interactable"); it != j.end()) t.interactable = Bool(*it, path, "toggle.interactable");
    if (auto it = j.find("tint"); it != j.end()) t.tint = ColorOf(*it, path, "toggle.tint");
    if (auto it = j.find("group"); it != j.end()) {
      // The first use of a name creates an empty slot, filled on the next line. Later toggles in
      // this file with the same name find that group and join it.
      auto& g = mGroups[String(*it, path, "toggle.group")];
      if (!g) g = std::make_shared<ToggleGroup>();
      // The setting belongs to the group, not the toggle, so the last toggle that gives it decides
      // for all of them.
      if (auto a = j.find("allowSwitchOff"); a != j.end()) g->allowSwitchOff = Bool(*a, path, "toggle.allowSwitchOff");
      t.SetGroup(g);
    } else if (j.contains("allowSwitchOff")) {
      // Without a group there is nowhere to keep the setting, so it is an error rather than
      // ignored.
      throw Error(path, "\"toggle.allowSwitchOff\" needs a \"group\"");
    }
    // Applied after the group is joined, and through the setter that doesn't notify, since this is
    // an initial state and not a tap.
    if (auto it = j.find("isOn"); it != j.end()) t.SetIsOnWithoutNotify(Bool(*it, path, "toggle.isOn"));
  }

  void ApplyFill(FillBar& f, const json& j, const std::string& path) {
    CheckKeys(j, {"amount", "direction", "fill", "back", "sprite"}, path, "fillBar");
    if (auto it = j.find("amount"); it != j.end()) f.SetAmount(Number(*it, path, "fillBar.amount"));
    if (auto it = j.find("fill"); it != j.end()) f.fillColor = ColorOf(*it, path, "fillBar.fill");
    if (auto it = j.find("back"); it != j.end()) f.backColor = ColorOf(*it, path, "fillBar.back");
    if (auto it = j.find("sprite"); it != j.end()) f.sprite = String(*it, path, "fillBar.sprite");
    if (auto it = j.find("direction"); it != j.end()) {
      std::string d = String(*it, path, "fillBar.direction");
      if (d == "leftToRight") f.direction = FillDirection::LeftToRight;
      else if (d == "rightToLeft") f.direction = FillDirection::RightToLeft;
      else if (d == "bottomToTop") f.direction = FillDirection::BottomToTop;
      else if (d == "topToBottom") f.direction = FillDirection::TopToBottom;
      else throw Error(path, "\"fillBar.direction\" must be leftToRight, rightToLeft, bottomToTop or topToBottom");
    }
  }

  void ApplyScroll(Node& node, const json& j, const std::string& path) {
    CheckKeys(j, {"vertical", "clip", "dragThreshold", "content"}, path, "scroll");
    ScrollList& s = node.AddScrollList();
    if (auto it = j.find("vertical"); it != j.end()) s.vertical = Bool(*it, path, "scroll.vertical");
    if (auto it = j.find("clip"); it != j.end()) s.clip = Bool(*it, path, "scroll.clip");
    if (auto it = j.find("dragThreshold"); it != j.end()) s.dragThreshold = Number(*it, path, "scroll.dragThreshold");
    // The default name, used when the key is absent. A scroll without "content" therefore still
    // needs a node called Content, or the lookup below throws.
    std::string content = "Content";
    if (auto it = j.find("content"); it != j.end()) content = String(*it, path, "scroll.content");
    Node* c = node.Find(content);
    if (!c) throw Error(path, "scroll content node \"" + content + "\" not found");
    s.SetContent(c);
  }

  void ApplyInput(TextInput& in, const json& j, const std::string& path) {
    CheckKeys(j, {"text", "placeholder", "limit", "textColor", "placeholderColor"}, path, "input");
    if (auto it = j.find("placeholder"); it != j.end()) in.placeholder = String(*it, path, "input.placeholder");
    // Read as a float and cut to a whole number: 12.9 becomes 12.
    if (auto it = j.find("limit"); it != j.end()) in.characterLimit = static_cast<int>(Number(*it, path, "input.limit"));
    if (auto it = j.find("textColor"); it != j.end()) in.textColor = ColorOf(*it, path, "input.textColor");
    if (auto it = j.find("placeholderColor"); it != j.end())
      in.placeholderColor = ColorOf(*it, path, "input.placeholderColor");
    // Set after the limit, so the limit is already in place when the text arrives.
    if (auto it = j.find("text"); it != j.end()) in.SetTextWithoutNotify(String(*it, path, "input.text"));
    // The fields above were written directly, so the refresh has to follow the last of them.
    in.Refresh();
  }

  // Attaches behaviours in list order. An entry is either a bare type name or an object with
  // "type" and optional "props".
  void ApplyBehaviours(Node& node, const json& list, const std::string& path) {
    if (!list.is_array()) throw Error(path, "\"behaviours\" must be an array");
    for (auto& entry : list) {
      std::string type;
      // Stays null for a bare name or an entry without "props", so a behaviour can't count on
      // getting an object.
      json props;
      if (entry.is_string()) {
        type = entry.get<std::string>();
      } else if (entry.is_object()) {
        CheckKeys(entry, {"type", "props"}, path, "behaviours");
        auto t = entry.find("type");
        if (t == entry.end()) throw Error(path, "a behaviour entry needs a \"type\"");
        type = String(*t, path, "behaviours.type");
        if (auto p = entry.find("props"); p != entry.end()) props = Object(*p, path, "behaviours.props");
      } else {
        throw Error(path, "a behaviour entry must be a name or {\"type\": ..., \"props\": {...}}");
      }
      auto b = BehaviourRegistry::Create(type);
      if (!b) throw Error(path, "unknown behaviour \"" + type + "\"");
      // Must come before the attach, which hands over ownership and leaves b empty.
      LayoutAccess::SetProps(*b, std::move(props));
      node.AttachBehaviour(std::move(b));
    }
  }

  std::string mFile;
  int mDepth;
  // Toggle groups by the name used in the file, made on first use and shared by the whole build.
  std::map<std::string, std::shared_ptr<ToggleGroup>> mGroups;
};

}  // namespace

std::unique_ptr<Node> LayoutBuilder::BuildFile(const std::filesystem::path& file) {
  // Holding the shared pointer keeps the document alive through the build, whatever happens to the
  // cache.
  auto doc = ReadDocument(file);
  return Build(*doc, file.string());
}

// Only builds: no behaviour is loaded here, so the caller has to run LoadBehaviours on the result.
// The file name is used for error messages.
std::unique_ptr<Node> LayoutBuilder::Build(const nlohmann::json& doc, const std::string& file) {
  Builder b(file, 0);
  return b.BuildNode(doc, "");
}

void LayoutBuilder::LoadBehaviours(Node& root) {
  // Collect first: OnLoad may add or destroy nodes.
  std::vector<std::pair<Behaviour*, LifeToken>> list;
  // A lambda can't refer to itself by name, so it gets itself as an argument. Nodes are visited
  // before their children, which gives the parents-first order below.
  auto collect = [&](auto& self, Node& n) -> void {
    for (auto& b : n.behaviours())
      if (!b->loaded() && !b->destroyed()) {
        list.emplace_back(b.get(), b->Token());
        // Every collected behaviour is marked before the first DoLoad runs, so a lookup from an
        // early OnLoad can already find later ones marked as waiting.
        LayoutAccess::SetAwaitingLoadPass(*b, true);
      }
    for (auto& c : n.children()) self(self, *c);
  };
  collect(collect, root);
  // Parents first; a behaviour that an earlier one looks up during its
  // OnLoad is loaded by that lookup (Behaviour::LoadOnLookup), so no load
  // step reads a part of another behaviour before that one has set it.
  struct Pass {
    // A counter and not a flag, because an OnLoad may instantiate a template and start a pass
    // inside this one: the depth goes from 1 to 2 and back to 1. The destructor lowers it even
    // when a load step throws.
    Pass() { ++LayoutAccess::LoadPassDepth(); }
    ~Pass() { --LayoutAccess::LoadPassDepth(); }
  } pass;
  for (auto& [b, token] : list)
    if (!IsExpired(token)) b->DoLoad();
}

void LayoutBuilder::Reset() { Cache().clear(); }

// --- Templates ---

std::unique_ptr<Node> Templates::Build(const std::string& name) {
  auto file = Resources::LayoutPath(LayoutKind::Template, name);
  // There is no including node here, so the error names the template's own path with an empty node
  // path.
  if (!std::filesystem::exists(file)) throw LayoutError(file.string(), "", "missing template \"" + name + "\"");
  return LayoutBuilder::BuildFile(file);
}

// Looks only for the file. A template with malformed content still exists, and Build throws for
// it.
bool Templates::Exists(const std::string& name) {
  return std::filesystem::exists(Resources::LayoutPath(LayoutKind::Template, name));
}

Node& Templates::Instantiate(const std::string& name, Node& parent) {
  // Build finishes before the parent is changed, so a layout error leaves the parent as it was.
  // The node is added before loading so that OnLoad can see its parents.
  Node& node = parent.AddChild(Build(name));
  LayoutBuilder::LoadBehaviours(node);
  return node;
}

}  // namespace engine
