// The spooler functions of the platform layer: printers with their data and DEVMODE, drivers,
// forms and jobs whose bytes land in a file. Records have the native 64-bit layout (pointers of
// 8 bytes); the sizes and offsets below are pinned.
#pragma once

#include "win/devmode.h"
#include "win/errors.h"
#include "win/kernel32.h"
#include "win/types.h"

constexpr DWORD ERROR_INVALID_PRINTER_STATE = 1906;
constexpr DWORD ERROR_PRINT_CANCELLED = 63;

// ---- Access rights ----
constexpr DWORD SERVER_ACCESS_ADMINISTER = 0x00000001;
constexpr DWORD SERVER_ACCESS_ENUMERATE = 0x00000002;
constexpr DWORD PRINTER_ACCESS_ADMINISTER = 0x00000004;
constexpr DWORD PRINTER_ACCESS_USE = 0x00000008;
constexpr DWORD PRINTER_ACCESS_MANAGE_LIMITED = 0x00000040;
constexpr DWORD PRINTER_ALL_ACCESS = 0x000F0000 | PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE;
constexpr DWORD PRINTER_READ = 0x00020000 | PRINTER_ACCESS_USE;
constexpr DWORD PRINTER_WRITE = 0x00020000 | PRINTER_ACCESS_USE;
constexpr DWORD PRINTER_EXECUTE = 0x00020000 | PRINTER_ACCESS_USE;

struct PRINTER_DEFAULTSW {
    LPWSTR pDatatype;
    LPDEVMODEW pDevMode;
    DWORD DesiredAccess;
};
struct PRINTER_DEFAULTSA {
    LPSTR pDatatype;
    void* pDevMode;  // DEVMODEA, passed through as given
    DWORD DesiredAccess;
};
static_assert(sizeof(PRINTER_DEFAULTSW) == ABI_64_32(24, 12));
PIN_FIELD(PRINTER_DEFAULTSW, DesiredAccess, ABI_64_32(16, 8), 4);

// ---- Printer records ----
constexpr DWORD PRINTER_ATTRIBUTE_QUEUED = 0x00000001;
constexpr DWORD PRINTER_ATTRIBUTE_DIRECT = 0x00000002;
constexpr DWORD PRINTER_ATTRIBUTE_DEFAULT = 0x00000004;
constexpr DWORD PRINTER_ATTRIBUTE_SHARED = 0x00000008;
constexpr DWORD PRINTER_ATTRIBUTE_NETWORK = 0x00000010;
constexpr DWORD PRINTER_ATTRIBUTE_HIDDEN = 0x00000020;
constexpr DWORD PRINTER_ATTRIBUTE_LOCAL = 0x00000040;
constexpr DWORD PRINTER_ATTRIBUTE_ENABLE_DEVQ = 0x00000080;
constexpr DWORD PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS = 0x00000100;
constexpr DWORD PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST = 0x00000200;
constexpr DWORD PRINTER_ATTRIBUTE_WORK_OFFLINE = 0x00000400;
constexpr DWORD PRINTER_ATTRIBUTE_ENABLE_BIDI = 0x00000800;
constexpr DWORD PRINTER_ATTRIBUTE_RAW_ONLY = 0x00001000;
constexpr DWORD PRINTER_ATTRIBUTE_PUBLISHED = 0x00002000;

constexpr DWORD PRINTER_STATUS_PAUSED = 0x00000001;
constexpr DWORD PRINTER_STATUS_ERROR = 0x00000002;
constexpr DWORD PRINTER_STATUS_PENDING_DELETION = 0x00000004;
constexpr DWORD PRINTER_STATUS_OFFLINE = 0x00000080;

constexpr DWORD PRINTER_CONTROL_PAUSE = 1;
constexpr DWORD PRINTER_CONTROL_RESUME = 2;
constexpr DWORD PRINTER_CONTROL_PURGE = 3;
constexpr DWORD PRINTER_CONTROL_SET_STATUS = 4;

struct PRINTER_INFO_1W {
    DWORD Flags;
    LPWSTR pDescription;
    LPWSTR pName;
    LPWSTR pComment;
};
static_assert(sizeof(PRINTER_INFO_1W) == ABI_64_32(32, 16));
PIN_FIELD(PRINTER_INFO_1W, pName, ABI_64_32(16, 8), ABI_64_32(8, 4));

