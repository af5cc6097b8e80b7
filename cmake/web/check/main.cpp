// Calls every library of the browser build once and prints one line per
// check; built natively and for the browser, the two outputs must match.
//
//   check write-fixtures DIR   writes DIR/picture.jpg and DIR/tone.wav
//   check run AUDIO            runs the checks; AUDIO is where the sound
//                              mixed by SDL2_mixer is written

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include <CLI/CLI.hpp>
#include <date/date.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>
#include <spdlog/spdlog.h>
#include <stb_image.h>
#include <tweeny/tweeny.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <utf8proc.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::uint64_t Hash(const unsigned char* bytes, std::size_t size) {
  std::uint64_t h = 5381;
  for (std::size_t i = 0; i < size; ++i) h = h * 33 + bytes[i];
  return h;
}

std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 96 x 64 colour gradient as a JPEG, and a second of a 440 Hz tone as a
// 16-bit mono WAV at 22050 Hz.
int WriteFixtures(const std::string& dir) {
  const int width = 96, height = 64;
  std::vector<unsigned char> rgb(width * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* p = &rgb[(y * width + x) * 3];
      p[0] = static_cast<unsigned char>(x * 255 / width);
      p[1] = static_cast<unsigned char>(y * 255 / height);
      p[2] = static_cast<unsigned char>((x + y) % 256);
    }
  }
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  std::FILE* jpeg = std::fopen((dir + "/picture.jpg").c_str(), "wb");
  if (!jpeg) return 1;
  jpeg_stdio_dest(&info, jpeg);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 85, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = &rgb[info.next_scanline * width * 3];
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(jpeg);

  const std::uint32_t rate = 22050, samples = rate;
  std::ofstream wav(dir + "/tone.wav", std::ios::binary);
  auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) wav.put(static_cast<char>(v >> (8 * i))); };
  auto u16 = [&](std::uint16_t v) { for (int i = 0; i < 2; ++i) wav.put(static_cast<char>(v >> (8 * i))); };
  wav << "RIFF";
  u32(36 + samples * 2);
  wav << "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  wav << "data";
  u32(samples * 2);
  for (std::uint32_t i = 0; i < samples; ++i) {
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * 440 * i / rate))));
  }
  return wav ? 0 : 1;
}

void PrintBreaks(const char* what, icu::BreakIterator& it, const char* utf8) {
  it.setText(icu::UnicodeString::fromUTF8(utf8));
  std::printf("%s:", what);
  for (int32_t p = it.first(); p != icu::BreakIterator::DONE; p = it.next()) std::printf(" %d", p);
  std::printf("\n");
}

void CheckIcu() {
  const char* sentences[] = {
      "今日は「東京タワー」へ行きました。ぁぃぅぇぉっゃゅょー々〜！？",
      "ウィキペディアの記事、フランスの国旗は青・白・赤の三色旗です。",
      "The quick brown fox — 速い茶色の狐 (2024年) jumps over 12,345.67 dogs.",
  };
  struct Kind {
    const char* name;
    const char* locale;
    bool line;
  };
  for (const Kind& kind : {Kind{"line ja@lb=strict", "ja@lb=strict", true}, Kind{"line ja", "ja", true},
                           Kind{"line en", "en", true}, Kind{"word ja", "ja", false}}) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        kind.line ? icu::BreakIterator::createLineInstance(icu::Locale(kind.locale), status)
                  : icu::BreakIterator::createWordInstance(icu::Locale(kind.locale), status));
    std::printf("%s: %s\n", kind.name, U_SUCCESS(status) ? "made" : u_errorName(status));
    if (U_FAILURE(status)) continue;
    for (const char* s : sentences) PrintBreaks(kind.name, *it, s);
  }
}

// The pixels of TEXT drawn with FONT, folded into a hash.
std::uint64_t Drawn(TTF_Font* font, const std::string& text) {
  std::uint64_t h = 5381;
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{0, 0, 0, 255});
  for (int y = 0; s && y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) h = h * 33 + (row[x] >> 24);
  }
  SDL_FreeSurface(s);
  return h;
}

