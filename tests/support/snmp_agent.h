// A real SNMP agent for the tests: net-snmp's snmpd started in the foreground with a printer's
// configuration on a loopback address (IPv4, or IPv6 "::1") and UDP port, and stopped by its pid. Installed() is false
// where snmpd is not installed; Ready() is true once the agent answered a read of its system
// description with the read community "tamrok".
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// A loopback address no other test process uses at the same time (taken from the process id), so
// that an agent may listen on the SNMP port 161 the driver asks.
std::string OwnLoopbackAddress();

class SnmpAgent {
public:
    // Port 0: a free port of the host's loopback interface of the address's family.
    explicit SnmpAgent(const std::string& configuration, const std::string& address = "127.0.0.1", int port = 0);
    ~SnmpAgent();
    SnmpAgent(const SnmpAgent&) = delete;
    SnmpAgent& operator=(const SnmpAgent&) = delete;
    void Stop();
    bool Installed() const;
    bool Ready() const { return ready_; }
    unsigned short Port() const { return static_cast<unsigned short>(port_); }
    const std::string& Address() const { return address_; }

private:
    std::filesystem::path folder_;
    std::vector<std::string> environment_;
    std::string address_;
    int port_ = 0;
    pid_t pid_ = -1;
    bool ready_ = false;
};

}  // namespace testing_support
