// Device connections through the device-API library QELMAR_O, found beside QELMAR_U: loading it
// once for all open connections, opening a connection with the device's authentication
// capability (refreshing the middle-server form cache when the device asks for it), logging in
// with the stored credentials or the saved middle-server answers, and the device's header/footer
// and overlay lists. The exports are bound by name by QELMAR_C and the pages.
#pragma once

#include "auth/auth_records.h"
#include "oemdev.h"
#include "win/types.h"

// The 16 functions of QELMAR_O, bound by name at each load.
using DvcxConfigurationCheckFn = DWORD (*)(double, double, const char*, DvcxCheckOutput*);
using DvcxAccessInitFn = void* (*)(double, LONG, LONG, const char*, SHORT, BYTE);
using DvcxGetAuthCapabilityFn = DWORD (*)(void*, DvcxCapability*);
using DvcxGetMiddleServerSettingFn = DWORD (*)(void*, const char*, MiddleServerSetting*);
using DvcxLoginFn = DWORD (*)(void*, const LoginRecord*, const char*, const AnswerList*);
using DvcxGetDevicePermanentSettingFn = DWORD (*)(void*, LONG, void*);
using DvcxGetFileInfoFn = DWORD (*)(void*, LONG, const FileInfoRequest*, void*);
using DvcxGetPrinterEncryptionSettingFn = DWORD (*)(void*, DeviceEncryptionSetting*);
using DvcxGetErrorDetailFn = const char* (*)(void*);
using DvcxHandleFn = DWORD (*)(void*);
using DvcxWarmUpFn = DWORD (*)();

struct DvcxApi {
    DvcxConfigurationCheckFn configurationCheck;
    DvcxAccessInitFn accessInit;
    DvcxGetAuthCapabilityFn getAuthCapability;
    DvcxGetMiddleServerSettingFn getMiddleServerSetting;
    DvcxLoginFn login;
    DvcxGetDevicePermanentSettingFn getDevicePermanentSetting;
    DvcxGetFileInfoFn getFileInfo;
    DvcxGetPrinterEncryptionSettingFn getPrinterEncryptionSetting;
    DvcxGetErrorDetailFn getErrorDetail;
    DvcxHandleFn logout;
    DvcxHandleFn accessEnd;
    DvcxWarmUpFn accessWarmUp;
    FARPROC unused[4];
};

// Takes a hold on QELMAR_O (loading it when no connection holds it); null when it cannot be
// loaded or lacks one of the 16 functions. Every successful call is paired with one release,
// which frees the library when the last hold goes.
HMODULE Dvcx_LoadApiLibrary();
void Dvcx_ReleaseApiLibrary();
// The functions of the held library.
const DvcxApi& Dvcx_Api();
// Open connections and loads in progress (for the tests of the sharing).
LONG Dvcx_ApiLibraryUseCount();

BOOL Dvcx_Login(DvcxSession* session, int publicLogin, BYTE userType, const char* name, const char* password,
                const char* department, const char* departmentPassword, SHORT serverNumber, const char* serverName,
                const AnswerList* answers);
DvcxSession* Dvcx_ConnectAndLogin(int showErrors, HWND owner, HANDLE printer, OEMDEV* dev, const char* deviceAddress,
                                  int useSavedAnswers, int* messageShown);
SHORT Dvcx_GetAccountTrackType(const DvcxSession* session);
// The login answers of saved middle-server answers (decrypted copies); null when memory runs out.
// Free with Dvcx_FreeAnswerList, which wipes every text.
AnswerList* Dvcx_BuildAnswerList(HANDLE printer, const InterimUI* answers);
void Dvcx_FreeAnswerList(AnswerList* list);
// The server language name of the model's UI language into a zeroed 32-byte buffer.
void Dvcx_GetServerLanguage(char out[32]);
// The same from a given language code (the table lookup of Dvcx_GetServerLanguage).
void Dvcx_ServerLanguageOf(const char* code, char out[32]);
SHORT Dvcx_ParseEncryptionKind(const char* kindText);
BOOL Dvcx_RequestHeaderFooterList(DvcxSession* session, DeviceHeaderFooterList* buffer);
BOOL Dvcx_RequestOverlayList(DvcxSession* session, DeviceOverlayList* buffer);
// The device's file information of `kind` (numbers 1 to `maximum`) into `buffer`; the result and,
// for result 4, the library's error text stay in the session. TRUE only for result 0.
BOOL Dvcx_RequestFileInfo(DvcxSession* session, LONG kind, LONG maximum, void* buffer);

extern "C" {
DLLEXPORT DvcxSession* DVCX_StartupAndGetAuth(HANDLE printer, const char* deviceAddress);
DLLEXPORT SHORT DVCX_GetAuthType(const DvcxSession* session);
DLLEXPORT void DVCX_Cleanup(DvcxSession* session);
DLLEXPORT DvcxSession* DVCX_StartupAndConnect(HWND owner, HANDLE printer, OEMDEV* dev, const char* deviceAddress,
                                              int useSavedAnswers, int* messageShown);
DLLEXPORT DvcxSession* DVCX_Hidden_StartupAndConnect(HANDLE printer, OEMDEV* dev, const char* deviceAddress,
                                                     int useSavedAnswers, int publicOnly);
DLLEXPORT BOOL DVCX_AccessWarmUp();
DLLEXPORT DWORD DVCX_Sizeof_HeaderFooter();
DLLEXPORT DWORD DVCX_Sizeof_OverlayList();
// The device's header/footer list or overlay list into the caller's buffer (`needed` gets its
// size). With a sheet's work area on a model with middle-server login, the sheet's copy of the
// answers is read again after the request when the connection took a new form or reset them.
DLLEXPORT BOOL DVCX_Request_HeaderFooter(BOOL showErrors, HWND owner, HANDLE printer, OEMDEV* settings,
                                         const char* address, BOOL middleServer, DWORD bufferSize, BYTE* buffer,
                                         DWORD* needed, BYTE* workArea, int* errorShown);
DLLEXPORT BOOL DVCX_Request_OverlayList(BOOL showErrors, HWND owner, HANDLE printer, OEMDEV* settings,
                                        const char* address, BOOL middleServer, DWORD bufferSize, BYTE* buffer,
                                        DWORD* needed, BYTE* workArea, int* errorShown);
DLLEXPORT BOOL DVCX_Request_Data(int showErrors, HWND owner, HANDLE printer, OEMDEV* dev, const char* deviceAddress,
                                 int useSavedAnswers, DvcxDataRequest* request, BYTE* workArea);
}
