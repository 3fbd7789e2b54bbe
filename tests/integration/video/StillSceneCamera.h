#pragma once

#include "TestProcess.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

// The simulator with its resource service and RTSP video, the scene's blob held still. Its
// first line reports the blob ("still-blob ir16-pixel=X,Y kelvin=K celsius=C"), the ready
// line follows.
class StillSceneCamera {
public:
    StillSceneCamera()
    {
        static std::atomic<int> counter{static_cast<int>(::getpid() * 7919 % 230)};
        for (int attempt = 0; attempt < 20 && !ready; ++attempt)
            ready = StartOn("127.0.0." + std::to_string(20 + counter++ % 230));
    }
    bool Ready() const { return ready; }
    const std::string& Address() const { return address; }
    const std::string& RtspPort() const { return rtspPort; }
    int BlobX() const { return blobX; }
    int BlobY() const { return blobY; }
    double BlobCelsius() const { return blobCelsius; }
    double BlobKelvin() const { return blobKelvin; }
    std::string Errors() const { return ReadFile(folder.File("err")); }
    // The temperature table as the operator sets it: off, or on in steps of 0.01 K; false when
    // the camera did not take it.
    bool SetTable(bool active) const
    {
        if (RunProgram(VEXO_CTL_PATH, {"set", address, ".tlut.active", "byte", active ? "1" : "0"}).exitStatus != 0)
            return false;
        return !active || RunProgram(VEXO_CTL_PATH, {"set", address, ".tlut.format", "int", "1"}).exitStatus == 0;
    }

private:
    bool StartOn(const std::string& candidate)
    {
        process = std::make_unique<ChildProcess>(
            VEXO_CAMSIM_PATH, std::vector<std::string>{"--address", candidate, "--rtsp-port", "0", "--still-scene", "--no-telnet"},
            folder.File("out"), folder.File("err"));
        static const std::regex readyLine(R"(still-blob ir16-pixel=(\d+),(\d+) kelvin=([0-9.]+) celsius=([0-9.-]+)\nready .* rtsp=[0-9.]+:(\d+)\n)");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            std::smatch found;
            const std::string output = ReadFile(folder.File("out"));
            if (std::regex_search(output, found, readyLine)) {
                address = candidate;
                blobX = std::stoi(found[1]);
                blobY = std::stoi(found[2]);
                blobKelvin = std::stod(found[3]);
                blobCelsius = std::stod(found[4]);
                rtspPort = found[5];
                return true;
            }
            if (process->WaitForExit(std::chrono::milliseconds(0)) != -1)
                break;  // the address is taken: the next one
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        process.reset();
        return false;
    }

    TemporaryFolder folder;
    std::unique_ptr<ChildProcess> process;
    std::string address;
    std::string rtspPort;
    bool ready = false;
    int blobX = 0;
    int blobY = 0;
    double blobKelvin = 0;
    double blobCelsius = 0;
};
