#include "snmp_agent.h"

#include <chrono>
#include <csignal>
#include <thread>

#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDaemon = "/usr/sbin/snmpd";

// A free UDP port of the loopback interface of the family, as the host reports it.
int FreeLoopbackPort(bool ipv6)
{
    const int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM, 0);
    ::sockaddr_storage address{};
    ::socklen_t length = 0;
    if (ipv6) {
        auto& in6 = reinterpret_cast<::sockaddr_in6&>(address);
        in6.sin6_family = AF_INET6;
        in6.sin6_addr = in6addr_loopback;
        length = sizeof in6;
    } else {
        auto& in4 = reinterpret_cast<::sockaddr_in&>(address);
        in4.sin_family = AF_INET;
        in4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof in4;
    }
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<::sockaddr*>(&address), length) == 0 &&
        ::getsockname(fd, reinterpret_cast<::sockaddr*>(&address), &length) == 0)
        port = ntohs(ipv6 ? reinterpret_cast<::sockaddr_in6&>(address).sin6_port
                          : reinterpret_cast<::sockaddr_in&>(address).sin_port);
    if (fd >= 0) ::close(fd);
    return port;
}

int g_agents = 0;

pid_t RunQuietly(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    std::vector<char*> argv, envp;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

}  // namespace

std::string OwnLoopbackAddress()
{
    const unsigned pid = static_cast<unsigned>(getpid());
    return "127." + std::to_string(64 + ((pid >> 16) & 63)) + "." + std::to_string((pid >> 8) & 255) + "." +
           std::to_string(pid & 255);
}

SnmpAgent::SnmpAgent(const std::string& configuration, const std::string& address, int port) : address_(address)
{
    if (!Installed()) return;
    folder_ =
        fs::temp_directory_path() / ("qelmar_snmpd_" + std::to_string(getpid()) + "_" + std::to_string(++g_agents));
    fs::create_directories(folder_ / "state");
    const bool ipv6 = address_.find(':') != std::string::npos;
    port_ = port ? port : FreeLoopbackPort(ipv6);
    environment_ = {"SNMP_PERSISTENT_DIR=" + (folder_ / "state").string(), "SNMPCONFPATH=" + folder_.string(),
                    "MIBS=", "MIBDIRS=" + folder_.string()};
    // An IPv6 address is written in brackets, over the agent's IPv6 transport.
    const std::string endpoint = (ipv6 ? "udp6:[" + address_ + "]" : "udp:" + address_) + ":" + std::to_string(port_);
    pid_ = RunQuietly({kDaemon, "-f", "-r", "-Lf", (folder_ / "log").string(), "-C", "-c", configuration, "-I",
                       "-smux,hr_storage,hr_device,hr_disk,hr_filesys,hr_network,hr_other,hr_print,hr_proc,hr_swrun",
                       endpoint},
                      environment_);
    // Ready once snmpget reads the configured system description.
    for (int attempt = 0; attempt < 100 && pid_ > 0 && !ready_; ++attempt) {
        const pid_t get = RunQuietly(
            {"/usr/bin/snmpget", "-v1", "-c", "tamrok", "-t", "1", "-r", "0", endpoint, ".1.3.6.1.2.1.1.1.0"},
            environment_);
        int status = 0;
        if (get > 0) waitpid(get, &status, 0);
        ready_ = get > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (ready_) break;
        // An agent that could not listen has ended: no use asking again.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

SnmpAgent::~SnmpAgent()
{
    Stop();
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

void SnmpAgent::Stop()
{
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

bool SnmpAgent::Installed() const { return fs::exists(kDaemon); }

}  // namespace testing_support
