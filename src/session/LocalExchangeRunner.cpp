/*
 * Runs one request block through a capture driver made for that call, then turns the result and
 * the answer bytes into a status text. An empty text leaves the status bar as it was.
 */
#include "LocalExchangeRunner.h"

#include "IFrameServices.h"
#include "LinkResult.h"
#include "LocalChannelText.h"
#include "LocalRequestBlock.h"
#include "LocalResourceChannel.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cctype>
#include <cerrno>

LocalExchangeRunner::LocalExchangeRunner(IFrameServices& frame)
    : frame_(frame),
      exchange_([](std::uint32_t length, ILocalCaptureDriver& driver, std::uint8_t* block) {
          return LocalResourceExchange(length, &driver, block);
      })
{
}

int LocalExchangeRunner::Run(const LocalCaptureFacts& facts, std::uint32_t length, std::uint8_t* block)
{
    LinuxCaptureDriver driver(facts);
    // A length above kLocalBlockSize is cut to it; a shorter one passes unchanged.
    const int result = exchange_(std::min<std::uint32_t>(length, kLocalBlockSize), driver, block);
    Report(result, facts, block);
    return result;
}

void LocalExchangeRunner::Report(int result, const LocalCaptureFacts& facts, const std::uint8_t* block)
{
    const std::string text = LocalExchangeStatusText(result, facts, block);
    if (text.empty())
        return;
    // With no application object there is no thread to compare with, so the text is set directly.
    const QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() == application->thread())
        frame_.SetStatusText(text);
    else
        frame_.PostToUiThread([frame = &frame_, text] { frame->SetStatusText(text); });
}

std::string LocalExchangeStatusText(int result, const LocalCaptureFacts& facts, const std::uint8_t* block)
{
    // A negative result is settled before the block is read, so the answer bytes matter only after
    // an exchange that went through.
    if (result < 0)
        return "Nothing reached the camera: " + LocalFailureReason(result, LocalChannelNode(facts));
    const std::uint8_t* answer = block + kLocalMessageOffset;
    // Both leading message bytes must be zero to count as no answer: 0, 0 gives the text, while 0,
    // 1 gives an empty one.
    if (facts.hasExtensionUnit && answer[0] == 0 && answer[1] == 0)
        return "The camera did not answer";
    if (!facts.hasExtensionUnit && !facts.avcDeviceNode.empty()) {
        std::string reason = AvcNoAnswerReason(block);
        // Only a non-empty reason has a first letter to capitalise; the unsigned char cast keeps
        // negative char values out of toupper, where they would be undefined.
        if (!reason.empty())
            reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
        return reason;
    }
    return {};
}
