// Generates the pictures of the sample content: every quiz picture named by
// backend/content/quizzes.json (drawn from the recipes in pictures.json), a
// square picture for every choice of the picture quizzes, a face for every
// person of every group in groups.json (for the overall ranking), and the
// icons of the sample players of players.json (when there is one).
//
//   vex_content_gen CONTENT_DIR OUT_IMAGES_DIR
//
// Output: OUT/vexilora/photos/<key>.jpg, OUT/overall/<person name>.jpg and
// OUT/user_image/<app id>/<icon name>.jpg.
// The pictures depend only on the input files, so every run gives the same
// bytes.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tools/content/Canvas.h"
#include "tools/content/Painter.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace content;

namespace {

constexpr int kPhotoWidth = 500;
constexpr int kPhotoHeight = 256;
constexpr int kSquare = 256;
constexpr int kQuality = 90;

// One picture still to be drawn. The draw function must own copies of what it uses, because main
// lets the Generator go before any job runs. The seed comes from the picture's name, not from its
// place in the list, so the random numbers a picture gets don't depend on which thread draws it or
// when.
struct Job {
  fs::path path;
  int width;
  int height;
  std::string seed;
  std::function<void(Canvas&, Rng&)> draw;
};

class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Turns a parse error into a ContentError that starts with the path, because the library's own
// message does not say which of the input files is broken.
json ReadJson(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ContentError("cannot read " + path.string());
  try {
    return json::parse(in);
  } catch (const json::exception& e) {
    throw ContentError(path.string() + ": " + e.what());
  }
}

// A missing field gives the fallback, but a field that is present with another type, null
// included, is an error. Callers that pass no fallback get an empty string for a missing field and
// must deal with it themselves.
std::string Str(const json& obj, const char* key, const std::string& fallback = "") {
  auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  if (!it->is_string()) throw ContentError(std::string("field '") + key + "' must be a string");
  return it->get<std::string>();
}

// A missing field gives an empty list. An element that is not a string makes get throw a json
// exception, which ends the run through the handler in main.
std::vector<std::string> StrList(const json& obj, const char* key) {
  std::vector<std::string> out;
  auto it = obj.find(key);
  if (it == obj.end()) return out;
  for (const json& v : *it) out.push_back(v.get<std::string>());
  return out;
}

// The quizzes hold numbers as strings. Checking for digits first matters because std::stoi alone
// would take "12abc" as 12; here that text is refused, and so are "", "-1" and " 7".
int Number(const json& quiz, const char* key) {
  const std::string text = Str(quiz, key);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    throw ContentError(std::string("quiz ") + quiz.value("id", "?") + ": '" + key + "' is not a decimal number");
  }
  return std::stoi(text);
}

// Reads and checks the content, then turns it into a list of jobs without drawing or writing
// anything. Content mistakes found here therefore surface while the pictures of the last run are
// still on disk.
class Generator {
 public:
  Generator(const fs::path& contentDir, const fs::path& outDir) : mOut(outDir) {
    const json pictures = ReadJson(contentDir / "pictures.json");
    mQuizzes = ReadJson(contentDir / "quizzes.json");
    mGroups = ReadJson(contentDir / "groups.json");
    // Without this file mPlayers stays a json null, which Plan takes as the sign to leave out the
    // player icons. The other three files are required.
    if (fs::exists(contentDir / "players.json")) mPlayers = ReadJson(contentDir / "players.json");
    for (auto& [name, entry] : pictures.at("looks").items()) mLooks[name] = ParseLook(name, entry);
    for (auto& [name, id] : pictures.at("objects").items()) {
      // Checked here rather than at drawing time, so a mistyped id is reported together with the
      // name that uses it.
      if (!IsKnownObject(id.get<std::string>())) throw ContentError("unknown object '" + id.get<std::string>() + "' for " + name);
      mObjects[name] = id.get<std::string>();
    }
    for (auto& [name, id] : pictures.at("places").items()) {
      if (!IsKnownPlace(id.get<std::string>())) throw ContentError("unknown place '" + id.get<std::string>() + "' for " + name);
      mPlaces[name] = id.get<std::string>();
    }
    mPhotos = pictures.at("photos");
  }

