// NetBIOS answered from the adapters a test sets: enumeration of the LANA numbers, reset and the
// adapter status with the adapter's hardware address. No network is touched.
#include <cstring>
#include <mutex>

#include "sandbox/sandbox.h"
#include "win/netapi32.h"
#include "win/platform_control.h"

namespace {

struct NetbiosState {
    std::mutex lock;
    std::vector<platform::NetbiosAdapter> adapters;
    int calls = 0;
};

NetbiosState& State()
{
    static NetbiosState* state = [] {
        auto* made = new NetbiosState;
        platform::OnSandboxReset([made] {
            std::lock_guard guard(made->lock);
            made->adapters.clear();
            made->calls = 0;
        });
        return made;
    }();
    return *state;
}

const platform::NetbiosAdapter* FindAdapter(const std::vector<platform::NetbiosAdapter>& adapters, UCHAR lana)
{
    for (const platform::NetbiosAdapter& adapter : adapters)
        if (adapter.lana == lana) return &adapter;
    return nullptr;
}

UCHAR Enumerate(NCB& ncb, const std::vector<platform::NetbiosAdapter>& adapters)
{
    if (!ncb.ncb_buffer || ncb.ncb_length < 1 + adapters.size()) return NRC_BUFLEN;
    LANA_ENUM list{};
    for (const platform::NetbiosAdapter& adapter : adapters) list.lana[list.length++] = adapter.lana;
    std::memcpy(ncb.ncb_buffer, &list, std::min<size_t>(ncb.ncb_length, sizeof list));
    return NRC_GOODRET;
}

UCHAR AdapterStatus(NCB& ncb, const platform::NetbiosAdapter* adapter)
{
    if (!adapter || adapter->statusFails) return NRC_BRIDGE;
    if (!ncb.ncb_buffer || ncb.ncb_length < sizeof(ADAPTER_STATUS)) return NRC_BUFLEN;
    ADAPTER_STATUS status{};
    std::memcpy(status.adapter_address, adapter->address, sizeof status.adapter_address);
    status.rev_major = 3;
    status.adapter_type = 0xFE;  // Ethernet
    std::memcpy(ncb.ncb_buffer, &status, sizeof status);
    return NRC_GOODRET;
}

}  // namespace

WINBASEAPI UCHAR Netbios(PNCB ncb)
{
    if (!ncb) return NRC_ILLCMD;
    NetbiosState& state = State();
    std::lock_guard guard(state.lock);
    ++state.calls;
    const platform::NetbiosAdapter* adapter = FindAdapter(state.adapters, ncb->ncb_lana_num);
    UCHAR answer = NRC_ILLCMD;
    switch (ncb->ncb_command) {
    case NCBENUM: answer = Enumerate(*ncb, state.adapters); break;
    case NCBRESET: answer = !adapter ? NRC_BRIDGE : adapter->resetFails ? NRC_SYSTEM : NRC_GOODRET; break;
    case NCBASTAT: answer = AdapterStatus(*ncb, adapter); break;
    default: break;
    }
    ncb->ncb_retcode = answer;
    ncb->ncb_cmd_cplt = answer;
    return answer;
}

namespace platform {

void SetNetbiosAdapters(const std::vector<NetbiosAdapter>& adapters)
{
    NetbiosState& state = State();
    std::lock_guard guard(state.lock);
    state.adapters = adapters;
    if (state.adapters.size() > MAX_LANA) state.adapters.resize(MAX_LANA);
    state.calls = 0;
}

int NetbiosCallCount()
{
    NetbiosState& state = State();
    std::lock_guard guard(state.lock);
    return state.calls;
}

}  // namespace platform
