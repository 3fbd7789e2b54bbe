/*
 * Exchanges messages with the kernel's routing socket and turns their bytes into link and address
 * facts. Dump and ReceivePending both pass received datagrams through SplitRtnetlinkDatagram; the
 * decoders then read a message's fixed part and walk the attributes behind it. Attributes are kept
 * as offsets into the message, so they are meaningful only together with its bytes. Dump picks its
 * answer out by sequence number, while ReceivePending hands over whatever is queued.
 */
#include "Rtnetlink.h"

#include <arpa/inet.h>
#include <linux/if_addr.h>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/select.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr std::uint32_t kForever = 0xFFFFFFFFu;  // INFINITY_LIFE_TIME

template <typename T>
std::optional<T> ReadAt(const std::vector<std::byte>& bytes, std::size_t offset)
{
    // The offset is tested first because the unsigned subtraction would wrap past the end. In 20
    // bytes, a 4-byte value fits at offset 16 but not at 17, where 3 bytes remain.
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T))
        return std::nullopt;
    T value;
    // Copied rather than cast, since the bytes need not be aligned for T.
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// One attribute: its type (nesting flags removed) and where its payload lies in the message.
struct Attribute {
    std::uint16_t type = 0;
    std::size_t offset = 0;
    std::size_t length = 0;
};

// The attributes between begin and end, walked with every length checked.
std::vector<Attribute> Attributes(const std::vector<std::byte>& bytes, std::size_t begin, std::size_t end)
{
    std::vector<Attribute> found;
    end = std::min(end, bytes.size());
    std::size_t at = begin;
    while (at + sizeof(rtattr) <= end) {
        const auto header = ReadAt<rtattr>(bytes, at);
        // rta_len counts its own 4-byte header. A smaller value would make the payload length
        // below wrap, and a zero would keep the walk in place.
        if (!header || header->rta_len < sizeof(rtattr) || at + header->rta_len > end)
            break;
        found.push_back({static_cast<std::uint16_t>(header->rta_type & NLA_TYPE_MASK), at + RTA_LENGTH(0),
                         header->rta_len - RTA_LENGTH(0)});
        // Attributes start on 4-byte boundaries: an rta_len of 9 holds 5 payload bytes, and the
        // next header lies 12 bytes on.
        at += RTA_ALIGN(header->rta_len);
    }
    return found;
}

std::string TextOf(const std::vector<std::byte>& bytes, const Attribute& attribute)
{
    const char* begin = reinterpret_cast<const char*>(bytes.data() + attribute.offset);
    // Stops at the terminating zero the kernel counts in the length, or at the attribute's end if
    // there is none.
    return std::string(begin, strnlen(begin, attribute.length));
}

std::size_t MessageEnd(const std::vector<std::byte>& bytes)
{
    // The smaller of the stated and the held length bounds the attribute walk; without a full
    // header the 0 makes that walk empty.
    const auto header = ReadAt<nlmsghdr>(bytes, 0);
    return header ? std::min<std::size_t>(header->nlmsg_len, bytes.size()) : 0;
}

}  // namespace

std::vector<RtnetlinkMessage> SplitRtnetlinkDatagram(const std::byte* data, std::size_t size)
{
    std::vector<RtnetlinkMessage> messages;
    std::size_t at = 0;
    while (size - at >= sizeof(nlmsghdr)) {
        nlmsghdr header;
        std::memcpy(&header, data + at, sizeof header);
        // A length below the header size could stop the walk from advancing, and one beyond the
        // remaining bytes marks a truncated message.
        if (header.nlmsg_len < sizeof(nlmsghdr) || header.nlmsg_len > size - at)
            break;
        messages.push_back({header.nlmsg_type, std::vector<std::byte>(data + at, data + at + header.nlmsg_len)});
        at += NLMSG_ALIGN(header.nlmsg_len);
        // The last message may come without its padding: 18 bytes round up to 20, and size - at
        // would then wrap in the loop condition.
        if (at > size)
            break;
    }
    return messages;
}

std::optional<LinkFacts> DecodeLinkMessage(const RtnetlinkMessage& message)
{
    if (message.type != RTM_NEWLINK && message.type != RTM_DELLINK)
        return std::nullopt;
    // The fixed part follows the 16-byte netlink header, which NLMSG_LENGTH(0) measures.
    const auto info = ReadAt<ifinfomsg>(message.bytes, NLMSG_LENGTH(0));
    if (!info)
        return std::nullopt;
    LinkFacts facts;
    facts.removed = message.type == RTM_DELLINK;
    facts.index = static_cast<std::uint32_t>(info->ifi_index);
    facts.flags = info->ifi_flags;
    const std::vector<std::byte>& bytes = message.bytes;
    for (const Attribute& attribute : Attributes(bytes, NLMSG_LENGTH(sizeof(ifinfomsg)), MessageEnd(bytes))) {
        // Attributes come in no assumed order, and types not named here are passed over.
        if (attribute.type == IFLA_IFNAME) {
            facts.name = TextOf(bytes, attribute);
        } else if (attribute.type == IFLA_ADDRESS && attribute.length == facts.hardwareAddress.size()) {
            // The length test above lets only six-byte addresses through; for any other length
            // hasHardwareAddress stays false and the array stays zero.
            std::memcpy(facts.hardwareAddress.data(), bytes.data() + attribute.offset, facts.hardwareAddress.size());
            facts.hasHardwareAddress = true;
        } else if (attribute.type == IFLA_LINKINFO) {
            // The payload of IFLA_LINKINFO is itself a list of attributes, so the same walk runs
            // over its range of the message.
            for (const Attribute& inner : Attributes(bytes, attribute.offset, attribute.offset + attribute.length))
                if (inner.type == IFLA_INFO_KIND)
                    facts.kind = TextOf(bytes, inner);
        }
    }
    return facts;
}