  std::vector<Job> Plan() {
    std::vector<Job> jobs;
    const fs::path photos = mOut / "vexilora" / "photos";
    // A set, because several quizzes may name the same image. The key is drawn once, and the
    // sorted order keeps the job list the same from run to run.
    std::set<std::string> keys;
    std::set<std::string> pictureLists;
    for (const json& quiz : mQuizzes.at("quiz")) {
      const int type = Number(quiz, "type");
      for (const char* field : {"question_image", "answer_image"}) {
        const std::string key = Str(quiz, field);
        if (!key.empty()) keys.insert(key);
      }
      // Quizzes of types 10 to 23 show their choices as pictures. Type 9 or 24 adds nothing here,
      // so the choices of its list need no picture unless a picture quiz shares the same
      // choice_id.
      if (type >= 10 && type <= 23 && !Str(quiz, "choice_id").empty()) pictureLists.insert(Str(quiz, "choice_id"));
    }
    for (const std::string& key : keys) {
      if (!mPhotos.contains(key)) throw ContentError("no picture recipe for image key '" + key + "'");
      jobs.push_back(PhotoJob(photos / (key + ".jpg"), key, mPhotos.at(key)));
    }
    // Square pictures for the choices of the picture quizzes.
    std::set<std::string> choiceNames;
    for (const json& row : mQuizzes.at("choice")) {
      // Choices are kept by name, so one that appears in several lists gets one picture.
      if (pictureLists.count(Str(row, "choice_id"))) choiceNames.insert(Str(row, "choice"));
    }
    for (const std::string& name : choiceNames) {
      // Quiz pictures and choice pictures share one folder and are both named NAME.jpg. Without
      // this check two jobs could write the same file, perhaps at the same time from two threads.
      if (keys.count(name)) throw ContentError("choice '" + name + "' collides with an image key");
      jobs.push_back(ChoiceJob(photos / (name + ".jpg"), name));
    }
    // Faces for the overall ranking.
    std::set<std::string> people;
    for (const json& group : mGroups.at("groups")) {
      for (const std::string& name : StrList(group, "members")) {
        // The file is named after the person alone, so a name met twice would mean two jobs for
        // one path. A repeat inside a single group is refused too.
        if (!people.insert(name).second) throw ContentError("person '" + name + "' appears in two groups");
        const bool ours = mLooks.count(name) > 0;
        const Look look = ours ? mLooks.at(name) : MadeUpLook(name);
        // Other groups' people get a sparkle background and a face of their own.
        static const Expression kFaces[] = {Expression::Smile, Expression::Wink, Expression::Calm};
        // The hash of the name picks the face, so a person keeps the same one from run to run. A
        // hash of 7, for instance, gives 7 % 3 = 1, the wink.
        const Expression face = ours ? Expression::Smile : kFaces[HashText(name) % 3];
        jobs.push_back({mOut / "overall" / (name + ".jpg"), kSquare, kSquare, "overall/" + name,
                        [look, ours, face](Canvas& c, Rng& rng) {
                          DrawBackground(c, ours ? "pastel" : "sparkle", look.accent, rng);
                          DrawPeopleScene(c, {look}, face, {});
                        }});
      }
    }
    // Icons of the sample players: a fan in their favourite's colour, or a
    // fan badge of that colour with an object on it.
    if (!mPlayers.is_null()) {
      const fs::path icons = mOut / "user_image" / Str(mPlayers, "app_id");
      for (const json& player : mPlayers.at("players")) {
        const std::string image = Str(player, "image");
        // A player without an image needs no icon, and the member and icon fields are then not
        // checked.
        if (image.empty()) continue;
        const std::string icon = Str(player, "icon");
        // LookOf throws for a name that has no look, so a player with an image must name a member
        // from looks, even when the icon is an object badge.
        const Color colour = LookOf(Str(player, "member")).accent;
        std::function<void(Canvas&, Rng&)> draw;
        if (icon == "face") {
          // The made-up look follows from the image name, and then its accent is replaced by the
          // favourite's colour. Two fans of the same person thus share the colour but are built
          // from different names.
          Look fan = MadeUpLook(image);
          fan.accent = colour;
          const Expression face = HashText(image) % 2 ? Expression::Smile : Expression::Wink;
          draw = [fan, face](Canvas& c, Rng& rng) {
            DrawBackground(c, "pastel", fan.accent, rng);
            DrawPeopleScene(c, {fan}, face, {});
          };
        } else if (IsKnownObject(icon)) {
          draw = [icon, colour](Canvas& c, Rng& rng) {
            DrawBackground(c, "pastel", colour, rng);
            DrawBadge(c, icon, colour);
          };
        } else {
          throw ContentError("player icon " + image + ": unknown icon '" + icon + "' (\"face\" or an object)");
        }
        jobs.push_back({icons / (image + ".jpg"), kSquare, kSquare, "user_image/" + image, draw});
      }
    }
    return jobs;
  }

