// The photo picker in the browser: a hidden file input (on a phone, the
// gallery or the camera). The chosen file is copied into the page's file
// system and its path handed to the request, as the desktop's chooser does.
#include <emscripten/emscripten.h>

#include "engine/platform/PhotoPicker.h"

namespace engine {

namespace {

// Opens the browser's file chooser, for any kind of picture (a phone then
// offers its gallery and camera; the game's decoder says what it can read).
// The chooser answers through vex_photo_picked.
void OnRequest() {
  EM_ASM({
    var input = document.getElementById("vex-photo");
    if (!input) {
      input = document.createElement("input");
      input.id = "vex-photo";
      input.type = "file";
      input.accept = "image/*";
      input.style.display = "none";
      document.body.appendChild(input);
      var answer = function(path) { Module["ccall"]("vex_photo_picked", null, ["string"], [path]); };
      input.addEventListener("cancel", function() { answer(""); });
      input.addEventListener("change", function() {
        var file = input.files && input.files[0];
        input.value = "";
        if (!file) { answer(""); return; }
        file.arrayBuffer().then(function(buffer) {
          var dot = file.name.lastIndexOf(".");
          var extension = dot > 0 ? file.name.substring(dot).toLowerCase().replace(/[^.a-z0-9]/g, "") : "";
          var path = "/tmp/picked-" + Date.now() + extension;
          FS.writeFile(path, new Uint8Array(buffer));
          answer(path);
        }, function() { answer(""); });
      });
    }
    input.click();
  });
}

}  // namespace

void PhotoPicker::Install(Options) { PhotoPickerRequests::SetHandler(OnRequest); }

void PhotoPicker::Uninstall() { PhotoPickerRequests::SetHandler(nullptr); }

void PhotoPicker::Pick(const std::string&, const std::string&, PhotoPickerRequests::Callback onPicked,
                       LifeToken owner) {
  PhotoPickerRequests::Request(std::move(onPicked), std::move(owner));
}

// The chosen file's path, or "" when the player chose none.
extern "C" EMSCRIPTEN_KEEPALIVE void vex_photo_picked(const char* path) {
  if (!PhotoPickerRequests::HasPending()) return;
  const std::string chosen = path ? path : "";
  if (chosen.empty()) PhotoPickerRequests::Answer(std::nullopt);
  else PhotoPickerRequests::Answer(chosen);
}

}  // namespace engine
