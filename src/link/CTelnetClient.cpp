#include "CTelnetClient.h"

#include "CDevice.h"
#include "DeviceLinkHost.h"
#include "TelnetNegotiation.h"

#include <QLoggingCategory>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {
Q_LOGGING_CATEGORY(telnetLog, "vexo.link.telnet")

std::int64_t MonotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

CTelnetClient::CTelnetClient(QObject* parent) : QObject(parent) {}

// The socket is a child object: Qt closes it without sending anything.
CTelnetClient::~CTelnetClient() = default;

// Qt's socket has no use for SO_REUSEADDR on an outgoing connection, and closing never lingers
// by default; both options of the original socket are therefore left as they are.
bool CTelnetClient::Connect(const std::string& host, std::uint16_t port)
{
    if (!socket_) {
        socket_ = new QTcpSocket(this);
        socket_->setReadBufferSize(kTelnetReadBufferSize);
        connect(socket_, &QTcpSocket::connected, this, [this] { OnConnect(0); });
        connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (!connected)
                OnConnect(static_cast<int>(error) + 1);
            else
                OnClose(static_cast<int>(error) + 1);
        });
        connect(socket_, &QTcpSocket::readyRead, this, &CTelnetClient::ReceiveAvailable);
        connect(socket_, &QTcpSocket::bytesWritten, this, [this] { OnSend(0); });
        connect(socket_, &QTcpSocket::disconnected, this, [this] { OnClose(0); });
    }
    // An attempt under way is left to finish.
    if (socket_->state() == QAbstractSocket::UnconnectedState)
        socket_->connectToHost(QString::fromStdString(host), port);
    return true;
}

std::int64_t CTelnetClient::Send(std::string_view bytes)
{
    if (!socket_ || !connected || socket_->state() != QAbstractSocket::ConnectedState)
        return -1;
    if (socket_->bytesToWrite() + static_cast<qint64>(bytes.size()) > kTelnetWriteBufferCap) {
        qCWarning(telnetLog) << "the camera does not read what is sent; dropping the telnet connection";
        ConnectionLost();
        return -1;
    }
    const auto count = socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
    socket_->flush();
    return count;
}

std::int64_t CTelnetClient::PendingWriteBytes() const
{
    return socket_ ? socket_->bytesToWrite() : 0;
}

void CTelnetClient::ReceiveAvailable()
{
    // One receive reads at most 4096 bytes; what is left is taken as the next receive, within
    // the budget of the current window. Bytes still buffered from a connection that is gone are
    // dropped unanswered.
    while (socket_ && socket_->bytesAvailable() > 0) {
        if (!connected) {
            socket_->readAll();
            return;
        }
        const std::int64_t nowMs = MonotonicMs();
        if (nowMs - windowStartMs_ >= kTelnetReceiveWindowMs) {
            windowStartMs_ = nowMs;
            receivedInWindow_ = 0;
        }
        if (receivedInWindow_ >= kTelnetReceiveBudget) {
            if (!resumeScheduled_) {
                resumeScheduled_ = true;
                const auto wait = static_cast<int>(windowStartMs_ + kTelnetReceiveWindowMs - nowMs);
                QTimer::singleShot(std::max(wait, 1), this, [this] {
                    resumeScheduled_ = false;
                    ReceiveAvailable();
                });
            }
            return;
        }
        const std::int64_t before = socket_->bytesAvailable();
        OnReceive(0);
        const std::int64_t taken = before - (socket_ ? socket_->bytesAvailable() : 0);
        receivedInWindow_ += taken;
        receivedTotal_ += taken;
    }
}

void CTelnetClient::ConnectionLost()
{
    connected = 0;
    commands.clear();
    if (socket_ && socket_->state() != QAbstractSocket::UnconnectedState)
        socket_->abort();
}

void CTelnetClient::OnReceive(int error)
{
    std::string received;
    if (error == 0 && socket_) {
        received.resize(kTelnetReceiveSize);
        const auto count = socket_->read(received.data(), static_cast<qint64>(received.size()));
        received.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    }
    reply.clear();
    receivedText.clear();
    if (received.empty())
        return;
    receivedText = NormaliseTelnetText(received);
    for (auto& command : FindTelnetCommands(received))
        commands.push_back(std::move(command));
    AnswerCommands();
}

// The answers of one receive, each (verb, option) once per connection, in one write.
void CTelnetClient::AnswerCommands()
{
    reply = answered_.TakeAnswers(commands);
    if (!reply.empty()) {
        TelnetSend(*this, reply);
        reply.clear();
    }
}

void CTelnetClient::OnSend(int) {}

void CTelnetClient::OnOutOfBandData(int) {}

void CTelnetClient::OnConnect(int error)
{
    if (error != 0)
        return;
    answered_.Forget();
    receivedTotal_ = 0;
    connected = 1;
}

// The camera closed or reset the connection.
void CTelnetClient::OnClose(int)
{
    if (connected)
        qCInfo(telnetLog) << "the camera closed the telnet connection";
    ConnectionLost();
}

bool TelnetConnect(DeviceLinkHost& frame)
{
    CDevice* device = frame.currentDevice();
    if (!device)
        return false;
    CTelnetClient& client = frame.telnet();
    if (client.connected)
        return true;
    client.Connect(device->address, kTelnetPort);
    return true;
}

bool TelnetSend(CTelnetClient& client, std::string_view text)
{
    return !text.empty() && client.Send(text) >= 0;
}