struct PRINTER_INFO_2W {
    LPWSTR pServerName;
    LPWSTR pPrinterName;
    LPWSTR pShareName;
    LPWSTR pPortName;
    LPWSTR pDriverName;
    LPWSTR pComment;
    LPWSTR pLocation;
    LPDEVMODEW pDevMode;
    LPWSTR pSepFile;
    LPWSTR pPrintProcessor;
    LPWSTR pDatatype;
    LPWSTR pParameters;
    void* pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
};
static_assert(sizeof(PRINTER_INFO_2W) == ABI_64_32(136, 84));
PIN_FIELD(PRINTER_INFO_2W, pPortName, ABI_64_32(24, 12), ABI_64_32(8, 4));
PIN_FIELD(PRINTER_INFO_2W, pDevMode, ABI_64_32(56, 28), ABI_64_32(8, 4));
PIN_FIELD(PRINTER_INFO_2W, pSecurityDescriptor, ABI_64_32(96, 48), ABI_64_32(8, 4));
PIN_FIELD(PRINTER_INFO_2W, Attributes, ABI_64_32(104, 52), 4);
PIN_FIELD(PRINTER_INFO_2W, Status, ABI_64_32(124, 72), 4);
PIN_FIELD(PRINTER_INFO_2W, AveragePPM, ABI_64_32(132, 80), 4);

struct PRINTER_INFO_4W {
    LPWSTR pPrinterName;
    LPWSTR pServerName;
    DWORD Attributes;
};
static_assert(sizeof(PRINTER_INFO_4W) == ABI_64_32(24, 12));

struct PRINTER_INFO_5W {
    LPWSTR pPrinterName;
    LPWSTR pPortName;
    DWORD Attributes;
    DWORD DeviceNotSelectedTimeout;
    DWORD TransmissionRetryTimeout;
};
static_assert(sizeof(PRINTER_INFO_5W) == ABI_64_32(32, 20));
PIN_FIELD(PRINTER_INFO_5W, Attributes, ABI_64_32(16, 8), 4);

constexpr DWORD DSPRINT_PUBLISH = 0x00000001;
constexpr DWORD DSPRINT_UPDATE = 0x00000002;
constexpr DWORD DSPRINT_UNPUBLISH = 0x00000004;
constexpr DWORD DSPRINT_REPUBLISH = 0x00000008;

struct PRINTER_INFO_7W {
    LPWSTR pszObjectGUID;
    DWORD dwAction;
};
static_assert(sizeof(PRINTER_INFO_7W) == ABI_64_32(16, 8));
PIN_FIELD(PRINTER_INFO_7W, dwAction, ABI_64_32(8, 4), 4);

// Level 8: the printer's global default DEVMODE. Level 9: the calling user's own default.
struct PRINTER_INFO_8W {
    LPDEVMODEW pDevMode;
};
struct PRINTER_INFO_9W {
    LPDEVMODEW pDevMode;
};
static_assert(sizeof(PRINTER_INFO_8W) == ABI_64_32(8, 4) && sizeof(PRINTER_INFO_9W) == ABI_64_32(8, 4));

WINBASEAPI BOOL OpenPrinterW(LPWSTR printerName, HANDLE* printer, PRINTER_DEFAULTSW* defaults);
WINBASEAPI BOOL OpenPrinterA(LPSTR printerName, HANDLE* printer, PRINTER_DEFAULTSA* defaults);
WINBASEAPI BOOL ClosePrinter(HANDLE printer);
// Records are written at the start of the buffer and their texts and DEVMODE after them. A
// buffer smaller than `*needed` fails with ERROR_INSUFFICIENT_BUFFER and sets `*needed`.
WINBASEAPI BOOL GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD bufferSize, LPDWORD needed);
WINBASEAPI BOOL SetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD command);

// ---- Document properties ----
// fMode of DocumentPropertiesW: DM_OUT_BUFFER writes the result to `output`, DM_IN_BUFFER merges
// `input` first, DM_PROMPT shows the printing-preferences sheet. fMode 0 answers the size of the
// driver's full DEVMODE.
constexpr DWORD DM_UPDATE = 1;
constexpr DWORD DM_COPY = 2;
constexpr DWORD DM_PROMPT = 4;
constexpr DWORD DM_MODIFY = 8;
constexpr DWORD DM_OUT_BUFFER = DM_COPY;
constexpr DWORD DM_IN_PROMPT = DM_PROMPT;
constexpr DWORD DM_IN_BUFFER = DM_MODIFY;
constexpr DWORD DM_OUT_DEFAULT = DM_UPDATE;