std::optional<AddressFacts> DecodeAddressMessage(const RtnetlinkMessage& message)
{
    if (message.type != RTM_NEWADDR && message.type != RTM_DELADDR)
        return std::nullopt;
    const auto info = ReadAt<ifaddrmsg>(message.bytes, NLMSG_LENGTH(0));
    // Messages for other families, such as IPv6, give no result, so the attributes below can be
    // read as in_addr.
    if (!info || info->ifa_family != AF_INET)
        return std::nullopt;
    AddressFacts facts;
    facts.removed = message.type == RTM_DELADDR;
    facts.index = info->ifa_index;
    facts.prefixLength = info->ifa_prefixlen;
    std::optional<in_addr> local, address;
    const std::vector<std::byte>& bytes = message.bytes;
    for (const Attribute& attribute : Attributes(bytes, NLMSG_LENGTH(sizeof(ifaddrmsg)), MessageEnd(bytes))) {
        // Both are collected first because the choice between them needs the whole list.
        if ((attribute.type == IFA_LOCAL || attribute.type == IFA_ADDRESS) && attribute.length == sizeof(in_addr)) {
            in_addr value;
            std::memcpy(&value, bytes.data() + attribute.offset, sizeof value);
            (attribute.type == IFA_LOCAL ? local : address) = value;
        } else if (attribute.type == IFA_CACHEINFO && attribute.length >= sizeof(ifa_cacheinfo)) {
            ifa_cacheinfo lifetimes;
            std::memcpy(&lifetimes, bytes.data() + attribute.offset, sizeof lifetimes);
            // Without IFA_CACHEINFO the address keeps the default, permanent.
            facts.permanent = lifetimes.ifa_valid == kForever;
        }
    }
    // The interface's own address is IFA_LOCAL; IFA_ADDRESS is the peer's on point-to-point links.
    const std::optional<in_addr> own = local ? local : address;
    if (!own)
        return std::nullopt;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &*own, text, sizeof text);
    facts.address = text;
    return facts;
}

// The socket is non-blocking so that Dump can bound its wait with select. The port number left at
// zero in bind lets the kernel assign one.
RtnetlinkSocket::RtnetlinkSocket(std::uint32_t groups)
    : socket_(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE))
{
    if (!socket_.IsValid())
        return;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = groups;
    // Closing on failure lets IsValid answer for both steps, opening and binding.
    if (bind(socket_.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        socket_.Close();
}

std::vector<RtnetlinkMessage> RtnetlinkSocket::Dump(std::uint16_t type, std::uint8_t family)
{
    std::vector<RtnetlinkMessage> answer;
    if (!IsValid())
        return answer;
    struct {
        nlmsghdr header;
        rtgenmsg body;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtgenmsg));
    request.header.nlmsg_type = type;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    // A fresh number for each request tells its answer from the remains of an earlier dump that
    // was given up.
    request.header.nlmsg_seq = ++sequence_;
    request.body.rtgen_family = family;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (sendto(socket_.Get(), &request, request.header.nlmsg_len, 0, reinterpret_cast<const sockaddr*>(&kernel),
               sizeof kernel) < 0)
        return answer;

    // recv cuts off whatever part of a datagram does not fit, so the buffer is generous.
    std::vector<std::byte> buffer(64 * 1024);
    for (;;) {
        // The answer is already queued or on its way: wait for it without a busy loop.
        const ssize_t got = recv(socket_.Get(), buffer.data(), buffer.size(), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(socket_.Get(), &readable);
            // The two seconds limit each wait for data, not the whole dump. On timeout the
            // messages gathered so far are discarded.
            timeval limit{2, 0};
            if (select(socket_.Get() + 1, &readable, nullptr, nullptr, &limit) <= 0)
                return {};
            continue;
        }
        if (got <= 0)
            return {};
        for (RtnetlinkMessage& message : SplitRtnetlinkDatagram(buffer.data(), static_cast<std::size_t>(got))) {
            // The splitter returns only messages with a complete header, so this read has a value.
            const auto header = ReadAt<nlmsghdr>(message.bytes, 0);
            if (header->nlmsg_seq != sequence_)
                continue;  // an event of a subscribed group, or a late answer
            // A dump may span many datagrams, and only NLMSG_DONE proves it complete. The failure
            // paths return an empty list, so a caller does not take a partial table for the full
            // one.
            if (message.type == NLMSG_DONE)
                return answer;
            if (message.type == NLMSG_ERROR)
                return {};
            answer.push_back(std::move(message));
        }
    }
}

std::vector<RtnetlinkMessage> RtnetlinkSocket::ReceivePending(bool* overflowed)
{
    std::vector<RtnetlinkMessage> messages;
    if (overflowed != nullptr)
        *overflowed = false;
    if (!IsValid())
        return messages;
    std::vector<std::byte> buffer(64 * 1024);
    for (;;) {
        const ssize_t got = recv(socket_.Get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (got < 0 && errno == EINTR)
            continue;
        // ENOBUFS reports lost events but leaves the socket usable, so reading goes on. The
        // messages returned then no longer tell the full story of the changes.
        if (got < 0 && errno == ENOBUFS && overflowed != nullptr) {
            *overflowed = true;
            continue;
        }
        // An empty queue (EAGAIN) is the normal way out; other errors also end here with what was
        // gathered.
        if (got <= 0)
            return messages;
        for (RtnetlinkMessage& message : SplitRtnetlinkDatagram(buffer.data(), static_cast<std::size_t>(got)))
            messages.push_back(std::move(message));
    }
}
