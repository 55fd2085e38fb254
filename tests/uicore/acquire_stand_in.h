// The script of the QELMAR_D stand-in that the acquisition tests load: what the device answers
// to each of the calls QELMAR_C makes when it acquires the device's options, trays and papers.
#pragma once

struct AcquireStandInScript {
    int hasAddress;  // DDProc_GetPrinterIPAddress answers `address`
    char address[64];
    int accessOk;      // MIB_IsAccessOK
    int bidiEnabled;   // DDProc_IsEnableBdcLib
    int infoOk;        // DDProc_GetPrinterInfo_MIB
    int modelOk;       // its model flag
    int usbStatus;     // DDProc_GetPrinterStatus_USB gives a status record
    int usbSupported;  // DDProc_IsSupportModel_USB
    int usbOptionsOk;  // DDProc_OptionRequest_USB
    int usbTraysOk;    // DDProc_InputTrayStatus_USB
    // Option answers: the value keyword for a feature key.
    int optionAnswerCount;
    char optionAnswer[8][2][32];
    // Tray answers: tray key, then size, orientation, media type, weight, colour, pre-punched,
    // and the tray's entry-paper name.
    int trayAnswerCount;
    char trayAnswer[4][7][32];
    char trayEntryPaper[4][128];
    // Custom papers: DDProc_InfinitePaperStatus answers these records.
    int papersOk;
    int paperCount;
    char paperName[4][128];
    int paperWidth[4];
    int paperLength[4];
};