// Loads the printer's interface library and lets it answer (its DrvDocumentProperties); the
// printer is `printer`, or the one named `deviceName` when `printer` is null. -1 when the printer
// or its library cannot be had (GetLastError says why); with DM_PROMPT, IDOK or IDCANCEL.
WINBASEAPI LONG DocumentPropertiesW(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input,
                                    DWORD fMode);

// ---- Printer data ----
// These return the error code (ERROR_SUCCESS, ERROR_MORE_DATA with `*needed`, ...).
WINBASEAPI DWORD GetPrinterDataW(HANDLE printer, LPWSTR valueName, LPDWORD type, LPBYTE data, DWORD size,
                                 LPDWORD needed);
WINBASEAPI DWORD GetPrinterDataExW(HANDLE printer, LPCWSTR keyName, LPCWSTR valueName, LPDWORD type, LPBYTE data,
                                   DWORD size, LPDWORD needed);
WINBASEAPI DWORD SetPrinterDataW(HANDLE printer, LPWSTR valueName, DWORD type, LPBYTE data, DWORD size);
WINBASEAPI DWORD SetPrinterDataExW(HANDLE printer, LPCWSTR keyName, LPCWSTR valueName, DWORD type, LPBYTE data,
                                   DWORD size);
WINBASEAPI DWORD DeletePrinterDataW(HANDLE printer, LPWSTR valueName);
WINBASEAPI DWORD DeletePrinterDataExW(HANDLE printer, LPCWSTR keyName, LPCWSTR valueName);

// ---- Drivers ----
struct DRIVER_INFO_1W {
    LPWSTR pName;
};
struct DRIVER_INFO_2W {
    DWORD cVersion;
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDriverPath;
    LPWSTR pDataFile;
    LPWSTR pConfigFile;
};
struct DRIVER_INFO_3W {
    DWORD cVersion;
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDriverPath;
    LPWSTR pDataFile;
    LPWSTR pConfigFile;
    LPWSTR pHelpFile;
    LPWSTR pDependentFiles;  // list of names, each terminated, the list ended by an empty name
    LPWSTR pMonitorName;
    LPWSTR pDefaultDataType;
};
struct DRIVER_INFO_1A {
    LPSTR pName;
};
struct DRIVER_INFO_2A {
    DWORD cVersion;
    LPSTR pName;
    LPSTR pEnvironment;
    LPSTR pDriverPath;
    LPSTR pDataFile;
    LPSTR pConfigFile;
};
struct DRIVER_INFO_3A {
    DWORD cVersion;
    LPSTR pName;
    LPSTR pEnvironment;
    LPSTR pDriverPath;
    LPSTR pDataFile;
    LPSTR pConfigFile;
    LPSTR pHelpFile;
    LPSTR pDependentFiles;
    LPSTR pMonitorName;
    LPSTR pDefaultDataType;
};
static_assert(sizeof(DRIVER_INFO_1W) == ABI_64_32(8, 4) && sizeof(DRIVER_INFO_2W) == ABI_64_32(48, 24) &&
              sizeof(DRIVER_INFO_3W) == ABI_64_32(80, 40));
static_assert(sizeof(DRIVER_INFO_2A) == ABI_64_32(48, 24) && sizeof(DRIVER_INFO_3A) == ABI_64_32(80, 40));
PIN_FIELD(DRIVER_INFO_2W, pName, ABI_64_32(8, 4), ABI_64_32(8, 4));
PIN_FIELD(DRIVER_INFO_2W, pConfigFile, ABI_64_32(40, 20), ABI_64_32(8, 4));
PIN_FIELD(DRIVER_INFO_3W, pDependentFiles, ABI_64_32(56, 28), ABI_64_32(8, 4));
PIN_FIELD(DRIVER_INFO_3W, pDefaultDataType, ABI_64_32(72, 36), ABI_64_32(8, 4));

// The environment the platform's drivers are installed for: that of the processor the process
// was built for. A 32-bit process sees the printers' additional x86 drivers.
#if defined(__i386__)
constexpr char16_t kPrinterEnvironment[] = u"Windows NT x86";
#else
constexpr char16_t kPrinterEnvironment[] = u"Windows x64";
#endif

