// Reader of the driver's cipher key file "QELMAR_K.DAT", a protected settings file beside the
// libraries (installed readable by its owner only) that holds the key tables of cipher_keys.h.
// No key is compiled into the libraries; every deliverable that encrypts reads this one file, so
// what one library stores another reads back.
//
// Format: ASCII text, one record per line, fields separated by blanks or tabs, "#" starts a
// comment that runs to the end of the line, blank lines are ignored, LF or CR LF line ends.
//
//   qelmar-cipher-keys 1            first record: the format and its version
//   des-order <8 numbers>           arranged DES key byte i = table key byte n[i]; a permutation of 0..7
//   aes-order <20 numbers>          arranged key character i = table character n[i]; a permutation of 0..19
//   des <key id> <sub id> <key>     a DES table entry; key: 16 hexadecimal digits (8 bytes)
//   des-default <key>               the DES end entry's key
//   aes <key id> <sub id> <string>  an AES table entry; string: 20 characters from 0-9, A-Z, a-z
//   aes-default <string>            the AES end entry's key string
//   fallback <string>               AES key string used when no key string is at hand: 20 decimal digits
//   engine-aes <name> <key id> <sub id>  key selection of a printer engine that takes AES job
//   engine-des <name> <key id> <sub id>  strings (DES job strings); name: at most 15 characters
//   end <des entries> <aes entries> last record; its counts must match, so a cut file is refused
//
// Limits: at most 64 KiB, lines of at most 200 characters, 64 entries per table. Key ids are
// 1 to 2147483647 and sub ids 0 to 2147483647; entries of one key id stand next to each other,
// and no (key id, sub id) pair appears twice. Each single record appears exactly once, in any
// order between the first record and "end".
#pragma once

#include <string_view>

#include "cipher_keys.h"
#include "win/types.h"

// The key file's name in the driver directory.
constexpr WCHAR kCipherKeyFileName[] = u"QELMAR_K.DAT";

enum class KeyFileStatus {
    ok,
    cannotRead,  // missing, unreadable, or its Windows path does not resolve
    tooLarge,    // above the size limit
    badFormat,   // a record that breaks the format; `line` says where
};

struct KeyFileResult {
    KeyFileStatus status;
    int line;  // 1-based line of the fault for badFormat (the last line + 1 for a missing record), else 0
};

// Parses key file text into `tables`. On any fault `tables` is wiped and the fault returned.
KeyFileResult Auth_ParseCipherKeys(std::string_view text, CipherKeyTables* tables);

// Reads and parses the key file at `windowsPath` (a path of the platform, such as the driver
// directory's). The file's bytes are wiped from memory after parsing.
KeyFileResult Auth_LoadCipherKeyFile(LPCWSTR windowsPath, CipherKeyTables* tables);
