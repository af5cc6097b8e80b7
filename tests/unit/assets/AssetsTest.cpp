// The generated pictures and clips, checked as the game will load them: every
// one the asset list names exists in the build, decodes, and has its size;
// names the screens form by rule are all there; the committed SVG sources are
// what the generator writes; the clips are valid WAV with the promised
// lengths, and the music loops join without a seam.

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Turns the tables of assets/art/README.md into one list and holds the built files against it.
// List() parses the README once and hands the same maps to the tests, keyed by path without
// extension; SpriteFile and the clip tests turn such a key back into a file under kGenerated.
// Pictures are decoded with stb_image and clips with the small WAV reader here, so sizes, lengths
// and levels come from the file contents. RunCommand starts the art generator and the synthesiser
// for the checks that need their output or exit status. The assets must be built before these
// tests run.
const fs::path kSource = VEX_SOURCE_DIR;
const fs::path kGenerated = fs::path(VEX_BINARY_DIR) / "assets";

struct SpriteRow {
  int width = 0;
  int height = 0;
};

// The kind decides which fields count: an effect fills seconds and leaves bpm and bars at 0, a
// loop does the reverse, and its length is worked out from bars and bpm.
struct ClipRow {
  std::string kind;   // "effect" or "loop"
  double seconds = 0; // effects: the listed length
  double bpm = 0;     // loops
  int bars = 0;
};

struct AssetList {
  std::map<std::string, SpriteRow> sprites;
  std::map<std::string, ClipRow> clips;  // "sounds/NAME" and "music/NAME"
};

// A file that cannot be opened gives an empty string, which callers meet as an empty list or as
// "not a RIFF/WAVE file". Binary mode matters because the results are compared byte for byte and
// read at fixed offsets.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The rows of the tables in assets/art/README.md.
const AssetList& List() {
  // Built on the first call and kept until the process ends, so references into it stay valid in
  // all tests. A line that fits none of the three patterns is skipped silently, so a changed table
  // layout shows up only as missing rows.
  static const AssetList list = [] {
    AssetList l;
    std::istringstream in(ReadAll(kSource / "assets/art/README.md"));
    std::regex sprite(R"(^\| `([^`]+)` \| (\d+) × (\d+) \|)");
    // The folder is a group of its own here and in the loop pattern, so m[1] is the whole key,
    // m[2] just the folder, and the numbers start at m[3].
    std::regex effect(R"(^\| `((sounds)/[^`]+)` \| effect \| ([0-9.]+) s \|)");
    std::regex loop(R"(^\| `((music)/[^`]+)` \| loop \| (\d+) BPM, (\d+) bars \|)");
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
      if (std::regex_search(line, m, sprite)) {
        // The matches point into line, so they must be copied out before the next getline
        // overwrites it. If a name is listed twice, the later row wins.
        l.sprites[m[1]] = {std::stoi(m[2]), std::stoi(m[3])};
      } else if (std::regex_search(line, m, effect)) {
        l.clips[m[1]] = {"effect", std::stod(m[3]), 0, 0};
      } else if (std::regex_search(line, m, loop)) {
        l.clips[m[1]] = {"loop", 0, std::stod(m[3]), std::stoi(m[4])};
      }
    }
    return l;
  }();
  return list;
}

fs::path SpriteFile(const std::string& name) { return kGenerated / "sprites" / (name + ".png"); }

std::string Nfd(const std::string& s) {
  // utf8proc_NFD returns a malloc'ed, NUL-terminated buffer that the caller owns, so it is copied
  // into r and then released with free. The input must be valid UTF-8, as the function returns
  // null otherwise.
  utf8proc_uint8_t* out = utf8proc_NFD(reinterpret_cast<const utf8proc_uint8_t*>(s.c_str()));
  std::string r(reinterpret_cast<char*>(out));
  std::free(out);
  return r;
}