std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Draws LINES at a small and a large size with the font the browser gets
// (SHIPPED) and with the face the desktop uses (WHOLE, face 0 of Debian's
// collection); prints how many differ, and returns a hash of the desktop's
// pixels.
std::uint64_t CompareFonts(const char* label, const char* shipped, const char* whole,
                           const std::vector<std::string>& lines) {
  int differ = 0;
  std::uint64_t desktop = 5381;
  for (int size : {13, 28}) {
    TTF_Font* ours = TTF_OpenFontIndex(shipped, size, 0);
    TTF_Font* theirs = TTF_OpenFontIndex(whole, size, 0);
    if (!ours || !theirs) {
      std::printf("%s: %s\n", label, TTF_GetError());
      return 0;
    }
    for (const std::string& text : lines) {
      const std::uint64_t drawn = Drawn(theirs, text);
      if (Drawn(ours, text) != drawn) {
        ++differ;
        std::printf("%s at %d px draws otherwise: %s\n", label, size, text.c_str());
      }
      desktop = desktop * 33 + drawn;
    }
    TTF_CloseFont(ours);
    TTF_CloseFont(theirs);
  }
  std::printf("%s: lines drawn otherwise than with the desktop's face: %d\n", label, differ);
  return desktop;
}

// The characters of FILE (one hexadecimal code point a line), 32 to a line,
// after LINES.
std::vector<std::string> TextLines(const std::string& file, std::vector<std::string> lines) {
  std::ifstream in(file);
  std::string hex, line;
  int count = 0;
  while (in >> hex) {
    line += Utf8(static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
    if (++count % 32 == 0) lines.push_back(std::move(line)), line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  std::printf("characters of %s: %d\n", file.substr(file.rfind('/') + 1).c_str(), count);
  return lines;
}

// Every character of the subset, and a few sequences that shaping changes
// (voiced marks, kerning pairs), with each font the browser gets; some of the
// characters beyond the subset with the fallback.
void CheckFonts() {
  const std::vector<std::string> lines = TextLines(
      CHECK_CHARSET, {"「国旗クイズ」：フランスの国旗は？ー、。", "か\u3099き\u3099ハ\u309Aヒ\u309A",
                      "AVATAR Type WAVE Yo, ffi ½ ÀÉÎ", "ＡＢＣ１２３ 鬱 ～ 〜"});
  const std::uint64_t desktop = CompareFonts("regular subset", CHECK_REGULAR, CHECK_WHOLE_REGULAR, lines);
  CompareFonts("bold subset", CHECK_BOLD, CHECK_WHOLE_BOLD, lines);
  CompareFonts("fallback", CHECK_FALLBACK, CHECK_WHOLE_REGULAR,
               TextLines(std::string(CHECK_FIXTURES) + "/beyond.txt", lines));
  // The pixels themselves: the browser's text must look as the desktop's.
  std::printf("text drawn: %016llx\n", static_cast<unsigned long long>(desktop));
  // U+4E02 is outside JIS X 0208: only the fallback has it.
  TTF_Font* subset = TTF_OpenFontIndex(CHECK_REGULAR, 16, 0);
  TTF_Font* fallback = TTF_OpenFontIndex(CHECK_FALLBACK, 16, 0);
  if (subset && fallback) {
    std::printf("U+4E02 in the subset: %s, in the fallback: %s\n", TTF_GlyphIsProvided32(subset, 0x4E02) ? "yes" : "no",
                TTF_GlyphIsProvided32(fallback, 0x4E02) ? "yes" : "no");
  }
  if (subset) TTF_CloseFont(subset);
  if (fallback) TTF_CloseFont(fallback);
}

void CheckPictures() {
  std::vector<unsigned char> bytes = ReadFile(std::string(CHECK_FIXTURES) + "/picture.jpg");
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), bytes.size());
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  const std::size_t stride = info.output_width * info.output_components;
  std::vector<unsigned char> pixels(stride * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = &pixels[info.output_scanline * stride];
    jpeg_read_scanlines(&info, &row, 1);
  }
  std::printf("libjpeg: %ux%u, pixels %016llx\n", info.output_width, info.output_height,
              static_cast<unsigned long long>(Hash(pixels.data(), pixels.size())));
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  int w = 0, h = 0, n = 0;
  stbi_uc* decoded = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 3);
  std::printf("stb_image: %dx%d, pixels %016llx\n", w, h,
              static_cast<unsigned long long>(decoded ? Hash(decoded, static_cast<std::size_t>(w * h * 3)) : 0));
  stbi_image_free(decoded);
}

