// The network address of the device behind a printer queue, found from the queue's port: the
// port's monitor first, then the address values that known port monitors keep in the registry,
// then the host of a port named by a URL or a UNC name (network queues only). Addresses are ANSI
// text of the system code page. One source, compiled into each library that asks for it.
#pragma once

#include "win/types.h"

// Output contract of both: an address that fits with its terminator into `size` bytes of `out`
// is written and *length receives its byte count; when it does not fit (or `out` is null)
// nothing is written, *length receives the bytes needed, the last error becomes
// ERROR_INSUFFICIENT_BUFFER and the answer is still TRUE. FALSE: no address.
BOOL Prn_GetPrinterPortAddress(LPCWSTR printerName, char* out, int size, int* length);
// The address of one port of a printer (`server` null for a local printer).
BOOL Prn_ResolvePortAddress(LPCWSTR printerName, LPCWSTR server, LPCWSTR port, char* out, int size, int* length);