// `environment` NULL means the platform's own; others fail with ERROR_UNKNOWN_PRINTER_DRIVER.
WINBASEAPI BOOL GetPrinterDriverW(HANDLE printer, LPWSTR environment, DWORD level, LPBYTE buffer, DWORD bufferSize,
                                  LPDWORD needed);
WINBASEAPI BOOL GetPrinterDriverA(HANDLE printer, LPSTR environment, DWORD level, LPBYTE buffer, DWORD bufferSize,
                                  LPDWORD needed);
// `bufferSize` in bytes; the directory is platform::kPrinterDriverDirectory.
WINBASEAPI BOOL GetPrinterDriverDirectoryW(LPWSTR serverName, LPWSTR environment, DWORD level, LPBYTE buffer,
                                           DWORD bufferSize, LPDWORD needed);

// ---- Forms ----
// Sizes and areas are in thousandths of a millimetre.
constexpr DWORD FORM_USER = 0x00000000;
constexpr DWORD FORM_BUILTIN = 0x00000001;
constexpr DWORD FORM_PRINTER = 0x00000002;

struct FORM_INFO_1W {
    DWORD Flags;
    LPWSTR pName;
    SIZEL Size;
    RECTL ImageableArea;
};
static_assert(sizeof(FORM_INFO_1W) == ABI_64_32(40, 32));
PIN_FIELD(FORM_INFO_1W, pName, ABI_64_32(8, 4), ABI_64_32(8, 4));
PIN_FIELD(FORM_INFO_1W, Size, ABI_64_32(16, 8), 8);
PIN_FIELD(FORM_INFO_1W, ImageableArea, ABI_64_32(24, 16), 16);

WINBASEAPI BOOL EnumFormsW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD bufferSize, LPDWORD needed,
                           LPDWORD returned);
WINBASEAPI BOOL GetFormW(HANDLE printer, LPWSTR formName, DWORD level, LPBYTE buffer, DWORD bufferSize, LPDWORD needed);
WINBASEAPI BOOL AddFormW(HANDLE printer, DWORD level, LPBYTE form);
WINBASEAPI BOOL SetFormW(HANDLE printer, LPWSTR formName, DWORD level, LPBYTE form);
WINBASEAPI BOOL DeleteFormW(HANDLE printer, LPWSTR formName);

// ---- Documents and jobs ----
struct DOC_INFO_1W {
    LPWSTR pDocName;
    LPWSTR pOutputFile;  // a Windows path in the sandbox, or NULL for the job's own spool file
    LPWSTR pDatatype;    // NULL or "RAW"
};
struct DOC_INFO_1A {
    LPSTR pDocName;
    LPSTR pOutputFile;
    LPSTR pDatatype;
};
static_assert(sizeof(DOC_INFO_1W) == ABI_64_32(24, 12) && sizeof(DOC_INFO_1A) == ABI_64_32(24, 12));

constexpr DWORD JOB_CONTROL_PAUSE = 1;
constexpr DWORD JOB_CONTROL_RESUME = 2;
constexpr DWORD JOB_CONTROL_CANCEL = 3;
constexpr DWORD JOB_CONTROL_RESTART = 4;
constexpr DWORD JOB_CONTROL_DELETE = 5;

constexpr DWORD JOB_STATUS_PAUSED = 0x00000001;
constexpr DWORD JOB_STATUS_ERROR = 0x00000002;
constexpr DWORD JOB_STATUS_DELETING = 0x00000004;
constexpr DWORD JOB_STATUS_SPOOLING = 0x00000008;
constexpr DWORD JOB_STATUS_PRINTING = 0x00000010;
constexpr DWORD JOB_STATUS_PRINTED = 0x00000080;
constexpr DWORD JOB_STATUS_DELETED = 0x00000100;

struct JOB_INFO_1W {
    DWORD JobId;
    LPWSTR pPrinterName;
    LPWSTR pMachineName;
    LPWSTR pUserName;
    LPWSTR pDocument;
    LPWSTR pDatatype;
    LPWSTR pStatus;
    DWORD Status;
    DWORD Priority;
    DWORD Position;
    DWORD TotalPages;
    DWORD PagesPrinted;
    SYSTEMTIME Submitted;
};
static_assert(sizeof(JOB_INFO_1W) == ABI_64_32(96, 64));
PIN_FIELD(JOB_INFO_1W, pMachineName, ABI_64_32(16, 8), ABI_64_32(8, 4));
PIN_FIELD(JOB_INFO_1W, Status, ABI_64_32(56, 28), 4);
PIN_FIELD(JOB_INFO_1W, TotalPages, ABI_64_32(68, 40), 4);
PIN_FIELD(JOB_INFO_1W, Submitted, ABI_64_32(76, 48), 16);

