/*
 * Builds a Config in layers: the struct's defaults, then environment variables that are not empty,
 * then the command line, where a later flag overwrites an earlier one. Flags that take a value go
 * through a table from the flag's name to a function that stores it; the switches without a value
 * are compared directly. The command and the listen address are judged only after the loop, once
 * the arguments have all been read. A refused command line returns nullopt, and the caller prints
 * the usage text.
 */
#include "config.h"

#include <cstdlib>
#include <functional>
#include <map>

namespace lfs {

const char* UsageText() {
  return "usage: layerfall-server serve|verify|migrate [options]\n"
         "  serve     the HTTP API (applies the migrations first)\n"
         "  verify    a verification worker: plays queued runs again with the game\n"
         "  migrate   applies the migrations and stops\n"
         "options (each also read from the environment variable shown):\n"
         "  --database URL        PostgreSQL connection (LAYERFALL_DATABASE_URL)\n"
         "  --migrations DIR      the numbered SQL files (LAYERFALL_MIGRATIONS)\n"
         "  --games DIR           the game binaries: DIR/VERSION/layerfall, DIR/VERSION/data (LAYERFALL_GAMES)\n"
         "  --listen HOST:PORT    serve: where to listen, 127.0.0.1:8080 (LAYERFALL_LISTEN)\n"
         "  --web DIR             serve: the web build, served at / (LAYERFALL_WEB)\n"
         "  --threads N           serve: request threads (16)\n"
         "  --trust-proxy         serve: the client's address from X-Forwarded-For\n"
         "  --players-per-minute N, --uploads-per-minute N, --uploads-per-address-per-minute N\n"
         "                        serve: rate limits (10, 30, 60)\n"
         "  --scratch DIR         verify: where the per-run folders go (LAYERFALL_SCRATCH, /tmp)\n"
         "  --no-sandbox          verify: run the game without bubblewrap\n"
         "  --once                verify: stop when the queue is empty\n"
         "  --time-base S, --time-per-game-second S, --lease-margin S, --memory-mb N, --max-attempts N\n"
         "                        verify: limits (10, 0.05, 30, 1024, 3)\n";
}

std::optional<Config> ParseConfig(int argc, char** argv, std::string& error) {
  Config c;
  // A variable set to the empty string counts as unset, so it cannot wipe out a default such as
  // the database URL.
  auto env = [](const char* name, std::string& into) {
    if (const char* v = std::getenv(name); v && *v) into = v;
  };
  env("LAYERFALL_DATABASE_URL", c.database);
  env("LAYERFALL_MIGRATIONS", c.migrations);
  env("LAYERFALL_GAMES", c.games);
  env("LAYERFALL_WEB", c.web);
  env("LAYERFALL_SCRATCH", c.scratch);
  // Kept as one string until the flags are read, so --listen replaces both the host and the port
  // of LAYERFALL_LISTEN.
  std::string listen;
  env("LAYERFALL_LISTEN", listen);
#ifdef LAYERFALL_SERVER_MIGRATIONS
  // The folder built in fills the gap only if the environment gave none; a --migrations flag, read
  // later, still overwrites it.
  if (c.migrations.empty()) c.migrations = LAYERFALL_SERVER_MIGRATIONS;
#endif
  auto number = [&](const std::string& flag, const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    // The whole text must be a number from 0 to 1e9: "12x" leaves *end at the x, and "" leaves end
    // at the start. Written as !(out >= 0), the test refuses NaN too, and the upper bound keeps
    // the later casts to int in range.
    if (end == text || *end || !(out >= 0) || out > 1e9) {
      error = flag + ": not a number: " + text;
      return false;
    }
    return true;
  };
  std::map<std::string, std::function<bool(const char*)>> valued = {
      {"--database", [&](const char* v) { return c.database = v, true; }},
      {"--migrations", [&](const char* v) { return c.migrations = v, true; }},
      {"--games", [&](const char* v) { return c.games = v, true; }},
      {"--listen", [&](const char* v) { return listen = v, true; }},
      {"--web", [&](const char* v) { return c.web = v, true; }},
      {"--scratch", [&](const char* v) { return c.scratch = v, true; }},
  };
  auto intFlag = [&](const char* name, auto& field) {
    // The closure writes through a reference into c, so the table must not outlive this call.
    // decltype(+field) is the field's own type without the reference: "2.9" becomes 2 for
    // --threads but stays 2.9 for --time-base.
    valued[name] = [&field, &number, name](const char* v) {
      double d;
      if (!number(name, v, d)) return false;
      field = decltype(+field)(d);
      return true;
    };
  };
  intFlag("--threads", c.threads);
  intFlag("--players-per-minute", c.playersPerMinute);
  intFlag("--uploads-per-minute", c.uploadsPerMinute);
  intFlag("--uploads-per-address-per-minute", c.uploadsPerAddressPerMinute);
  intFlag("--memory-mb", c.memoryMb);
  intFlag("--max-attempts", c.maxAttempts);
  intFlag("--time-base", c.timeBase);
  intFlag("--time-per-game-second", c.timePerGameSecond);
  intFlag("--lease-margin", c.leaseMargin);
  intFlag("--poll", c.poll);
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      c.command = "help";
      return c;
    }
    if (a == "--trust-proxy") c.trustProxy = true;
    else if (a == "--no-sandbox") c.sandbox = false;
    else if (a == "--once") c.once = true;
    else if (auto it = valued.find(a); it != valued.end()) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return std::nullopt;
      }
      // The ++i steps over the value, so a value that itself begins with two dashes is not read as
      // a flag.
      if (!it->second(argv[++i])) return std::nullopt;
    } else if (a.rfind("--", 0) != 0 && c.command.empty()) {
      // Only the first bare word becomes the command; a second one falls to the branch below.
      c.command = a;
    } else {
      error = "unknown option " + a;
      return std::nullopt;
    }
  }
  if (c.command != "serve" && c.command != "verify" && c.command != "migrate") {
    error = c.command.empty() ? "no command given" : "unknown command " + c.command;
    return std::nullopt;
  }
  if (!listen.empty()) {
    // The last colon splits, so "[::1]:9000" gives the host "[::1]" and the port 9000.
    size_t colon = listen.rfind(':');
    if (colon == std::string::npos) {
      error = "--listen: HOST:PORT, not " + listen;
      return std::nullopt;
    }
    c.host = listen.substr(0, colon);
    double port;
    if (!number("--listen", listen.c_str() + colon + 1, port) || port > 65535) return std::nullopt;
    c.port = int(port);
  }
  if (c.threads < 1) c.threads = 1;
  return c;
}

}  // namespace lfs