// Runs a command, returns its exit status and standard output.
int RunCommand(const std::string& command, std::string* output = nullptr) {
  // popen passes the command to the shell, which is why callers put quotes around paths. Only
  // standard output reaches the pipe; a caller that wants error text adds 2>&1.
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buf[4096];
  std::string out;
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  // Called after the pipe is read to its end, so a child with much output is not stuck on a full
  // pipe. A child ended by a signal has no exit status and yields -1 below, which still differs
  // from success.
  int status = pclose(pipe);
  if (output) *output = out;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Wav {
  bool valid = false;
  std::string problem;
  int rate = 0;
  int channels = 0;
  int bits = 0;
  std::vector<std::int16_t> samples;
  // samples holds the values of all channels interleaved, hence both divisions: 44100 mono samples
  // at 22050 Hz are 2 seconds. The test on rate gives 0 for a file whose format was not read.
  double Seconds() const { return rate ? static_cast<double>(samples.size()) / channels / rate : 0; }
  // Works in int because the magnitude of -32768 does not fit in 16 bits; the result therefore
  // lies between 0 and 32768.
  int Peak() const {
    int p = 0;
    for (auto s : samples) p = std::max(p, std::abs(static_cast<int>(s)));
    return p;
  }
};

// Little-endian, so the bytes 22 56 00 00 (hex) give 22050. Each char goes through uint8_t first,
// since a signed char of 0x80 or more would spread its sign over the higher bytes. The caller must
// make sure that four bytes exist at this position.
std::uint32_t U32(const std::string& b, size_t at) {
  return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
         static_cast<std::uint8_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}
std::uint16_t U16(const std::string& b, size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8);
}

// Reads a RIFF/WAVE file chunk by chunk, as an audio library would.
Wav ReadWav(const fs::path& path) {
  Wav w;
  std::string b = ReadAll(path);
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
    w.problem = "not a RIFF/WAVE file";
    return w;
  }
  // The stored size leaves out the 8 bytes of "RIFF" and the size field itself: a file of 1044
  // bytes stores 1036.
  if (U32(b, 4) + 8 != b.size()) {
    w.problem = "RIFF size does not match the file size";
    return w;
  }
  bool haveFormat = false;
  // Chunks start after the 12-byte RIFF/WAVE header. Each needs 8 bytes for its id and size, so a
  // shorter remainder ends the walk.
  for (size_t at = 12; at + 8 <= b.size();) {
    std::string id = b.substr(at, 4);
    std::uint32_t size = U32(b, at + 4);
    if (at + 8 + size > b.size()) {
      w.problem = "chunk " + id + " runs past the end";
      return w;
    }
    if (id == "fmt ") {
      // The chunk's body starts at at + 8: format tag at 0, channels at 2, rate at 4 and bits at
      // 14. The byte rate and block size in between are not read.
      if (U16(b, at + 8) != 1) {
        w.problem = "not PCM";
        return w;
      }
      w.channels = U16(b, at + 10);
      w.rate = static_cast<int>(U32(b, at + 12));
      w.bits = U16(b, at + 22);
      haveFormat = true;
    } else if (id == "data") {
      // The sample width has to be known before the bytes can be split into samples, so the format
      // chunk must come first.
      if (!haveFormat || w.bits != 16) {
        w.problem = "data before a 16-bit format chunk";
        return w;
      }
      w.samples.resize(size / 2);
      for (size_t i = 0; i < w.samples.size(); ++i)
        w.samples[i] = static_cast<std::int16_t>(U16(b, at + 8 + 2 * i));
      w.valid = true;
    }
    // RIFF chunks are padded to an even length and the pad byte is not part of size: a 7-byte body
    // moves on by 8 + 7 + 1 = 16.
    at += 8 + size + (size & 1);
  }
  if (!w.valid && w.problem.empty()) w.problem = "no data chunk";
  return w;
}

TEST(AssetList, NamesPicturesAndClips) {
  // A broken table would make every other check pass on nothing.
  EXPECT_GT(List().sprites.size(), 150u);
  // An exact count, unlike the lower bound for pictures, so adding or removing a clip row means
  // changing this number too.
  EXPECT_EQ(List().clips.size(), 19u);
}

