#pragma once
// One HTTP request at a time, carried out away from the game's frames: on the desktop a
// thread of its own with libcurl, in the browser its fetch. The game starts a request and
// looks for the answer once a frame; nothing it does waits for the network. Every request
// has a time limit and every answer a size limit, so a slow or hostile server costs a
// short failure, never a hang or the memory.
#include <cstddef>
#include <memory>
#include <string>

namespace lf {

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::string body;
  std::string contentType;  ///< of the body
  std::string bearer;       ///< sent as "Authorization: Bearer ..."; never logged
  double timeoutSeconds = 8;
  double connectSeconds = 3;
  size_t maxAnswer = size_t(4) << 20;  ///< a longer answer is cut off and fails
};

struct HttpAnswer {
  int status = 0;  ///< the HTTP status; 0: no answer (see error)
  std::string body;
  std::string error;      ///< why there was no usable answer ("" when there was one)
  double retryAfter = 0;  ///< seconds, from a Retry-After header
};

class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  /// A request under way (started and not yet collected by Poll).
  bool busy() const;
  /// Starts `request`; false while another is under way.
  bool Start(HttpRequest request);
  /// True once the request under way has finished, its answer moved into `answer`.
  /// Allocates nothing while the request is still out.
  bool Poll(HttpAnswer& answer);
  /// Waits up to `seconds` for the request under way to finish (Poll still collects it).
  /// True if it has. (In the browser nothing can wait: true only when already done.)
  bool Wait(double seconds);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lf
