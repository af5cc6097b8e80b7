// vex_artgen: writes the SVG sources of every game picture.
//
//   vex_artgen --out DIR     write DIR/NAME.svg for every picture; files whose
//                            content is unchanged are left alone so the build
//                            only rasterises what changed. The picture table of
//                            DIR/README.md (between its two marker lines) is
//                            rewritten too.
//   vex_artgen --check DIR   exit 1 when DIR differs from what would be written
//                            (missing, changed or unknown .svg files, or a
//                            picture table that is out of date)
//   vex_artgen --list        one line per picture: name, width, height, purpose
//                            (tab-separated)
//   vex_artgen --table       the same as Markdown table rows for the asset list

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "tools/art/SpriteCatalogue.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const std::string kTableBegin = "<!-- picture table: written by vex_artgen -->\n";
const std::string kTableEnd = "<!-- end of picture table -->\n";

std::string Table(const std::vector<vexart::Sprite>& sprites) {
  std::ostringstream out;
  out << "| name | size | what it is for |\n|---|---|---|\n";
  for (const auto& s : sprites)
    out << "| `" << s.name << "` | " << s.width << " × " << s.height << " | " << s.purpose << " |\n";
  return out.str();
}

// The README with its picture table replaced; empty when it has no markers.
std::string WithTable(const std::string& readme, const std::vector<vexart::Sprite>& sprites) {
  size_t begin = readme.find(kTableBegin);
  size_t end = readme.find(kTableEnd);
  if (begin == std::string::npos || end == std::string::npos || end < begin) return {};
  return readme.substr(0, begin + kTableBegin.size()) + Table(sprites) + readme.substr(end);
}

int Usage() {
  std::cerr << "usage: vex_artgen --out DIR | --check DIR | --list | --table\n";
  return 2;
}

int Write(const fs::path& dir, const std::vector<vexart::Sprite>& sprites) {
  int written = 0;
  for (const auto& sprite : sprites) {
    fs::path path = dir / (sprite.name + ".svg");
    std::string svg = sprite.Render();
    if (fs::exists(path) && ReadFile(path) == svg) continue;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << svg;
    if (!out) {
      std::cerr << "vex_artgen: cannot write " << path << "\n";
      return 1;
    }
    ++written;
  }
  fs::path readme = dir / "README.md";
  std::string current = ReadFile(readme);
  std::string updated = WithTable(current, sprites);
  if (!updated.empty() && updated != current) {
    std::ofstream out(readme, std::ios::binary | std::ios::trunc);
    out << updated;
    std::cout << "vex_artgen: picture table of " << readme << " rewritten\n";
  }
  std::cout << "vex_artgen: " << sprites.size() << " pictures, " << written << " written\n";
  return 0;
}

int Check(const fs::path& dir, const std::vector<vexart::Sprite>& sprites) {
  int problems = 0;
  std::set<std::string> known;
  for (const auto& sprite : sprites) {
    known.insert(sprite.name);
    fs::path path = dir / (sprite.name + ".svg");
    if (!fs::exists(path)) {
      std::cout << "missing: " << sprite.name << "\n";
      ++problems;
    } else if (ReadFile(path) != sprite.Render()) {
      std::cout << "out of date: " << sprite.name << "\n";
      ++problems;
    }
  }
  if (fs::is_directory(dir)) {
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".svg") continue;
      std::string name = fs::relative(entry.path(), dir).replace_extension().generic_string();
      if (!known.count(name)) {
        std::cout << "unknown: " << name << "\n";
        ++problems;
      }
    }
  }
  std::string readme = ReadFile(dir / "README.md");
  std::string expected = WithTable(readme, sprites);
  if (expected.empty()) {
    std::cout << "README.md has no picture table markers\n";
    ++problems;
  } else if (expected != readme) {
    std::cout << "out of date: the picture table of README.md\n";
    ++problems;
  }
  return problems == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string mode = argv[1];
  try {
    auto sprites = vexart::BuildCatalogue();
    std::set<std::string> names;
    for (const auto& s : sprites)
      if (!names.insert(s.name).second) {
        std::cerr << "vex_artgen: picture listed twice: " << s.name << "\n";
        return 1;
      }
    if (mode == "--out" && argc == 3) return Write(argv[2], sprites);
    if (mode == "--check" && argc == 3) return Check(argv[2], sprites);
    if (mode == "--list" && argc == 2) {
      for (const auto& s : sprites)
        std::cout << s.name << '\t' << s.width << '\t' << s.height << '\t' << s.purpose << '\n';
      return 0;
    }
    if (mode == "--table" && argc == 2) {
      std::cout << Table(sprites);
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << "vex_artgen: " << e.what() << "\n";
    return 1;
  }
  return Usage();
}