TEST(Sprites, EveryListedPictureIsAPngOfItsSize) {
  for (const auto& [name, row] : List().sprites) {
    SCOPED_TRACE(name);
    fs::path file = SpriteFile(name);
    ASSERT_TRUE(fs::exists(file)) << file;
    std::string bytes = ReadAll(file);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0) << "no PNG signature";
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA pixels whatever the file holds, while channels still reports the
    // file's own count. That lets the loop below step by four bytes for both kinds of picture.
    unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                  static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr) << "does not decode: " << stbi_failure_reason();
    EXPECT_EQ(w, row.width);
    EXPECT_EQ(h, row.height);
    EXPECT_TRUE(channels == 3 || channels == 4) << channels << " channels";
    // Not blank: some pixel is drawn.
    bool drawn = false;
    // Looks at the alpha byte only. A picture stored without alpha is expanded with 255, so its
    // first pixel already counts as drawn.
    for (int i = 0; i < w * h && !drawn; ++i) drawn = pixels[4 * i + 3] != 0;
    EXPECT_TRUE(drawn) << "the picture is empty";
    stbi_image_free(pixels);
  }
}

TEST(Sprites, EveryBuiltPictureIsListed) {
  std::set<std::string> unlisted;
  for (const auto& entry : fs::recursive_directory_iterator(kGenerated / "sprites")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".png") continue;
    // Rebuilds the list's key from the path, with forward slashes and no extension:
    // sprites/items/PlusExp.png becomes items/PlusExp.
    std::string name = fs::relative(entry.path(), kGenerated / "sprites").replace_extension().generic_string();
    if (!List().sprites.count(name)) unlisted.insert(name);
  }
  for (const auto& name : unlisted) ADD_FAILURE() << "built but not in the asset list: " << name;
}

TEST(Sprites, NamesFormedByTheScreensExist) {
  std::vector<std::string> names;
  auto twoDigits = [](int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n);
    return std::string(b);
  };
  for (int n = 2; n <= 10; ++n) names.push_back("answerScreen/seikai_combo" + twoDigits(n));
  // One answer earns level points (2, 4, 6, 10), 5 more when excellent and a
  // combo part of 0 … 10: every total from 2 to 25 that can occur.
  for (int level : {2, 4, 6, 10})
    for (int excellent : {0, 5})
      for (int combo : {0, 2, 4, 6, 8, 10})
        names.push_back("answerScreen/points/" + twoDigits(level + excellent + combo) + "pt");
  for (const char* n : {"answerScreen/seikai001", "answerScreen/huseikai001", "answerScreen/seikai_excellent",
                        "answerScreen/seikai_good", "answer/continue_base", "use_coin", "use_ticket",
                        "StartViewController/itemselect_base", "StartViewController/itemselect_weekly_base",
                        "images/popup/levelopen_base", "images/popup/levelopen_base_lv1-5",
                        "images/stageclear/levelup_base", "images/stageclear/levelup",
                        "images/stageclear/challenge_base", "images/stageclear/challenge",
                        "challengeBonusScreen/challenge_bonus1", "main_bg", "main_bg_oshimen", "bottom_mottoasobu",
                        "rank01s"})
    names.push_back(n);
  for (const char* day : {"login_coin1000", "login_ticket", "login_heart", "login_jem", "login_coin2000",
                          "login_coin3000", "login_coin4000"})
    names.push_back(std::string("images/login/") + day);
  for (int id = 0; id < 3; ++id) {
    names.push_back("images/stageclear/levelup_bonus" + std::to_string(id + 1));
    names.push_back("images/stageclear/challenge_bonus" + std::to_string(id + 1));
  }
  const int weekly[10] = {1, 2, 2, 2, 3, 4, 4, 5, 5, 6};
  for (int w : weekly) names.push_back("images/stageclear/weekly_bonus" + std::to_string(w));
  for (int rank = 1; rank <= 5; ++rank) names.push_back("rank0" + std::to_string(rank));
  for (const char* item : {"PlusPoint", "PlusCoin", "PlusExp", "PlusTime", "PlusPass", "PlusLife", "MinusAnswer", "NoAD"})
    names.push_back(std::string("items/") + item);

  for (const auto& name : names) {
    EXPECT_TRUE(List().sprites.count(name)) << "not in the asset list: " << name;
    EXPECT_TRUE(fs::exists(SpriteFile(name))) << "not built: " << name;
  }
}

