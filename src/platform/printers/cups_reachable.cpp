/*
 * Decides from CUPS_SERVER whether a print server can be contacted. An unset or empty variable
 * counts as reachable without any test, a value starting with a slash is checked as a socket file,
 * and anything else is resolved as a host and tried over TCP.
 */
#include "platform/printers/cups_reachable.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace pelagon {

namespace {

constexpr int kConnectTimeoutMs = 1000;

bool ConnectsWithin(const addrinfo& a, int timeoutMs) {
    // Non-blocking, so connect returns at once with EINPROGRESS and the wait is bounded by poll
    // instead of the system's own connect timeout.
    const int fd = socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
    if (fd < 0) {
        return false;
    }
    bool ok = connect(fd, a.ai_addr, a.ai_addrlen) == 0;
    if (!ok && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t len = sizeof error;
        // A socket also becomes writable when the connection fails, so SO_ERROR has to be read to
        // tell success from refusal.
        ok = poll(&p, 1, timeoutMs) == 1 &&
             getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
    }
    close(fd);
    return ok;
}

bool HostAnswers(std::string server) {
    std::string port = "631";
    // host, host:port, [v6], [v6]:port; a bare IPv6 address has several colons.
    if (!server.empty() && server.front() == '[') {
        const size_t close = server.find(']');
        if (close == std::string::npos) {
            return false;
        }
        // For "[::1]:8631" this leaves port "8631" and server "::1"; without a colon after the
        // bracket the port stays 631.
        if (server.compare(close + 1, 1, ":") == 0) {
            port = server.substr(close + 2);
        }
        server = server.substr(1, close - 1);
    } else if (const size_t colon = server.find(':');
               colon != std::string::npos && server.find(':', colon + 1) == std::string::npos) {
        port = server.substr(colon + 1);
        server.erase(colon);
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(server.c_str(), port.c_str(), &hints, &found) != 0) {
        return false;
    }
    bool ok = false;
    // Addresses are tried in resolver order, stopping at the first that accepts.
    for (const addrinfo* a = found; a != nullptr && !ok; a = a->ai_next) {
        ok = ConnectsWithin(*a, kConnectTimeoutMs);
    }
    freeaddrinfo(found);
    return ok;
}

}  // namespace

bool CupsReachable() {
    const char* env = std::getenv("CUPS_SERVER");
    if (env == nullptr || *env == '\0') {
        return true;
    }
    const std::string server(env);
    if (server.front() == '/') {
        struct stat st {};
        return stat(server.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
    }
    return HostAnswers(server);
}

}  // namespace pelagon
