// vexo-ctl snapshot: one decoded frame of a camera's stream as BMP (the player's snapshot file)
// or PNG, by the file's extension.
#include "CtlCommand.h"
#include "CtlCommandLine.h"
#include "CtlVideoSession.h"
#include "RawSnapshot.h"

#include "AtomicFile.h"

#include <QBuffer>
#include <QImage>

#include <cstdio>

namespace {

std::optional<std::vector<std::uint8_t>> PngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        return std::nullopt;
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// The frame shown now as a PNG file at path, told as the video object tells its bitmap snapshot.
CVMR_Capture::SavedSnapshot SavePng(const CVMR_Capture& capture, const std::string& path)
{
    CVMR_Capture::SavedSnapshot saved;
    saved.frame = capture.CurrentFrame();
    const std::optional<std::vector<std::uint8_t>> file = PngOf(saved.frame.picture);
    if (saved.frame.picture.isNull() || !file) {
        saved.frame = {};
        return saved;
    }
    saved.problem = WriteFileAtomically(path, *file);
    if (saved.problem.empty())
        saved.bytes = file->size();
    return saved;
}

// Where the 16-bit counts of an IR raw snapshot go: beside FILE, as the window puts them.
std::string RawPathBeside(const std::string& path)
{
    const std::string stem = path.substr(0, path.size() - 4);
    return HasExtension(path, ".png") ? stem + "-16bit.png" : stem + ".png";
}

}  // namespace

int RunSnapshot(const std::vector<std::string>& arguments)
{
    CtlVideoSession::Options options;
    std::string error;
    const auto rest = TakeVideoOptions(arguments, options, error);
    if (!rest || rest->size() != 2) {
        std::fprintf(stderr, "vexo-ctl: %s\n", rest ? "usage: snapshot ADDRESS FILE [--format NAME]" : error.c_str());
        return kCtlUsageError;
    }
    options.address = (*rest)[0];
    const std::string& path = (*rest)[1];
    const bool png = HasExtension(path, ".png");
    if (!png && !HasExtension(path, ".bmp")) {
        std::fprintf(stderr, "vexo-ctl: the file must end in .bmp or .png\n");
        return kCtlUsageError;
    }
    CtlVideoSession session(options.rtspPort);
    if (!session.PlayUntilFirstPicture(options))
        return kCtlLocalFailure;
    // The picture and its counts (IR raw) come from the one frame shown now.
    const auto saved = png ? SavePng(session.capture(), path) : session.capture().SaveSnapshot(path);
    if (saved.frame.picture.isNull()) {
        std::fprintf(stderr, "vexo-ctl: %s: the picture cannot be taken\n", options.address.c_str());
        return kCtlLocalFailure;
    }
    if (saved.bytes == 0) {
        std::fprintf(stderr, "vexo-ctl: %s: %s\n", path.c_str(), saved.problem.c_str());
        return kCtlLocalFailure;
    }
    const CVideoRenderer::ShownFrame& shown = saved.frame;
    std::printf("%s\n", path.c_str());
    if (!shown.counts || shown.counts->IsEmpty())
        return 0;
    RawFrame raw = *shown.counts;
    // IR raw: the counts themselves too, without loss, with the camera's temperature scale.
    raw.scale = CameraTemperatureScale(options.address);
    const std::string rawPath = RawPathBeside(path);
    const auto rawFile = RawSnapshotPng(raw);
    if (const std::string reason = rawFile ? WriteFileAtomically(rawPath, *rawFile) : "cannot be made";
        !reason.empty()) {
        std::fprintf(stderr, "vexo-ctl: %s: %s\n", rawPath.c_str(), reason.c_str());
        return kCtlLocalFailure;
    }
    std::printf("%s\n", rawPath.c_str());
    return 0;
}
