// Cost of an icon upload (upload_user_image.py over real HTTP on loopback),
// which checks the picture before anything is written: the game's own
// 256 × 256 baseline JPEG, the largest picture accepted (4096 × 4096
// baseline) and the same size progressive, which is refused.

#include "backend/Server.h"
#include "tests/fixtures/JpegFiles.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vexilora::backend;

// Smooth pictures with a little noise, so that 4096² stays under 2 MB.
std::string Jpeg(int w, int h, bool progressive, int quality) {
  return vextest::MakeJpeg(w, h, quality, progressive, vextest::JpegContent::Smooth);
}

// A string field of a flat JSON answer.
std::string Field(const std::string& body, const std::string& key) {
  const std::string opening = "\"" + key + "\":\"";
  const auto at = body.find(opening);
  if (at == std::string::npos) return "";
  const auto from = at + opening.size();
  return body.substr(from, body.find('"', from) - from);
}

struct Fixture {
  fs::path dir = fs::temp_directory_path() / ("vex-bench-upload-" + std::to_string(::getpid()));
  Server server;
  std::unique_ptr<httplib::Client> client;
  std::string user;
  std::string secret;  // the player's, sent with every upload as the game does

  Fixture() {
    fs::remove_all(dir);
    ServerOptions options;
    options.dataDir = dir;
    const int port = server.Start(options);
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_keep_alive(true);
    client->set_tcp_nodelay(true);
    auto res = client->Get("/add_user.py?app_id=vexilora&point=0");
    user = res ? Field(res->body, "user_id") : "";
    secret = res ? Field(res->body, "user_secret") : "";
  }
  ~Fixture() {
    client.reset();
    server.Stop();
    fs::remove_all(dir);
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void Upload(benchmark::State& state, const std::string& picture, int wantRet) {
  Fixture& f = Shared();
  const httplib::MultipartFormDataItems form = {
      {"app_id", "vexilora", "", ""}, {"user_id", f.user, "", ""}, {"file", picture, "vexilora_1.jpg", "image/jpeg"}};
  // The whole code: "{"ret":1" alone would also take a refusal such as 150.
  const std::string want = "{\"ret\":" + std::to_string(wantRet);
  auto answered = [&want](const std::string& body) {
    return body.rfind(want, 0) == 0 && body.size() > want.size() && (body[want.size()] == ',' || body[want.size()] == '}');
  };
  const httplib::Headers headers = {{"X-User-Secret", f.secret}};
  for (auto _ : state) {
    auto res = f.client->Post("/upload_user_image.py", headers, form);
    if (!res || !answered(res->body)) {
      state.SkipWithError(("unexpected answer: " + (res ? res->body : std::string("none"))).c_str());
      return;
    }
  }
  state.counters["file_kb"] = static_cast<double>(picture.size()) / 1024.0;
}

void BM_UploadGameIcon(benchmark::State& state) { Upload(state, Jpeg(256, 256, false, 75), 1); }
void BM_UploadLargestBaseline(benchmark::State& state) { Upload(state, Jpeg(4096, 4096, false, 50), 1); }
void BM_UploadProgressive4096(benchmark::State& state) { Upload(state, Jpeg(4096, 4096, true, 50), 140); }

BENCHMARK(BM_UploadGameIcon)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UploadLargestBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UploadProgressive4096)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
