#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

// The reference game server: the game's endpoints at the root of its base URL,
// the image store under /images/ and the browser build under /play/, over HTTP on one address, with its data
// (a SQLite file, or a PostgreSQL database, and the picture tree) in one
// folder. The game starts one in-process on loopback; `vexilora-server serve`
// runs one on its own, or several sharing one PostgreSQL database.
namespace vexilora::backend {

class Api;
class ImageStore;
class ServerClock;
class Store;
class WebFiles;

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 0;  // 0: pick a free port
  std::filesystem::path dataDir;
  // "" keeps the store in dataDir/vexilora.db (SQLite); a postgresql:// URI
  // (or libpq connection string) uses that database instead, which several
  // servers may share. The pictures stay in dataDir/images either way, so
  // servers sharing a database share that folder too.
  std::string database;
  // "yyyy-MM-dd HH:mm:ss": the server clock starts at that moment and runs on
  // in real time. Without it the server uses the machine's local time.
  std::optional<std::string> now;
  // The sample content the server seeds itself from on its first start (an
  // empty path skips it). Defaults to the content of the source tree and the
  // pictures the build generated.
  std::filesystem::path contentDir;
  std::filesystem::path contentImagesDir;
  // Seeds a new data folder with the invented rival players of the content's
  // players.json as well (a demo server: the game's embedded one). Only the
  // first start of a folder seeds; a real deployment leaves it off.
  bool samplePlayers = false;
  // Threads that run the endpoints (database and picture file work). Sockets
  // are read and written by ioThreads event loops apart from them, so an idle
  // or slow connection holds no thread at all.
  int threads = 64;
  int ioThreads = 0;  // 0: one per core, at most 4
  // Open connections at most; one more is answered 503 and closed. Also kept
  // below the process's file limit.
  int maxConnections = 10000;
  // Open connections from one client address at most (0: half of
  // maxConnections), so that one address cannot take every slot; one more
  // from it is answered 503. Behind a load balancer every connection comes
  // from its address: give it the whole cap.
  int maxConnectionsPerAddress = 0;
  // Bytes all requests still being received may hold together (their heads
  // and bodies, a body counted at its announced length from its head on): a
  // request that would take the total past it is answered 503 and closed.
  std::size_t maxRequestMemory = std::size_t{256} << 20;
  // The browser build's page folder, served under /play/ on the same origin
  // as the endpoints; empty serves no page.
  std::filesystem::path webDir;
};

// The defaults of contentDir and contentImagesDir.
std::filesystem::path DefaultContentDir();
std::filesystem::path DefaultContentImagesDir();

// Opens the store (the SQLite file in dataDir, or the PostgreSQL database
// when one is named), seeding it from the content on first use (with the
// sample players when asked), and fills in the default settings. Shared by
// the server and the admin commands; the server asks for background
// housekeeping (the SQLite store's checkpoints on a thread of its own).
std::unique_ptr<Store> OpenStore(const std::filesystem::path& dataDir, const std::string& database,
                                 const std::filesystem::path& contentDir, ServerClock& clock,
                                 bool backgroundHousekeeping = false, bool samplePlayers = false);

class Server {
 public:
  using Options = ServerOptions;

  Server();
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Opens the data folder (seeding it on first use), binds and starts serving.
  // Answers the bound port. Throws std::runtime_error saying what failed.
  int Start(const Options& options);
  // Stops serving and closes the data; Start may be called again.
  void Stop();
  bool Running() const;

  // "http://HOST:PORT" and "http://HOST:PORT/images/"; "http://HOST:PORT/play/"
  // when a page folder is served, "" otherwise.
  std::string BaseUrl() const;
  std::string ImagesUrl() const;
  std::string PageUrl() const;
  int Port() const;

  // Moves the server clock forward (tests and demos); a period that ends on
  // the way closes on the next request or timer tick.
  void AdvanceClock(std::chrono::seconds by);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vexilora::backend
