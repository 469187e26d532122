// A bounded load generator for the boards service: C connections for S seconds, each
// sending one kind of request after another (keep-alive); prints requests per second and
// the p50/p99/max latency as one JSON line.
//   layerfall-server-load HOST PORT CONNECTIONS SECONDS KIND [ARG...]
//   KIND: get PATH[,PATH...]   (each connection cycles through the paths)
//         upload TOKEN FILE... (each connection uploads the files it is dealt, once each)
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Arguments become a list of paths, or of file contents read whole before the clock starts; then
// one thread per connection sends requests until a shared deadline. Each thread waits for an
// answer before its next request, so a slower server is also asked less often. Latencies and
// status counts stay local to a thread and are merged under the mutex as it ends, and the
// percentiles are taken after the joins.
int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s HOST PORT CONNECTIONS SECONDS get PATHS | upload TOKEN FILE...\n", argv[0]);
    return 2;
  }
  const std::string host = argv[1];
  const int port = std::atoi(argv[2]), connections = std::atoi(argv[3]);
  const double seconds = std::atof(argv[4]);
  const std::string kind = argv[5];
  std::vector<std::string> paths, files;
  std::string token;
  if (kind == "get" && argc > 6) {
    std::stringstream in(argv[6]);
    for (std::string p; std::getline(in, p, ',');) paths.push_back(p);
  } else if (kind == "upload" && argc > 7) {
    token = argv[6];
    for (int i = 7; i < argc; i++) {
      std::ifstream f(argv[i], std::ios::binary);
      files.emplace_back((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
  } else {
    std::fprintf(stderr, "nothing to send\n");
    return 2;
  }
  std::mutex m;
  std::vector<double> all;
  std::map<int, long> statuses;
  std::atomic<size_t> nextFile{0};
  const auto start = std::chrono::steady_clock::now();
  // The cast keeps fractional seconds: a double duration does not convert implicitly to the
  // clock's integer ticks.
  const auto end =
      start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  std::vector<std::thread> threads;
  for (int t = 0; t < connections; t++) {
    threads.emplace_back([&, t] {
      httplib::Client c(host, port);
      c.set_keep_alive(true);
      c.set_tcp_nodelay(true);
      c.set_read_timeout(30, 0);
      std::vector<double> mine;
      std::map<int, long> st;
      // Starting at the thread's own number spreads the connections over the paths: with 3 paths,
      // thread 4 begins at path 1, then takes 2 and 0.
      size_t i = size_t(t);
      while (std::chrono::steady_clock::now() < end) {
        const auto t0 = std::chrono::steady_clock::now();
        // The atomic increment gives each file index to one thread only; a thread that draws an
        // index past the end stops, so uploads can finish before the deadline.
        size_t n = kind == "get" ? 0 : nextFile++;
        if (kind != "get" && n >= files.size()) break;
        httplib::Result r = kind == "get" ? c.Get(paths[i++ % paths.size()].c_str())
                                          : c.Post("/api/v1/runs", {{"Authorization", "Bearer " + token}}, files[n],
                                                   "application/octet-stream");
        mine.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        // -1 counts requests that got no response; their time is in the latencies too.
        st[r ? r->status : -1]++;
      }
      std::lock_guard lock(m);
      all.insert(all.end(), mine.begin(), mine.end());
      for (auto [k, v] : st) statuses[k] += v;
    });
  }
  for (auto& t : threads) t.join();
  // Requests begun before the deadline run to their end, so the rate divides by the time really
  // taken.
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::sort(all.begin(), all.end());
  // Needs sorted input. With 50 samples p99 takes index 49, which is the maximum.
  auto q = [&](double p) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, size_t(p * double(all.size())))]; };
  std::printf(
      "{\"requests\": %zu, \"seconds\": %.3f, \"rps\": %.1f, \"p50_ms\": %.3f, \"p99_ms\": %.3f, \"max_ms\": %.3f, "
      "\"statuses\": {",
      all.size(), wall, double(all.size()) / wall, q(0.5), q(0.99), all.empty() ? 0.0 : all.back());
  bool first = true;
  for (auto [k, v] : statuses) std::printf("%s\"%d\": %ld", first ? "" : ", ", k, v), first = false;
  std::printf("}}\n");
  return 0;
}
