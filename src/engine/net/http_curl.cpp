// The desktop's requests: libcurl on a thread that sleeps until a request comes.
#ifndef __EMSCRIPTEN__
#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/net/http.h"

namespace lf {

namespace {

// What Receive needs from one transfer. The body belongs to the answer being built in Perform, so
// this must not outlive that call.
struct Receiving {
  std::string* body;
  size_t max;
  bool cut = false;
};

// Called by curl for each piece of the body. The limit is tested before appending, so the string
// never grows past max: with max 100 and 90 bytes held, a piece of 10 fits and one of 11 ends the
// transfer.
size_t Receive(char* data, size_t size, size_t count, void* context) {
  auto* r = static_cast<Receiving*>(context);
  size_t n = size * count;
  if (r->body->size() + n > r->max) {
    r->cut = true;
    return 0;  // curl stops the transfer
  }
  r->body->append(data, n);
  return n;
}

// Gets one header line at a time, without a closing zero, hence the copy before strtod. A value
// that does not start with a number, such as a date in words, leaves the caller's field as it was.
// The full length is returned either way, as curl takes any other count for a failure.
size_t Header(char* data, size_t size, size_t count, void* context) {
  size_t n = size * count;
  static constexpr char kRetry[] = "retry-after:";
  constexpr size_t k = sizeof kRetry - 1;
  if (n > k && strncasecmp(data, kRetry, k) == 0) {
    std::string value(data + k, n - k);
    char* end = nullptr;
    double seconds = std::strtod(value.c_str(), &end);
    if (end != value.c_str() && seconds > 0 && seconds < 24 * 3600) *static_cast<double*>(context) = seconds;
  }
  return n;
}

HttpAnswer Perform(const HttpRequest& q) {
  HttpAnswer a;
  CURL* curl = curl_easy_init();
  if (!curl) {
    a.error = "the network library could not start";
    return a;
  }
  char errorText[CURL_ERROR_SIZE] = {};
  Receiving receiving{&a.body, q.maxAnswer};
  curl_slist* headers = nullptr;
  std::string auth;
  if (!q.bearer.empty()) {
    auth = "Authorization: Bearer " + q.bearer;
    headers = curl_slist_append(headers, auth.c_str());
  }
  std::string type;
  if (!q.contentType.empty()) {
    type = "Content-Type: " + q.contentType;
    headers = curl_slist_append(headers, type.c_str());
  }
  headers = curl_slist_append(headers, "Expect:");  // no 100-continue round trip for a run's upload
  curl_easy_setopt(curl, CURLOPT_URL, q.url.c_str());
  // Keeps curl from using signals for its timeouts, which would not suit a process with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(q.timeoutSeconds * 1000));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(q.connectSeconds * 1000));
  // Refuses early an answer that declares too great a length; Receive catches the ones that
  // declare none.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(q.maxAnswer));
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Receive);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &receiving);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, Header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &a.retryAfter);
  if (q.method == "POST") {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // curl keeps only this pointer, so q.body must stay unchanged until the transfer ends. The
    // size is given apart, so the body may hold zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, q.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(q.body.size()));
  } else if (q.method != "GET") {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, q.method.c_str());
  }
  CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // Tested before the general failure, because a stop by Receive also comes back as a curl error,
  // whose text would not name the limit.
  if (receiving.cut || code == CURLE_FILESIZE_EXCEEDED) {
    a.status = 0;
    a.body.clear();
    a.body.shrink_to_fit();
    a.error = "the answer was too long (over " + std::to_string(q.maxAnswer >> 10) + " KiB)";
  } else if (code != CURLE_OK) {
    a.status = 0;
    a.body.clear();
    a.error =
        code == CURLE_OPERATION_TIMEDOUT ? "no answer in time" : (errorText[0] ? errorText : curl_easy_strerror(code));
  } else {
    // Any HTTP status counts as an answer: a 404 arrives here with its body and an empty error.
    a.status = int(status);
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return a;
}

}  // namespace

// The request and the answer change hands under the mutex. The two flags are atomic so that busy
// and Poll can look every frame without taking it.
struct HttpClient::Impl {
  std::mutex mutex;
  std::condition_variable wake, finished;
  std::thread thread;
  bool stop = false;
  bool hasRequest = false;        // a request waits for the thread
  std::atomic<bool> out{false};   // started and not collected
  std::atomic<bool> done{false};  // answered, not collected
  HttpRequest request;
  HttpAnswer answer;

  void Loop() {
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return stop || hasRequest; });
      // Tested before the request is taken, so one still waiting at destruction is dropped, not
      // sent.
      if (stop) return;
      hasRequest = false;
      HttpRequest q = std::move(request);
      // The lock is released for the whole transfer, so callers never stand behind the network.
      lock.unlock();
      HttpAnswer a = Perform(q);
      lock.lock();
      answer = std::move(a);
      // Set after the answer is stored, so whoever sees it finds the answer complete.
      done = true;
      finished.notify_all();
    }
  }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() {
  if (impl_->thread.joinable()) {
    {
      std::lock_guard lock(impl_->mutex);
      // Set under the mutex, or the thread could test its condition, miss the change and then
      // sleep through the notice.
      impl_->stop = true;
    }
    impl_->wake.notify_all();
    impl_->thread.join();  // a request under way ends within its time limit
  }
}

bool HttpClient::busy() const { return impl_->out; }

bool HttpClient::Start(HttpRequest request) {
  if (impl_->out) return false;
  static std::once_flag curlReady;
  std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::lock_guard lock(impl_->mutex);
  // The thread starts with the first request and serves the later ones too. Its bare pointer to
  // Impl stays valid because the destructor joins before impl_ is freed.
  if (!impl_->thread.joinable()) impl_->thread = std::thread([impl = impl_.get()] { impl->Loop(); });
  impl_->request = std::move(request);
  impl_->hasRequest = true;
  impl_->done = false;
  impl_->out = true;
  impl_->wake.notify_all();
  return true;
}

bool HttpClient::Poll(HttpAnswer& answer) {
  if (!impl_->done) return false;
  std::lock_guard lock(impl_->mutex);
  answer = std::move(impl_->answer);
  impl_->answer = HttpAnswer{};
  impl_->done = false;
  impl_->out = false;
  return true;
}

bool HttpClient::Wait(double seconds) {
  std::unique_lock lock(impl_->mutex);
  if (!impl_->out) return true;
  // The wait gives up the lock, which Loop needs to store its answer, and tests done first, so an
  // answer already there returns at once.
  return impl_->finished.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return bool(impl_->done); });
}

}  // namespace lf
#endif
