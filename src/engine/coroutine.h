#pragma once
// The coroutine library as std:: names. The web toolchain's standard library (libc++ 14)
// still has it only under std::experimental; the compiler finds it there all the same.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
