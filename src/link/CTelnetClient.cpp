#include "CTelnetClient.h"

#include "CDevice.h"
#include "DeviceLinkHost.h"
#include "TelnetNegotiation.h"

#include <QTcpSocket>

CTelnetClient::CTelnetClient(QObject* parent) : QObject(parent) {}

// The socket is a child object: Qt closes it without sending anything.
CTelnetClient::~CTelnetClient() = default;

// Qt's socket has no use for SO_REUSEADDR on an outgoing connection, and closing never lingers
// by default; both options of the original socket are therefore left as they are.
bool CTelnetClient::Connect(const std::string& host, std::uint16_t port)
{
    if (!socket) {
        socket = new QTcpSocket(this);
        connect(socket, &QTcpSocket::connected, this, [this] { OnConnect(0); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (!connected)
                OnConnect(static_cast<int>(error) + 1);
        });
        connect(socket, &QTcpSocket::readyRead, this, &CTelnetClient::ReceiveAvailable);
        connect(socket, &QTcpSocket::bytesWritten, this, [this] { OnSend(0); });
        connect(socket, &QTcpSocket::disconnected, this, [this] { OnClose(0); });
    }
    // An attempt under way is left to finish: there is one channel per run.
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->connectToHost(QString::fromStdString(host), port);
    return true;
}

std::int64_t CTelnetClient::Send(std::string_view bytes)
{
    if (!socket)
        return -1;
    const auto count = socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
    socket->flush();
    return count;
}

void CTelnetClient::ReceiveAvailable()
{
    // One receive reads at most 4096 bytes; what is left is taken as the next receive.
    while (socket && socket->bytesAvailable() > 0)
        OnReceive(0);
}

void CTelnetClient::OnReceive(int error)
{
    std::string received;
    if (error == 0 && socket) {
        received.resize(kTelnetReceiveSize);
        const auto count = socket->read(received.data(), static_cast<qint64>(received.size()));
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

void CTelnetClient::AnswerCommands()
{
    while (!commands.empty()) {
        reply = BuildTelnetReply(commands.front());
        commands.pop_front();
        if (!reply.empty()) {
            TelnetSend(*this, reply);
            reply.clear();
        }
    }
}

void CTelnetClient::OnSend(int) {}

void CTelnetClient::OnOutOfBandData(int) {}

void CTelnetClient::OnConnect(int error)
{
    if (error == 0)
        connected = 1;
}

void CTelnetClient::OnClose(int) {}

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

void TelnetSend(CTelnetClient& client, std::string_view text)
{
    if (!text.empty())
        client.Send(text);
}
