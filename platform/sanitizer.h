#pragma once

// Whether the address sanitizer watches this build, and the marking of memory
// that our own pools hold but nobody may touch (nothing without it).

#if defined(__SANITIZE_ADDRESS__)
#define VARNEX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNEX_ASAN 1
#endif
#endif

#ifdef VARNEX_ASAN
#include <sanitizer/asan_interface.h>
#define VARNEX_POISON(at, size) ASAN_POISON_MEMORY_REGION(at, size)
#define VARNEX_UNPOISON(at, size) ASAN_UNPOISON_MEMORY_REGION(at, size)
#else
#define VARNEX_POISON(at, size) ((void)(at), (void)(size))
#define VARNEX_UNPOISON(at, size) ((void)(at), (void)(size))
#endif
