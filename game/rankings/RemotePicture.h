#pragma once

#include <functional>
#include <string>

namespace engine {
class Node;
}

// Pictures from the image store that the app does not carry (faces of other
// groups' people, other players' icons), kept in the image cache: a cached
// picture is read from its file, any other one is downloaded, shown as it
// arrives and its bytes stored in the cache under the same name.
namespace vexilora::RemotePicture {

// What became of one Show: read from the cache, downloaded, or not shown
// (the download failed or was not a picture).
enum class Outcome { FromCache, Downloaded, Failed };

// Shows the picture cached as `cacheName` in `target`, or starts the
// download of `url`. The download belongs to the target node: when the node
// is destroyed first, its answer is dropped unread and `done` is not called.
// A failure logs "image download failed..." and leaves the target as it
// was. `done`, when given, hears the outcome (at once for a cached picture).
void Show(engine::Node& target, const std::string& cacheName, const std::string& url,
          std::function<void(Outcome)> done = {});

}  // namespace vexilora::RemotePicture