 private:
  // Eyes and accessory are optional and have defaults. The style has none, so a recipe that leaves
  // it out hands an empty string to the parser, which reports a style it does not know by
  // returning false.
  static Look ParseLook(const std::string& name, const json& entry) {
    Look look;
    look.hair = Hex(Str(entry, "hair"));
    look.accent = Hex(Str(entry, "accent"));
    look.eyes = Hex(Str(entry, "eyes", "#4A3B5C"));
    if (!ParseHairStyle(Str(entry, "style"), look.style)) throw ContentError("unknown hair style for " + name);
    if (!ParseAccessory(Str(entry, "accessory", "none"), look.accessory))
      throw ContentError("unknown accessory for " + name);
    return look;
  }

  Look LookOf(const std::string& name) const {
    auto it = mLooks.find(name);
    if (it == mLooks.end()) throw ContentError("no look for person '" + name + "'");
    return it->second;
  }

  // Checks the whole recipe before building the draw function. Background, people, objects and
  // expression are checked for every scene, even for penlights and places, which don't draw most
  // of them.
  Job PhotoJob(const fs::path& path, const std::string& key, const json& recipe) const {
    const std::string scene = Str(recipe, "scene");
    const std::string bg = Str(recipe, "bg", "pastel");
    const bool silhouette = recipe.value("silhouette", false);
    if (!IsKnownBackground(bg)) throw ContentError(key + ": unknown background '" + bg + "'");
    std::vector<Look> people;
    for (const std::string& name : StrList(recipe, "people")) people.push_back(LookOf(name));
    std::vector<std::string> objects = StrList(recipe, "objects");
    for (const std::string& id : objects) {
      if (!IsKnownObject(id)) throw ContentError(key + ": unknown object '" + id + "'");
    }
    Expression expr = Expression::Smile;
    if (!ParseExpression(Str(recipe, "expr", "smile"), expr)) throw ContentError(key + ": unknown expression");
    // The first person listed sets the colour of the picture, so the order of people in a recipe
    // matters. Recipes without people get a fixed pink.
    const Color accent = people.empty() ? Hex("#FF8FB1") : people.front().accent;
    std::function<void(Canvas&, Rng&)> draw;
    if (scene == "people") {
      if (people.empty()) throw ContentError(key + ": a people scene needs people");
      draw = [=](Canvas& c, Rng& rng) {
        DrawBackground(c, bg, accent, rng);
        // The override goes on after the background, so that the background keeps its own colours
        // and the figures become one flat shape. It is taken off again at the end.
        if (silhouette) c.SetOverride(Hex("#4A3B5C"));
        // A silhouette drops the objects of a people scene, while in an objects scene they are the
        // silhouette itself.
        DrawPeopleScene(c, people, expr, silhouette ? std::vector<std::string>{} : objects);
        c.SetOverride(std::nullopt);
      };
    } else if (scene == "objects") {
      if (objects.empty()) throw ContentError(key + ": an objects scene needs objects");
      // Stage and night are the backgrounds treated as dark. The flag is turned off for
      // silhouettes, whose objects are drawn in the override colour.
      const bool dark = bg == "stage" || bg == "night";
      draw = [=](Canvas& c, Rng& rng) {
        DrawBackground(c, bg, accent, rng);
        if (silhouette) c.SetOverride(Hex("#4A3B5C"));
        DrawObjectsScene(c, objects, dark && !silhouette);
        c.SetOverride(std::nullopt);
      };
    } else if (scene == "penlights") {
      if (people.empty()) throw ContentError(key + ": penlights need the person whose colour they show");
      draw = [=](Canvas& c, Rng& rng) { DrawPenlights(c, accent, rng); };
    } else if (scene == "place") {
      const std::string place = Str(recipe, "place");
      if (!IsKnownPlace(place)) throw ContentError(key + ": unknown place '" + place + "'");
      draw = [=](Canvas& c, Rng& rng) { DrawPlace(c, place, rng); };
    } else {
      throw ContentError(key + ": unknown scene '" + scene + "'");
    }
    return {path, kPhotoWidth, kPhotoHeight, key, draw};
  }

