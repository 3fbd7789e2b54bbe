#pragma once

#include <QObject>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

class QTcpSocket;
class DeviceLinkHost;

inline constexpr std::uint16_t kTelnetPort = 23;
inline constexpr std::size_t kTelnetReceiveSize = 4096;

// The telnet command channel to a camera that takes its buttons as "bt" command lines.
// It answers the camera's option negotiation and sends lines; it neither logs in nor reads the
// camera's text. Lives on the user-interface thread: socket events arrive through its event loop.
class CTelnetClient : public QObject {
    Q_OBJECT
public:
    explicit CTelnetClient(QObject* parent = nullptr);
    ~CTelnetClient() override;

    // Creates the socket and starts connecting. Returns false only when no socket could be made.
    bool Connect(const std::string& host, std::uint16_t port);
    // Sends at once; returns the count the socket took, or -1.
    std::int64_t Send(std::string_view bytes);

    // Event handlers, called from the socket's signals.
    virtual void OnReceive(int error);
    virtual void OnSend(int error);
    virtual void OnOutOfBandData(int error);
    virtual void OnConnect(int error);
    virtual void OnClose(int error);

    std::string reply;         // the answer being built for one negotiation command
    std::string receivedText;  // the last receive, line ends normalised
    std::deque<std::string> commands;  // negotiation commands of the last receive, in order
    // Set once the connection is up. It stays set for the run: a connection the camera closes
    // is not noticed (later sends fail silently).
    std::uint8_t connected = 0;

private:
    void ReceiveAvailable();
    void AnswerCommands();

    QTcpSocket* socket = nullptr;
};

// Starts the channel to the current device's address, port 23, once per run. False when there
// is no current device, true otherwise (also when the attempt failed).
bool TelnetConnect(DeviceLinkHost& frame);
// Sends a non-empty text at once in one send; the outcome is not examined.
void TelnetSend(CTelnetClient& client, std::string_view text);