TEST(Sprites, MemberAvatarsAreFoundUnderTheNfdName) {
  // The game's member table, in display order.
  const char* members[] = {"朝凪 ひより", "月見里 しずく", "柚木 ななせ", "氷室 あおい", "夏目 りんか"};
  for (const char* member : members) {
    // Keys and file names are compared as bytes, so the normal form matters. Of these five names
    // only the one with ず changes, to す plus a combining mark; the other four would be found
    // without Nfd.
    std::string name = "members/" + Nfd(member);
    EXPECT_TRUE(List().sprites.count(name)) << name;
    EXPECT_TRUE(fs::exists(SpriteFile(name))) << name;
  }
  // ず decomposes, so the composed spelling must not be what was built.
  EXPECT_NE(Nfd("月見里 しずく"), std::string("月見里 しずく"));
  EXPECT_FALSE(fs::exists(SpriteFile("members/月見里 しずく")));
}

TEST(Sprites, CommittedSourcesMatchTheGenerator) {
  std::string out;
  // The exit status carries the verdict, and the tool's standard output is kept to be shown if the
  // check fails.
  int status = RunCommand(std::string("\"") + VEX_ARTGEN + "\" --check \"" + (kSource / "assets/art").string() + "\"", &out);
  EXPECT_EQ(status, 0) << "assets/art is out of step with tools/art; run the vex_art_sources target:\n" << out;
}

TEST(Clips, EveryListedClipIsAValidWavOfItsLength) {
  // The starting values lie outside what Peak can return on the relevant side: 65536 is above its
  // maximum of 32768, so the first effect always replaces it.
  int loudestLoop = 0, quietestEffect = 1 << 16;
  for (const auto& [name, row] : List().clips) {
    SCOPED_TRACE(name);
    fs::path file = kGenerated / (name + ".wav");
    ASSERT_TRUE(fs::exists(file)) << file;
    Wav w = ReadWav(file);
    ASSERT_TRUE(w.valid) << w.problem;
    EXPECT_EQ(w.rate, 22050);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.bits, 16);
    EXPECT_GT(w.Peak(), 3000) << "too quiet to hear";
    if (row.kind == "effect") {
      EXPECT_LT(w.Seconds(), 0.3);
      EXPECT_NEAR(w.Seconds(), row.seconds, 0.01);
      // one-shot effects end in silence, so they never click when cut off
      EXPECT_LT(std::abs(w.samples.back()), 200);
      quietestEffect = std::min(quietestEffect, w.Peak());
    } else {
      EXPECT_GE(row.bars, 16);
      EXPECT_LE(row.bars, 32);
      EXPECT_GE(row.bpm, 100);
      EXPECT_LE(row.bpm, 128);
      // Four beats to a bar: 16 bars at 120 BPM are 64 beats, or 32 seconds. The tolerance of
      // 0.001 s is about 22 samples at 22050 Hz.
      EXPECT_NEAR(w.Seconds(), row.bars * 4 * 60.0 / row.bpm, 0.001);
      // The longest loop the bounds above permit, 32 bars at 100 BPM, lasts 76.8 s and needs about
      // 3.4 million bytes of samples, well below this limit.
      EXPECT_LT(fs::file_size(file), 6u * 1024 * 1024);
      loudestLoop = std::max(loudestLoop, w.Peak());
    }
  }
  // Compared after the loop because it needs the extremes of all clips: even the loudest music
  // peak must stay below the weakest effect peak.
  EXPECT_LT(loudestLoop, quietestEffect) << "music is mixed under the effects";
}

TEST(Clips, MusicLoopsJoinWithoutASeam) {
  for (const auto& [name, row] : List().clips) {
    if (row.kind != "loop") continue;
    SCOPED_TRACE(name);
    Wav w = ReadWav(kGenerated / (name + ".wav"));
    ASSERT_TRUE(w.valid) << w.problem;
    // The step from the last sample back to the first is an ordinary step of
    // the waveform, not a jump: far below the largest step inside the track.
    int largest = 0;
    for (size_t i = 1; i < w.samples.size(); ++i)
      largest = std::max(largest, std::abs(w.samples[i] - w.samples[i - 1]));
    int seam = std::abs(w.samples.front() - w.samples.back());
    // The limit scales with the track's own steepest step, so with a largest step of 4000 the seam
    // must be under 1000. A completely flat track fails, as 0 is not below 0.
    EXPECT_LT(seam, largest / 4) << "seam " << seam << ", largest step " << largest;
  }
}

