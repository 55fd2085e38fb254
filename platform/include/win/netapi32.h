// NetBIOS of the system: the network control block and the records of the three commands the
// driver uses (adapter enumeration, reset and adapter status). The platform answers them from
// the adapters a test sets (platform_control.h); by default there are none.
#pragma once

#include "win/types.h"

constexpr UCHAR NCBASTAT = 0x33;
constexpr UCHAR NCBRESET = 0x32;
constexpr UCHAR NCBENUM = 0x37;
constexpr UCHAR NRC_GOODRET = 0x00;
constexpr UCHAR NRC_BUFLEN = 0x01;
constexpr UCHAR NRC_ILLCMD = 0x03;
constexpr UCHAR NRC_BRIDGE = 0x23;
constexpr UCHAR NRC_SYSTEM = 0x40;
constexpr int NCBNAMSZ = 16;
constexpr int MAX_LANA = 254;

struct NCB {
    UCHAR ncb_command;
    UCHAR ncb_retcode;
    UCHAR ncb_lsn;
    UCHAR ncb_num;
    UCHAR* ncb_buffer;
    WORD ncb_length;
    UCHAR ncb_callname[NCBNAMSZ];
    UCHAR ncb_name[NCBNAMSZ];
    UCHAR ncb_rto;
    UCHAR ncb_sto;
    void (*ncb_post)(NCB*);
    UCHAR ncb_lana_num;
    UCHAR ncb_cmd_cplt;
    UCHAR ncb_reserve[18];
    HANDLE ncb_event;
};
using PNCB = NCB*;

struct LANA_ENUM {
    UCHAR length;
    UCHAR lana[MAX_LANA + 1];
};
static_assert(sizeof(LANA_ENUM) == 256);

// The first part of the adapter status; the name table follows it in the caller's buffer.
struct ADAPTER_STATUS {
    UCHAR adapter_address[6];
    UCHAR rev_major;
    UCHAR reserved0;
    UCHAR adapter_type;
    UCHAR rev_minor;
    WORD duration;
    WORD frmr_recv;
    WORD frmr_xmit;
    WORD iframe_recv_err;
    WORD xmit_aborts;
    DWORD xmit_success;
    DWORD recv_success;
    WORD iframe_xmit_err;
    WORD recv_buff_unavail;
    WORD t1_timeouts;
    WORD ti_timeouts;
    DWORD reserved1;
    WORD free_ncbs;
    WORD max_cfg_ncbs;
    WORD max_ncbs;
    WORD xmit_buf_unavail;
    WORD max_dgram_size;
    WORD pending_sess;
    WORD max_cfg_sess;
    WORD max_sess;
    WORD max_sess_pkt_size;
    WORD name_count;
};
static_assert(sizeof(ADAPTER_STATUS) == 60);

// Runs the command synchronously; the answer is also left in ncb_retcode.
WINBASEAPI UCHAR Netbios(PNCB ncb);
