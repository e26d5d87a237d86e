#pragma once

// Whether this build runs under AddressSanitizer (tools/sanitize.sh), which reads several times
// slower and keeps freed memory in quarantine: a test of a time or memory bound made for a plain
// build does not hold there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
