// vexilora-server: the reference game server and its admin commands.
//
//   vexilora-server serve --listen HOST:PORT --data DIR [--database postgresql://...]
//                         [--now "yyyy-MM-dd HH:mm:ss"] [--sample-players] [--web DIR]
//   vexilora-server admin (--data DIR | --database postgresql://...)
//                         import-quiz FILE | close-election | set KEY VALUE | stats
//                         | set-console-token [--label NAME] < token

#include "backend/Admin.h"
#include "backend/Server.h"

#include <CLI/CLI.hpp>
#include <spdlog/spdlog.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <pthread.h>

#ifndef VEX_DEFAULT_WEB_DIR
// Used when the build does not name a page folder itself; main then has no default page to offer.
#define VEX_DEFAULT_WEB_DIR ""
#endif

namespace {

bool SplitListen(const std::string& listen, std::string& host, int& port) {
  // The last colon divides, so a host that has colons of its own keeps them: "::1:8610" gives
  // "::1" and 8610.
  const auto colon = listen.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= listen.size()) return false;
  host = listen.substr(0, colon);
  const std::string digits = listen.substr(colon + 1);
  // Five digits at most keep std::stoi from overflowing; a value such as 99999 gets through here
  // and fails the range test below.
  if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  port = std::stoi(digits);
  return port <= 65535;
}

}  // namespace

