// Wiping of secrets through a volatile pointer, so that the stores survive optimisation.
#include "secret.h"

void Auth_WipeSecret(void* data, size_t size)
{
    if (!data) return;
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) bytes[i] = 0;
}
