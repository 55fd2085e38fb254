// Wiping memory that held a password or key material, in a way the compiler may not drop as a
// dead store.
#pragma once

#include <cstddef>

// Sets `size` bytes at `data` to zero; null or size 0 does nothing.
void Auth_WipeSecret(void* data, size_t size);

// A fixed buffer for a secret that wipes itself when it goes out of scope.
template <size_t Size>
struct SecretBuffer {
    unsigned char bytes[Size] = {};
    SecretBuffer() = default;
    SecretBuffer(const SecretBuffer&) = delete;
    SecretBuffer& operator=(const SecretBuffer&) = delete;
    ~SecretBuffer() { Auth_WipeSecret(bytes, Size); }
};
