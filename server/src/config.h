#pragma once
// The service's settings: flags first, then the environment, then the defaults.
#include <optional>
#include <string>
#include <vector>

namespace lfs {

struct Config {
  std::string command;                               // "serve", "verify" or "migrate"
  std::string database = "postgresql:///layerfall";  // --database, LAYERFALL_DATABASE_URL
  std::string migrations;                            // --migrations, LAYERFALL_MIGRATIONS
  std::string games;  // --games: DIR/<version>/layerfall and DIR/<version>/data, LAYERFALL_GAMES
  // serve
  std::string host = "127.0.0.1";  // --listen HOST:PORT, LAYERFALL_LISTEN
  int port = 8080;
  std::string web;  // --web DIR: served at / (with its .br/.gz copies), LAYERFALL_WEB
  int threads = 16;
  bool trustProxy = false;    // --trust-proxy: the client's address from X-Forwarded-For (behind nginx)
  int playersPerMinute = 10;  // per address
  int uploadsPerMinute = 30;  // per player
  int uploadsPerAddressPerMinute = 60;
  size_t maxRunBytes = 2u << 20;
  uint32_t maxFrames = 60u * 60u * 60u * 4u;  // four hours of play
  // verify
  std::string scratch = "/tmp";     // --scratch: where a worker's per-run folders go, LAYERFALL_SCRATCH
  bool sandbox = true;              // --no-sandbox: run the game without bubblewrap (tests of machines without it)
  bool once = false;                // --once: stop when the queue is empty
  double timeBase = 10;             // seconds of CPU and wall time every run gets
  double timePerGameSecond = 0.05;  // and per second of the run's play
  double leaseMargin = 30;          // seconds a lease outlives the wall-time limit
  long memoryMb = 1024;
  int maxAttempts = 3;  // claims of one run before it is rejected as "failed"
  double poll = 0.2;    // seconds between looks at an empty queue
};

/// Parses `argv`; nullopt and a message on a bad command line.
std::optional<Config> ParseConfig(int argc, char** argv, std::string& error);
const char* UsageText();

}  // namespace lfs
