#pragma once
// A one-shot http server that sends a file's head and the first part of its body, then nothing
// more until the client goes away: a download caught halfway, for as long as a test needs. It
// runs on the loopback server's sockets, so it works wherever those do.
#include <atomic>
#include <string>
#include <thread>

#include "support/loopback_socket.h"

namespace varneth::testing {

class TrickleServer {
  public:
    TrickleServer(std::size_t totalBytes, std::size_t sentBytes)
        : listener_(ListenOnLoopback(port_)) {
        thread_ = std::thread([this, totalBytes, sentBytes] { Serve(totalBytes, sentBytes); });
    }
    ~TrickleServer() {
        stop_ = true;
        thread_.join();
    }
    TrickleServer(const TrickleServer&) = delete;
    TrickleServer& operator=(const TrickleServer&) = delete;

    std::string Address(const std::string& target) const {
        return std::string("http://") + LoopbackHostName() + ":" + std::to_string(port_) + target;
    }
    bool bodySent() const { return bodySent_; }

  private:
    bool WaitReadable(const Socket& socket) {
        PollEntry watched{&socket, true, false, false};
        while (!stop_) {
            if (PollSockets(&watched, 1, 50) > 0)
                return true;
        }
        return false;
    }

    void Serve(std::size_t totalBytes, std::size_t sentBytes) {
        if (!listener_.valid() || !WaitReadable(listener_))
            return;
        const Socket client = AcceptConnection(listener_);
        if (!client.valid())
            return;
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && WaitReadable(client)) {
            const long got = ReceiveSome(client, buffer, sizeof buffer);
            if (got == 0 || (got < 0 && LastSocketError() == SocketError::Failed))
                return;
            if (got > 0)
                request.append(buffer, static_cast<std::size_t>(got));
        }
        const std::string response =
            "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
            std::to_string(totalBytes) + "\r\n\r\n" + std::string(sentBytes, 'p');
        std::size_t sent = 0;
        while (sent < response.size() && !stop_) {
            const long moved = SendSome(client, response.data() + sent, response.size() - sent);
            if (moved > 0) {
                sent += static_cast<std::size_t>(moved);
            } else if (LastSocketError() == SocketError::Failed) {
                return;
            } else {
                PollEntry writable{&client, false, true, false};
                PollSockets(&writable, 1, 50);
            }
        }
        bodySent_ = true;
        // Nothing more: wait until the client closes or the test ends.
        while (WaitReadable(client)) {
            const long got = ReceiveSome(client, buffer, sizeof buffer);
            if (got == 0 || (got < 0 && LastSocketError() == SocketError::Failed))
                break;
        }
    }

    int port_ = 0;
    Socket listener_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> bodySent_{false};
    std::thread thread_;
};

}  // namespace varneth::testing