  // The lookup order decides when a name is in more than one table: a person wins over an object,
  // and an object over a place.
  Job ChoiceJob(const fs::path& path, const std::string& name) const {
    if (mLooks.count(name)) {
      const Look look = mLooks.at(name);
      return {path, kSquare, kSquare, name, [look](Canvas& c, Rng& rng) {
                DrawBackground(c, "pastel", look.accent, rng);
                DrawPeopleScene(c, {look}, Expression::Smile, {});
              }};
    }
    if (mObjects.count(name)) {
      const std::string id = mObjects.at(name);
      return {path, kSquare, kSquare, name, [id](Canvas& c, Rng& rng) {
                DrawBackground(c, "pastel", Hex("#B79CFF"), rng);
                // Position and size are fractions of the canvas, so the object stays centred and
                // in proportion if kSquare changes.
                DrawObject(c, id, c.Width() / 2.0f, c.Height() / 2.0f, c.Height() * 0.34f);
              }};
    }
    if (mPlaces.count(name)) {
      const std::string id = mPlaces.at(name);
      return {path, kSquare, kSquare, name, [id](Canvas& c, Rng& rng) { DrawPlace(c, id, rng); }};
    }
    throw ContentError("choice '" + name + "' of a picture quiz has no picture (add it to looks, objects or places)");
  }

  fs::path mOut;
  json mQuizzes;
  json mGroups;
  json mPlayers;
  json mPhotos;
  std::map<std::string, Look> mLooks;
  std::map<std::string, std::string> mObjects;
  std::map<std::string, std::string> mPlaces;
};

// Draws the jobs on several threads that share one counter. A failed write is reported and makes
// the result false, but the remaining pictures are still written.
bool Render(const std::vector<Job>& jobs) {
  std::atomic<size_t> next{0};
  std::atomic<bool> ok{true};
  std::mutex errorLock;
  auto worker = [&] {
    // The increment is atomic and returns the old value, so no two threads get the same job. Each
    // thread stops at its first index past the end: 3 jobs on 2 threads leave the counter at 5.
    for (size_t i = next++; i < jobs.size(); i = next++) {
      const Job& job = jobs[i];
      Canvas canvas(job.width, job.height);
      Rng rng(job.seed);
      job.draw(canvas, rng);
      std::string error;
      if (!WriteJpeg(job.path.string(), job.width, job.height, canvas.Resolve(), kQuality, error)) {
        std::lock_guard<std::mutex> lock(errorLock);
        std::cerr << "vex_content_gen: " << error << "\n";
        ok = false;
      }
    }
  };
  // hardware_concurrency may return 0 when the number is unknown, and the outer max turns that
  // into one thread. 4 cores give 4 threads and 16 give 8.
  const unsigned count = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < count; ++i) threads.emplace_back(worker);
  // The workers use this function's locals by reference, so they must all have ended before it
  // returns.
  for (std::thread& t : threads) t.join();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vex_content_gen CONTENT_DIR OUT_IMAGES_DIR\n";
    return 2;
  }
  const fs::path contentDir = argv[1];
  const fs::path outDir = argv[2];
  try {
    // The whole plan is made before anything is deleted, so a mistake in the content leaves the
    // old pictures in place. The Generator is a temporary and is gone after this statement.
    std::vector<Job> jobs = Generator(contentDir, outDir).Plan();
    // Start from empty folders so that pictures of removed keys do not linger.
    std::error_code ec;
    // Other things in the output folder are left alone. A folder that does not exist yet is no
    // error for remove_all, so a first run works too.
    for (const fs::path& dir : {outDir / "vexilora" / "photos", outDir / "overall", outDir / "user_image"}) {
      fs::remove_all(dir, ec);
    }
    // The folders are made here, before the threads start, so the workers have nothing to do but
    // write files. Jobs that share a folder just find it there.
    for (const Job& job : jobs) fs::create_directories(job.path.parent_path());
    if (!Render(jobs)) return 1;
    std::cout << "vex_content_gen: wrote " << jobs.size() << " pictures to " << outDir.string() << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "vex_content_gen: " << e.what() << "\n";
    return 1;
  }
}
