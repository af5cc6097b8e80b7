// Cost of an icon upload (upload_user_image.py over real HTTP on loopback),
// which checks the picture before anything is written: the game's own
// 256 × 256 baseline JPEG, the largest picture accepted (4096 × 4096
// baseline) and the same size progressive, which is refused.

#include "backend/Server.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <jpeglib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vexilora::backend;

std::string Jpeg(int w, int h, bool progressive, int quality) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
  std::mt19937 noise(7);
  while (cinfo.next_scanline < cinfo.image_height) {
    // A smooth picture with a little noise, so that 4096² stays under 2 MB.
    for (std::size_t x = 0; x < row.size(); ++x)
      row[x] = static_cast<unsigned char>((x / 3 + cinfo.next_scanline) / 32 + (noise() & 3));
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::string out(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  free(buffer);
  return out;
}

struct Fixture {
  fs::path dir = fs::temp_directory_path() / ("vex-bench-upload-" + std::to_string(::getpid()));
  Server server;
  std::unique_ptr<httplib::Client> client;
  std::string user;

  Fixture() {
    fs::remove_all(dir);
    ServerOptions options;
    options.dataDir = dir;
    const int port = server.Start(options);
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_keep_alive(true);
    client->set_tcp_nodelay(true);
    auto res = client->Get("/add_user.py?app_id=vexilora&point=0");
    user = res ? res->body.substr(res->body.find("\"user_id\":\"") + 11) : "";
    user = user.substr(0, user.find('"'));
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
  const std::string want = "{\"ret\":" + std::to_string(wantRet);
  for (auto _ : state) {
    auto res = f.client->Post("/upload_user_image.py", form);
    if (!res || res->body.rfind(want, 0) != 0) {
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
