// The network address of the device behind a printer queue, found from the queue's port: the
// port's monitor first, then the address values that known port monitors keep in the registry,
// then the host of a port named by a URL or a UNC name (network queues only). Addresses are ANSI
// text of the system code page. One source, compiled into each library that asks for it.
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"

struct DevOption;

// Output contract of both: an address that fits with its terminator into `size` bytes of `out`
// is written and *length receives its byte count; when it does not fit (or `out` is null)
// nothing is written, *length receives the bytes needed, the last error becomes
// ERROR_INSUFFICIENT_BUFFER and the answer is still TRUE. FALSE: no address.
BOOL Prn_GetPrinterPortAddress(LPCWSTR printerName, char* out, int size, int* length);
// The address of one port of a printer (`server` null for a local printer).
BOOL Prn_ResolvePortAddress(LPCWSTR printerName, LPCWSTR server, LPCWSTR port, char* out, int size, int* length);

// Where the device queries of a printer go and whether they may go now. Codes: 0 ready (the
// address, or a ready USB printer with *isUsb 1 and an empty address), 1 an argument missing,
// 2 the device library lacks DDProc_GetPrinterIPAddress, 3 the printer cannot be opened, 4 no
// address and no usable USB queue, 5 USB queue without bidirectional support, 6 USB queue
// offline, 7 USB queue paused, 8 USB queue with jobs waiting. `isUsb` and `address` may be null.
int Prn_QueryDeviceAddress(int checkQueue, HMODULE deviceLibrary, LPCWSTR printerName, const DevOption* devOption,
                           int* isUsb, char address[64]);
// TRUE when the printer's port is a USB printing port.
BOOL Prn_IsPrinterOnUsbPort(HANDLE printer);
BOOL Prn_IsUsbPrintPort(LPCWSTR portName);
// Status and attributes of the queue, and 1 in *jobsWaiting when it holds a job; any out-pointer
// may be null. FALSE when the queue cannot be read.
BOOL Prn_GetQueueState(HANDLE printer, int* status, int* attributes, int* jobsWaiting);
// A device address as a person types it or a port or a location names it: a host name, an IPv4
// address or an IPv6 literal (bare or in square brackets), alone or inside a URL
// "scheme://user:password@host:port/path", whose password may hold "@" and "/". The user part
// names credentials, not the device: it is never part of an address that is looked up, connected
// to or stored.
struct DeviceAddressParts {
    std::u16string host;         // without user part, port and enclosing brackets; empty: none named
    std::u16string withoutUser;  // the address as given with its user part left out
    bool hadUserPart = false;
};
DeviceAddressParts Prn_SplitDeviceAddress(std::u16string_view address);
// The host of a port named by an address: "http://host/ipp..." or "https://..." (another path
// gives none; the host as Prn_SplitDeviceAddress takes it) or "\\host\queue". False when the
// name is neither or gives no host.
bool Prn_HostOfPortName(std::u16string_view port, std::u16string* address);
// The host of a URL as read by hand: no scheme, path, port or enclosing square brackets; at most
// 259 characters.
std::u16string Prn_HostOfUrl(std::u16string_view url);
// The host of the record's manual address (the whole field up to its first zero); empty without
// a record or a host.
std::u16string Prn_HostOfManualAddress(const DevOption* devOption);
// The device address by the record's address source: 0 the address of the printer's own port,
// 2 the host of the record's manual address (ANSI), anything else empty; at most 259 characters
// in `out`.
void Prn_GetAcquisitionAddress(HANDLE printer, const DevOption* devOption, char out[260], const void* reserved);