// Returns 2 for arguments that parse but cannot be used, 1 when the server fails to start and 0
// after a stop by signal. An admin command's own result is passed on as the exit code.
int main(int argc, char** argv) {
  using namespace vexilora::backend;
  CLI::App app{"The Vexilora reference game server"};
  app.require_subcommand(1);
  // --help shows every subcommand's options too, as "admin" and "serve" are
  // where all of them are.
  app.set_help_flag();
  // A subcommand takes over its parent's help flags when it is added, so this must stand before
  // the add_subcommand calls.
  app.set_help_all_flag("-h,--help", "print this help, with every command's options, and exit");

  // The options below are bound to these variables by reference and written during the parse, so
  // the variables must outlive it. A value set beforehand stays when its option is not given.
  ServerOptions options;
  std::string listen = "127.0.0.1:8610";
  std::string now;
  auto* serve = app.add_subcommand("serve", "serve the game's endpoints and the image store");
  serve->add_option("--listen", listen,
                    "HOST:PORT to listen on (default 127.0.0.1:8610; port 0 picks a free one), "
                    "e.g. --listen 0.0.0.0:8610");
  serve->add_option("--data", options.dataDir,
                    "the data folder: SQLite database and pictures (required), e.g. --data ~/vexilora-server")
      ->required();
  serve->add_option("--database", options.database,
                    "a PostgreSQL database instead of the SQLite file; servers sharing it share the data "
                    "folder's pictures too, e.g. --database postgresql://vex@db/vexilora")
      ->envname("VEXILORA_DATABASE");
  serve->add_option("--now", now, "start the server clock at that moment, e.g. --now \"2027-01-04 09:00:00\"");
  serve->add_option("--content", options.contentDir,
                    "the sample content folder seeded on first start (default: the built one), "
                    "e.g. --content backend/content");
  serve->add_option("--content-images", options.contentImagesDir,
                    "the sample picture tree copied on start (default: the built one), e.g. --content-images DIR");
  serve->add_flag("--sample-players", options.samplePlayers,
                  "seed a new data folder with invented rival players too (demo servers only), "
                  "e.g. --sample-players");
  serve->add_option("--threads", options.threads,
                    "threads that run the endpoints (database and picture work), e.g. --threads 8")
      ->check(CLI::Range(2, 1024));
  serve->add_option("--io-threads", options.ioThreads,
                    "socket threads (default: one per core, at most 4), e.g. --io-threads 2")
      ->check(CLI::Range(1, 256));
  serve->add_option("--max-connections", options.maxConnections,
                    "open connections at most; more are answered 503, e.g. --max-connections 5000")
      ->check(CLI::Range(1, 1000000));
  serve->add_option("--max-connections-per-address", options.maxConnectionsPerAddress,
                    "open connections from one client address at most (default: half of --max-connections; behind a "
                    "proxy give the whole cap), e.g. --max-connections-per-address 10000")
      ->check(CLI::Range(1, 1000000));
  // The option counts in MB and the server in bytes: 268435456 >> 20 is 256. The value is shifted
  // back after the parse, so a default that is no whole number of MB would be rounded down.
  std::size_t requestMemoryMb = options.maxRequestMemory >> 20;
  serve->add_option("--max-request-memory", requestMemoryMb,
                    "MB all requests being received may hold together; more are answered 503 (default 256), "
                    "e.g. --max-request-memory 512")
      ->check(CLI::Range(4, 1 << 20));
  // The option itself is kept, not only its value, because main must later tell a missing --web
  // from one given as empty.
  auto* web = serve->add_option("--web", options.webDir,
                                "the browser build's page folder, served at /play/ (default: the web build of this "
                                "source tree, when there is one; \"\" serves none), e.g. --web build-web/web");

  admin::Context context;
  std::string adminNow;
  auto* adminCmd = app.add_subcommand("admin", "change or inspect a server's data");
  auto* adminData = adminCmd->add_option("--data", context.dataDir,
                                         "the data folder of a SQLite store, e.g. --data ~/vexilora-server");
  auto* adminDatabase =
      adminCmd->add_option("--database", context.database,
                           "a PostgreSQL store, e.g. --database postgresql://vex@db/vexilora")
          ->envname("VEXILORA_DATABASE");
  // This refuses both stores together but does not ask for either; having neither is caught after
  // the parse.
  adminData->excludes(adminDatabase);
  adminCmd->add_option("--now", adminNow,
                       "act at that moment instead of the local time, e.g. --now \"2027-01-04 09:00:00\"");
  adminCmd->require_subcommand(1);
  std::string quizFile;
  auto* importQuiz = adminCmd->add_subcommand("import-quiz", "import a quiz catalogue as the next quiz set");
  importQuiz->add_option("FILE", quizFile,
                         "catalogue JSON: {\"quiz\": [...], \"choice\": [...]}, e.g. import-quiz quizzes.json")
      ->required();
  auto* closeElection = adminCmd->add_subcommand("close-election", "close the running election now");
  std::string key, value;
  auto* set = adminCmd->add_subcommand(
      "set", "set app_version, app_release, review, demo_mode, election_period, max_vote_points or require_secret");
  set->add_option("KEY", key, "the setting's name, e.g. set review 1")->required();
  set->add_option("VALUE", value, "its new value, e.g. set require_secret 1")->required();
  auto* stats = adminCmd->add_subcommand("stats", "show counts and settings");
  std::string tokenLabel = "operator";
  // The token is no argument, so it does not appear in the process's argument list; the command
  // gets std::cin to read it from.
  auto* setConsoleToken = adminCmd->add_subcommand(
      "set-console-token", "set the operators' console token, read from standard input (only its hash is kept)");
  setConsoleToken->add_option("--label", tokenLabel,
                              "who the audit log names for this token (default: operator), e.g. --label alice");

  app.footer(
      "Examples:\n"
      "  vexilora-server serve --listen 127.0.0.1:8610 --data ~/vexilora-server   serve on this machine\n"
      "  vexilora-server serve --listen 0.0.0.0:8610 --data DIR --sample-players  a demo server for the network\n"
      "  vexilora-server admin --data DIR import-quiz quizzes.json                 add the next quiz set\n"
      "  vexilora-server admin --data DIR set review 1                             set a server setting\n"
      "Ctrl-C (or SIGTERM) stops a running server. \"vexilora-server admin COMMAND --help\" lists that admin "
      "command's own arguments.");

  // On a bad argument or a request for help this macro prints the text and returns from main, so
  // everything below can count on a complete parse.
  CLI11_PARSE(app, argc, argv);

  // A subcommand tests true when it was given on the command line. The admin branch always
  // returns, so the code after it runs for serve alone.
  if (*adminCmd) {
    if (context.dataDir.empty() && context.database.empty()) {
      std::cerr << "admin needs --data DIR or --database URL\n";
      return 2;
    }
    context.contentDir = DefaultContentDir();
    // Left alone when --now is missing, so that the context keeps its own default.
    if (!adminNow.empty()) context.now = adminNow;
    if (*importQuiz) return admin::ImportQuiz(context, quizFile, std::cout, std::cerr);
    if (*closeElection) return admin::CloseElection(context, std::cout, std::cerr);
    if (*set) return admin::Set(context, key, value, std::cout, std::cerr);
    if (*stats) return admin::Stats(context, std::cout, std::cerr);
    if (*setConsoleToken) return admin::SetConsoleToken(context, tokenLabel, std::cin, std::cout, std::cerr);
    // The parser already demands one admin command, so this is reached only if one is added above
    // without a line here to run it.
    return 2;
  }

  if (!SplitListen(listen, options.host, options.port)) {
    std::cerr << "--listen wants HOST:PORT, not \"" << listen << "\"\n";
    return 2;
  }
  if (!now.empty()) options.now = now;
  // Undoes the shift made before the parse; the option's upper limit of 1 << 20 MB comes to 1 <<
  // 40 bytes, which needs a 64-bit size.
  options.maxRequestMemory = requestMemoryMb << 20;
  if (options.contentDir.empty()) options.contentDir = DefaultContentDir();
  if (options.contentImagesDir.empty()) options.contentImagesDir = DefaultContentImagesDir();
  // Only a missing --web falls back to the built page; an explicitly empty one keeps webDir empty.
  if (!*web) {
    std::error_code ec;
    // With the error code passed in, a folder that is missing or cannot be examined counts as no
    // folder instead of throwing.
    if (const std::filesystem::path built = VEX_DEFAULT_WEB_DIR; !built.empty() && std::filesystem::is_directory(built, ec))
      options.webDir = built;
  }

  // Every thread started from here on leaves SIGINT and SIGTERM to sigwait below.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // A new thread inherits the mask of the one that creates it, so this must come before Start. A
  // signal that arrives during the start stays pending until sigwait takes it.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  Server server;
  try {
    server.Start(options);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  // Printed only after Start, since with port 0 the real port is not known before. The std::endl
  // flushes, so a program reading this output through a pipe sees the address at once.
  std::cout << "serving " << server.BaseUrl() << " (images " << server.ImagesUrl();
  if (!server.PageUrl().empty()) std::cout << ", page " << server.PageUrl();
  std::cout << ")" << std::endl;
  int received = 0;
  // The main thread sleeps here while the server's threads work. As the signal is taken by an
  // ordinary call and not in a handler, the logging and Stop below are free of the limits on
  // handler code.
  sigwait(&signals, &received);
  spdlog::info("stopping on signal {}", received);
  server.Stop();
  return 0;
}
