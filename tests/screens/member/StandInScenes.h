#pragma once

// The member and profile screens lead to the top and level screens. Those
// screens talk to the server the moment they load, which is not what these
// tests are about, so the tests run on a copy of the assets folder whose
// "Top" and "Level" are plain stand-ins; every other layout is the real one.

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Resources.h"

namespace vextest {

inline std::filesystem::path UseStandInScenes(const std::filesystem::path& testRoot) {
  namespace fs = std::filesystem;
  const fs::path real = fs::path(VEX_SOURCE_DIR) / "assets";
  const fs::path root = testRoot / "assets";
  fs::remove_all(root);
  fs::create_directories(root / "layouts" / "scenes");
  fs::create_directory_symlink(real / "layouts" / "templates", root / "layouts" / "templates");
  fs::create_directory_symlink(real / "text", root / "text");
  for (const auto& entry : fs::directory_iterator(real / "layouts" / "scenes"))
    fs::copy_file(entry.path(), root / "layouts" / "scenes" / entry.path().filename(),
                  fs::copy_options::overwrite_existing);
  for (const char* name : {"Top", "Level"}) {
    std::ofstream out(root / "layouts" / "scenes" / (std::string(name) + ".json"), std::ios::trunc);
    out << R"({"name": "Canvas", "size": [750, 1334], "children": [{"name": "StandIn", "text": {"value": ")"
        << name << R"("}}]})";
  }
  engine::Resources::SetAssetsRoot(root);
  return root;
}

}  // namespace vextest
