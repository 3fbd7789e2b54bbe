// vexo-ctl record: a camera's stream recorded as the window records it (Matroska, the coded
// stream as it arrives), for a number of seconds or until interrupted.
#include "CtlCommand.h"
#include "CtlCommandLine.h"
#include "CtlVideoSession.h"
#include "NetworkResourceExchange.h"
#include "ResourceValue.h"

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int)
{
    interrupted = 1;
}

// A text resource of the camera; empty when it does not answer with a text.
std::string CameraText(const std::string& address, const char* path)
{
    ResourceValuePtr value;
    if (NetworkResourceGet(address, 0, path, value) != 0 || !value || value->type != kResourceTypeText ||
        !value->payload.text)
        return {};
    return value->payload.text;
}

// What the recording keeps to be read again: the camera and its temperature scale.
void DescribeCamera(CVMR_Capture& capture, const std::string& address)
{
    capture.Thermal().SetScale(CameraTemperatureScale(address));
    RecordingFacts facts;
    facts.address = address;
    facts.productName = CameraText(address, ".version.product.name");
    facts.serial = CameraText(address, ".version.product.serial");
    capture.SetRecordingFacts(facts);
}

}  // namespace

int RunRecord(const std::vector<std::string>& arguments)
{
    CtlVideoSession::Options options;
    std::string error;
    auto rest = TakeVideoOptions(arguments, options, error);
    const bool force = rest && std::erase(*rest, std::string("--force")) > 0;
    const bool picture = !(rest && std::erase(*rest, std::string("--no-picture-track")) > 0);
    const char* usage = "usage: vexo-ctl record ADDRESS FILE --seconds N [--force] [--no-picture-track] [--format NAME] "
                        "[--rtsp-port PORT]";
    if (!rest || rest->size() != 4 || (*rest)[2] != "--seconds") {
        std::fprintf(stderr, rest ? "%s\n" : "vexo-ctl: %s\n", rest ? usage : error.c_str());
        return kCtlUsageError;
    }
    char* end = nullptr;
    const long seconds = std::strtol((*rest)[3].c_str(), &end, 10);
    if ((*rest)[3].empty() || *end != '\0' || seconds < 1 || seconds > 86400) {
        std::fprintf(stderr, "vexo-ctl: --seconds needs a number from 1 to 86400\n");
        return kCtlUsageError;
    }
    options.address = (*rest)[0];
    const std::string& path = (*rest)[1];
    // Decided before the camera is asked for anything.
    if (const std::string problem = RecordFileProblem(path, force); !problem.empty()) {
        std::fprintf(stderr, "vexo-ctl: %s\n", problem.c_str());
        return kCtlUsageError;
    }

    CtlVideoSession session(options.rtspPort);
    if (!session.PlayUntilFirstPicture(options))
        return kCtlLocalFailure;
    CVMR_Capture& capture = session.capture();
    DescribeCamera(capture, options.address);
    capture.SetPictureTrack(picture);
    if (!capture.StartNetworkRecording(path)) {
        std::fprintf(stderr, "vexo-ctl: %s: the recording cannot be made\n", path.c_str());
        return kCtlLocalFailure;
    }
    std::signal(SIGINT, &OnInterrupt);
    std::signal(SIGTERM, &OnInterrupt);
    // The seconds count from the first frame the file keeps (the camera's next key frame).
    session.WaitUntil([&] { return interrupted != 0 || capture.NetworkRecordingHasBegun(); }, std::chrono::seconds(10));
    session.WaitUntil([] { return interrupted != 0; }, std::chrono::seconds(seconds));
    const NetworkRecording::Ending ending = capture.StopNetworkRecording();
    capture.TearDown();
    if (ending == NetworkRecording::Ending::NoPicture) {
        std::fprintf(stderr, "vexo-ctl: %s: no picture arrived; no file was written\n", options.address.c_str());
        return kCtlLocalFailure;
    }
    if (session.Ended()) {
        std::fprintf(stderr, "vexo-ctl: %s: the stream ended early (%s); %s is complete up to there\n",
                     options.address.c_str(), session.EndReason().c_str(), path.c_str());
        return kCtlLocalFailure;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}