// The browser's music is stored as G.711 mu-law: decoded with the standard's
// expansion it is the 16-bit clip within mu-law's step at each level.
TEST(Clips, MuLawMusicIsTheSameClipAtHalfTheSize) {
  fs::path dir = fs::temp_directory_path() / ("vex_synth_mulaw_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path out = dir / "Select.wav";
  // Renders the clip afresh and compares it with the 16-bit file from the build, which relies on
  // the repeatable output that SynthesiserIsDeterministic checks.
  ASSERT_EQ(RunCommand(std::string("\"") + VEX_SYNTH + "\" --music Select --out \"" + out.string() + "\" --mulaw"), 0);
  const std::string b = ReadAll(out);
  const Wav pcm = ReadWav(kGenerated / "music/Select.wav");
  ASSERT_TRUE(pcm.problem.empty()) << pcm.problem;
  // The fixed offsets below assume this layout: 12 bytes of RIFF header, 8 + 18 of format chunk
  // (to 38), 8 + 4 of fact chunk (to 50) and 8 of data header, so samples begin at 58.
  ASSERT_GE(b.size(), 58u);
  EXPECT_EQ(b.compare(0, 4, "RIFF"), 0);
  EXPECT_EQ(U32(b, 4) + 8, b.size());
  EXPECT_EQ(b.compare(12, 4, "fmt "), 0);
  EXPECT_EQ(U16(b, 20), 7);  // mu-law
  EXPECT_EQ(U16(b, 22), 1);
  EXPECT_EQ(static_cast<int>(U32(b, 24)), pcm.rate);
  EXPECT_EQ(U16(b, 34), 8);
  EXPECT_EQ(b.compare(38, 4, "fact"), 0);
  EXPECT_EQ(U32(b, 46), pcm.samples.size());
  ASSERT_EQ(b.compare(50, 4, "data"), 0);
  // Mu-law takes one byte a sample, so the data size in bytes equals the sample count.
  ASSERT_EQ(U32(b, 54), pcm.samples.size());
  std::size_t outside = 0;
  for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
    // Mu-law bytes are stored with all bits inverted. The outer cast drops the high bits that ~
    // sets after promotion to int.
    const int u = static_cast<std::uint8_t>(~static_cast<std::uint8_t>(b[58 + i]));
    const int exponent = (u >> 4) & 7;
    // The stored byte 0x80 becomes 0x7F: exponent 7 and low bits 15 give (120 + 132) * 128 - 132 =
    // 32124, positive as the sign bit is clear. The byte 0xFF becomes 0 and decodes to 0.
    const int magnitude = ((((u & 0x0F) << 3) + 0x84) << exponent) - 0x84;
    const int decoded = (u & 0x80) ? -magnitude : magnitude;
    const int original = pcm.samples[i];
    // Mu-law steps widen with the level, so the allowance does too: 8 at silence, 108 for a sample
    // of 1600.
    if (std::abs(decoded - original) > std::abs(original) / 16 + 8) ++outside;
  }
  EXPECT_EQ(outside, 0u);
  fs::remove_all(dir);
}

TEST(Clips, SynthesiserIsDeterministic) {
  fs::path dir = fs::temp_directory_path() / ("vex_synth_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const std::string clip : {"sounds/wrong", "music/Select"}) {
    SCOPED_TRACE(clip);
    // rfind with position 0 can match only at the start, so this is a prefix test: "sounds/wrong"
    // becomes --sound wrong, and "music/Select" becomes --music Select.
    std::string kind = clip.rfind("sounds/", 0) == 0 ? "--sound" : "--music";
    std::string name = clip.substr(clip.find('/') + 1);
    fs::path out = dir / (name + ".wav");
    ASSERT_EQ(RunCommand(std::string("\"") + VEX_SYNTH + "\" " + kind + " " + name + " --out \"" + out.string() + "\""), 0);
    EXPECT_EQ(ReadAll(out), ReadAll(kGenerated / (clip + ".wav")));
  }
  std::string err;
  // The redirection brings the error text into the pipe that RunCommand reads, so the next check
  // can require that the message names the unknown sound.
  EXPECT_NE(RunCommand(std::string("\"") + VEX_SYNTH + "\" --sound nosuchsound --out \"" + (dir / "x.wav").string() + "\" 2>&1", &err), 0);
  EXPECT_NE(err.find("nosuchsound"), std::string::npos);
  fs::remove_all(dir);
}

} // namespace