struct JOB_INFO_2W {
    DWORD JobId;
    LPWSTR pPrinterName;
    LPWSTR pMachineName;
    LPWSTR pUserName;
    LPWSTR pDocument;
    LPWSTR pNotifyName;
    LPWSTR pDatatype;
    LPWSTR pPrintProcessor;
    LPWSTR pParameters;
    LPWSTR pDriverName;
    LPDEVMODEW pDevMode;
    LPWSTR pStatus;
    void* pSecurityDescriptor;
    DWORD Status;
    DWORD Priority;
    DWORD Position;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD TotalPages;
    DWORD Size;
    SYSTEMTIME Submitted;
    DWORD Time;
    DWORD PagesPrinted;
};
static_assert(sizeof(JOB_INFO_2W) == ABI_64_32(160, 104));
PIN_FIELD(JOB_INFO_2W, pDevMode, ABI_64_32(80, 40), ABI_64_32(8, 4));
PIN_FIELD(JOB_INFO_2W, Status, ABI_64_32(104, 52), 4);
PIN_FIELD(JOB_INFO_2W, Size, ABI_64_32(128, 76), 4);
PIN_FIELD(JOB_INFO_2W, Submitted, ABI_64_32(132, 80), 16);
PIN_FIELD(JOB_INFO_2W, PagesPrinted, ABI_64_32(152, 100), 4);

WINBASEAPI BOOL GetJobW(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD bufferSize, LPDWORD needed);
// The jobs waiting in the printer's queue (being written or printed; printed ones too when the
// printer keeps them), `count` of them from position `first`, as JOB_INFO_1W or JOB_INFO_2W
// records with their texts after them. A buffer too small: FALSE, ERROR_INSUFFICIENT_BUFFER and
// the size needed.
WINBASEAPI BOOL EnumJobsW(HANDLE printer, DWORD first, DWORD count, DWORD level, LPBYTE buffer, DWORD bufferSize,
                          LPDWORD needed, LPDWORD returned);
// Level 0 runs `command` only; levels 1 and 2 change the document name, user name, status text,
// priority and total pages of the record.
WINBASEAPI BOOL SetJobW(HANDLE printer, DWORD jobId, DWORD level, LPBYTE info, DWORD command);

// Returns the job id, 0 on failure. One document at a time per printer handle.
WINBASEAPI DWORD StartDocPrinterW(HANDLE printer, DWORD level, LPBYTE docInfo);
WINBASEAPI DWORD StartDocPrinterA(HANDLE printer, DWORD level, LPBYTE docInfo);
WINBASEAPI BOOL StartPagePrinter(HANDLE printer);
WINBASEAPI BOOL EndPagePrinter(HANDLE printer);
// `*written` is the count of bytes that reached the job's file; a short count is a failed write
// for the caller to handle.
WINBASEAPI BOOL WritePrinter(HANDLE printer, LPVOID buffer, DWORD bufferSize, LPDWORD written);
WINBASEAPI BOOL EndDocPrinter(HANDLE printer);
// Ends the document and removes what it wrote.
WINBASEAPI BOOL AbortPrinter(HANDLE printer);

// ---- Port monitor transceiver ----
// OpenPrinterW of ",XcvPort <port>" (optionally after "\\server\") gives the port's transceiver
// handle. XcvDataW asks the port's monitor for `dataName`: TRUE when the call reached the monitor,
// whose own answer is in *status (ERROR_SUCCESS; ERROR_INSUFFICIENT_BUFFER with *outputNeeded set;
// ERROR_NOT_SUPPORTED for a value the port does not have). Texts come back as UTF-16 with their
// terminator. The values are those a test set (platform_control.h); a port named "IP_<host>"
// answers "IPAddress" with <host> unless a test set another.
WINBASEAPI BOOL XcvDataW(HANDLE xcv, LPCWSTR dataName, PBYTE inputData, DWORD inputDataSize, PBYTE outputData,
                         DWORD outputDataSize, PDWORD outputNeeded, PDWORD status);
