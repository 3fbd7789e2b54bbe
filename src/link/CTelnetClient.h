#pragma once

#include "TelnetNegotiation.h"

#include <QObject>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

class QTcpSocket;
class DeviceLinkHost;

inline constexpr std::uint16_t kTelnetPort = 23;
inline constexpr std::size_t kTelnetReceiveSize = 4096;
// Most bytes kept waiting to be written; a camera that does not read past this loses the
// connection. Also the most received bytes buffered before they are read.
inline constexpr std::int64_t kTelnetWriteBufferCap = 64 * 1024;
inline constexpr std::int64_t kTelnetReadBufferSize = 64 * 1024;
// Most bytes taken from the camera per kTelnetReceiveWindow; the rest waits in the socket, so a
// flooding camera is slowed by TCP's own flow control instead of keeping the thread busy. A
// camera's negotiation and prompts are far below this.
inline constexpr std::int64_t kTelnetReceiveBudget = 64 * 1024;
inline constexpr int kTelnetReceiveWindowMs = 100;

// The telnet command channel to a camera that takes its buttons as "bt" command lines.
// It answers the camera's option negotiation and sends lines; it neither logs in nor reads the
// camera's text.
//
// Bounds against a misbehaving camera: each (verb, option) is answered once per connection, the
// answers to one receive leave in one write, and what waits to be written is capped
// (kTelnetWriteBufferCap): past the cap the connection is dropped. When the connection is lost
// (dropped, closed or reset by the camera) `connected` goes back to false, nothing more is
// written to it, and the next button press connects again. What is taken from the camera is
// limited to kTelnetReceiveBudget bytes per kTelnetReceiveWindowMs.
//
// Threading: lives on the user-interface thread; socket events arrive through its event loop.
class CTelnetClient : public QObject {
    Q_OBJECT
public:
    explicit CTelnetClient(QObject* parent = nullptr);
    ~CTelnetClient() override;

    // Creates the socket and starts connecting. Returns false only when no socket could be made.
    bool Connect(const std::string& host, std::uint16_t port);
    // Sends at once; returns the count the socket took, or -1 when there is no connection or
    // the bytes would pass the write cap (the connection is then dropped).
    std::int64_t Send(std::string_view bytes);
    // Bytes waiting to be written to the camera.
    std::int64_t PendingWriteBytes() const;
    // Bytes taken from the camera on this connection.
    std::int64_t ReceivedBytes() const { return receivedTotal_; }

    // Event handlers, called from the socket's signals.
    virtual void OnReceive(int error);
    virtual void OnSend(int error);
    virtual void OnOutOfBandData(int error);
    virtual void OnConnect(int error);
    virtual void OnClose(int error);

    std::string reply;         // the answer being built for one negotiation command
    std::string receivedText;  // the last receive, line ends normalised
    std::deque<std::string> commands;  // negotiation commands of the last receive, in order
    // Set while the connection is up; cleared when it is lost.
    std::uint8_t connected = 0;

private:
    void ReceiveAvailable();
    void AnswerCommands();
    void ConnectionLost();

    QTcpSocket* socket_ = nullptr;
    TelnetAnswerMemory answered_;
    std::int64_t receivedTotal_ = 0;
    std::int64_t receivedInWindow_ = 0;
    std::int64_t windowStartMs_ = 0;
    bool resumeScheduled_ = false;
};

// Starts the channel to the current device's address, port 23, unless it is up or under way.
// False when there is no current device, true otherwise (also when the attempt failed).
bool TelnetConnect(DeviceLinkHost& frame);
// Sends a non-empty text at once in one send. False when the channel did not take it.
bool TelnetSend(CTelnetClient& client, std::string_view text);
