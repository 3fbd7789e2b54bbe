#pragma once

#include <cstdint>
#include <optional>
#include <string>

// How the simulator misbehaves on the resource service, for tests of the client's bounds.
enum class Misbehaviour {
    None,
    Silent,   // reads requests, never answers, holds the connection
    Close,    // closes each connection as soon as it is accepted
    Garbage,  // answers bytes that are no answer
    Split,    // sends each answer in two pieces, a short pause between
    Slow,     // answers after --slow-ms milliseconds
};

struct CamsimOptions {
    std::string address = "127.0.0.1";
    std::uint16_t port = 22136;        // 0: any free port
    bool frameHeader = false;          // the newer generation: 8-byte frame header both ways
    bool requireLogin = false;         // answer 170 until a login with the right password
    std::string password = "7qumz";    // the camera's login password
    bool refuseButton = false;         // answer 160 to sets of ".gui.button"
    std::string tableFile;             // resource table; empty: built-in defaults
    std::string logFile;               // JSON lines of every decoded request; empty: none
    std::optional<std::uint16_t> telnetPort = 23;  // none: no telnet service; 0: any free port
    std::optional<std::uint16_t> rtspPort;  // none: no video service; 0: any free port
    std::optional<std::string> netbiosName;  // answer NetBIOS node-status queries under this name
    std::uint16_t netbiosPort = 137;
    std::optional<std::string> dnssdName;    // announce _vexo-rovov._tcp under this service name
    bool hungRtsp = false;  // the RTSP port accepts and never answers (no video service)
    bool plainSdp = false;  // the session description without the sizes and rates of the media
    bool stillScene = false;  // the scene's warm blob stays in one place
    int sceneVariant = 0;     // which variant of the scene the video shows (0: the camera's own)
    std::optional<std::string> serial;  // the serial number the camera reports; none: the table's
    bool verbose = false;   // --verbose: the debug messages of every vexo.* category
    Misbehaviour misbehaviour = Misbehaviour::None;
    int slowMilliseconds = 1000;
};

struct CamsimOptionsResult {
    std::optional<CamsimOptions> options;  // none: print `message` and exit with `exitCode`
    std::string message;
    int exitCode = 0;
};

inline constexpr int kCamsimUsageError = 2;
inline constexpr int kCamsimListenError = 3;
inline constexpr int kCamsimTableError = 4;

CamsimOptionsResult ParseCamsimOptions(int argc, char** argv);
