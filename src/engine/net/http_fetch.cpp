// The browser's requests: its fetch, answered between frames (the page has no threads
// to wait on). The answer's size is watched as it arrives, and a longer one is dropped.
#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>

#include <cstring>

#include "engine/net/http.h"

namespace lf {

// Needs no lock, as the callbacks run on the page's own thread between calls. The request is kept
// here because the transfer still reads its body after Start returns.
struct HttpClient::Impl {
  bool out = false;
  bool done = false;
  bool cut = false;
  HttpRequest request;
  HttpAnswer answer;
  emscripten_fetch_t* fetch = nullptr;

  // Serves both success and error, since a status such as 404 comes through onerror and is still
  // an answer. A null userData marks a transfer that nobody waits for any more.
  static void Finished(emscripten_fetch_t* f) {
    auto* self = static_cast<Impl*>(f->userData);
    if (!self) {
      emscripten_fetch_close(f);
      return;
    }
    self->answer = HttpAnswer{};
    if (self->cut) {
      self->answer.error = "the answer was too long (over " + std::to_string(self->request.maxAnswer >> 10) + " KiB)";
    } else if (f->status == 0) {
      self->answer.error = f->readyState == 4 && f->totalBytes == 0 ? "no answer in time" : "no connection";
    } else {
      self->answer.status = f->status;
      if (f->numBytes > self->request.maxAnswer) self->answer.error = "the answer was too long";
      else self->answer.body.assign(f->data, size_t(f->numBytes));
    }
    self->fetch = nullptr;
    self->done = true;
    emscripten_fetch_close(f);
  }

  // Uses the declared total as well as the bytes received: with a limit of 4194304, a declared
  // 5000000 is stopped at the first progress event.
  static void Progress(emscripten_fetch_t* f) {
    auto* self = static_cast<Impl*>(f->userData);
    if (self && (f->totalBytes > self->request.maxAnswer || f->dataOffset + f->numBytes > self->request.maxAnswer)) {
      self->cut = true;
      // Detached before the close, so a callback set off by it cannot replace the answer stored
      // here.
      f->userData = nullptr;
      self->fetch = nullptr;
      self->answer = HttpAnswer{};
      self->answer.error = "the answer was too long";
      self->done = true;
      emscripten_fetch_close(f);  // aborts the transfer
    }
  }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() {
  if (impl_->fetch) {
    // Impl is about to be freed, so a late callback must not find it.
    impl_->fetch->userData = nullptr;
    emscripten_fetch_close(impl_->fetch);
  }
}

bool HttpClient::busy() const { return impl_->out; }

bool HttpClient::Start(HttpRequest request) {
  if (impl_->out) return false;
  Impl& m = *impl_;
  m.request = std::move(request);
  m.out = true;
  m.done = false;
  m.cut = false;
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  // Copies one byte less than the array holds, which leaves the closing zero from the init call in
  // place.
  std::strncpy(attr.requestMethod, m.request.method.c_str(), sizeof attr.requestMethod - 1);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = unsigned(m.request.timeoutSeconds * 1000);
  attr.userData = &m;
  attr.onsuccess = Impl::Finished;
  attr.onerror = Impl::Finished;
  attr.onprogress = Impl::Progress;
  static std::string auth;
  auth = "Bearer " + m.request.bearer;
  // Name and value pairs ended by a null: both headers fill four slots and the fifth stays null.
  const char* headers[5] = {nullptr};
  int n = 0;
  if (!m.request.bearer.empty()) headers[n++] = "Authorization", headers[n++] = auth.c_str();
  if (!m.request.contentType.empty()) headers[n++] = "Content-Type", headers[n++] = m.request.contentType.c_str();
  attr.requestHeaders = headers;
  if (!m.request.body.empty()) {
    attr.requestData = m.request.body.data();
    attr.requestDataSize = m.request.body.size();
  }
  m.fetch = emscripten_fetch(&attr, m.request.url.c_str());
  return true;
}

bool HttpClient::Poll(HttpAnswer& answer) {
  if (!impl_->done) return false;
  answer = std::move(impl_->answer);
  impl_->answer = HttpAnswer{};
  impl_->done = false;
  // Cleared only on collection, so a finished answer holds off the next Start until it is taken.
  impl_->out = false;
  return true;
}

// Blocking here would keep the page's thread from running the very callback awaited.
bool HttpClient::Wait(double) { return !impl_->out || impl_->done; }

}  // namespace lf
#endif