// Plays the tone through SDL's disk audio driver, which writes what it mixes
// to AUDIO, and tells whether a loud part of it came out.
void CheckSound(const char* audio) {
  SDL_setenv("SDL_DISKAUDIOFILE", audio, 1);
  SDL_setenv("SDL_DISKAUDIODELAY", "0", 1);
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "disk");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(22050, AUDIO_S16LSB, 1, 1024) != 0) {
    std::printf("sound device: %s\n", Mix_GetError());
    return;
  }
  Mix_Chunk* chunk = Mix_LoadWAV((std::string(CHECK_FIXTURES) + "/tone.wav").c_str());
  std::printf("WAV: %s\n", chunk ? "loaded" : Mix_GetError());
  // The game's music loops are WAV files too, streamed as music.
  Mix_Music* music = Mix_LoadMUS((std::string(CHECK_FIXTURES) + "/tone.wav").c_str());
  std::printf("WAV music: %s\n", music ? "loaded" : Mix_GetError());
  Mix_FreeMusic(music);
  if (chunk) Mix_PlayChannel(-1, chunk, 0);
  for (int i = 0; i < 200 && Mix_Playing(-1); ++i) SDL_Delay(10);
  Mix_CloseAudio();
  Mix_FreeChunk(chunk);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  const std::vector<unsigned char> mixed = ReadFile(audio);
  int loud = 0;
  for (std::size_t i = 0; i + 1 < mixed.size(); i += 2) {
    const auto sample = static_cast<std::int16_t>(mixed[i] | (mixed[i + 1] << 8));
    loud += std::abs(sample) > 6000;
  }
  std::printf("mixed sound: %s\n", loud > 1000 ? "loud" : "silent");
}

void CheckTheRest() {
  int value = 0;
  std::thread worker([&] { value = 42; });
  worker.join();
  std::printf("thread: %d\n", value);
  std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> folded(
      utf8proc_NFKC_Casefold(reinterpret_cast<const utf8proc_uint8_t*>("ＡＢＣ")), &std::free);
  std::printf("utf8proc: %s\n", reinterpret_cast<const char*>(folded.get()));
  simdjson::dom::parser parser;
  const std::int64_t n = parser.parse(std::string(R"({"flag":"fr","n":3})"))["n"].get_int64();
  std::printf("simdjson: %lld\n", static_cast<long long>(n));
  std::printf("nlohmann/json: %s\n", nlohmann::json{{"a", 1}}.dump().c_str());
  std::printf("fmt: %s\n", fmt::format("{:>5}", 7).c_str());
  using namespace date::literals;
  std::printf("date: %s\n", date::format("%F", date::sys_days{2024_y / 3 / 1}).c_str());
  CLI::App app{"check"};
  std::string flag;
  app.add_option("--flag", flag);
  const char* args[] = {"check", "--flag", "fr"};
  app.parse(3, args);
  std::printf("CLI11: %s\n", flag.c_str());
  std::printf("tweeny: %d\n", tweeny::from(0).to(100).during(10).step(5));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "write-fixtures" && argc == 3) return WriteFixtures(argv[2]);
  if (mode != "run" || argc != 3) {
    std::fprintf(stderr, "usage: check write-fixtures DIR | check run AUDIO\n");
    return 2;
  }
  spdlog::set_level(spdlog::level::off);
  CheckIcu();
  if (SDL_Init(0) != 0 || TTF_Init() != 0) {
    std::printf("SDL: %s\n", SDL_GetError());
    return 1;
  }
  CheckFonts();
  CheckPictures();
  CheckSound(argv[2]);
  CheckTheRest();
  TTF_Quit();
  SDL_Quit();
  return 0;
}
