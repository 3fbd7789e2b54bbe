/*
 * Carries one request block at a time through the capture driver while the window stays
 * responsive. Run gathers the facts on the window's thread, lets the exchange work on a copied
 * block, copies the outcome back and hands it to Report, which words it for the status bar.
 */
#include "LocalExchangeRunner.h"

#include "IFrameServices.h"
#include "LinkResult.h"
#include "LocalChannelText.h"
#include "LocalRequestBlock.h"
#include "LocalResourceChannel.h"
#include "ResponsiveWait.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <array>
#include <cerrno>

LocalExchangeRunner::LocalExchangeRunner(FactsSource facts, IFrameServices& frame)
    : facts_(std::move(facts)),
      frame_(frame),
      exchange_([](std::uint32_t length, ILocalCaptureDriver& driver, std::uint8_t* block) {
          return LocalResourceExchange(length, &driver, block);
      }),
      wait_(&RunWhileResponsive)
{
}

int LocalExchangeRunner::Run(std::uint32_t length, std::uint8_t* block)
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (application != nullptr && QThread::currentThread() != application->thread())
        return kLinkGeneralFailure;
    const LocalCaptureFacts facts = facts_();
    // The wait below lets timers and posted work run, so Run can be entered again on this same
    // thread; the refused caller's block stays unchanged.
    if (busy_) {
        Report(-EBUSY, facts, block);
        return -EBUSY;
    }
    busy_ = true;
    // The helper thread works on its own copy: nothing it touches belongs to the window.
    std::array<std::uint8_t, kLocalBlockSize> copy{};
    length = std::min<std::uint32_t>(length, kLocalBlockSize);
    // The whole block is copied whatever the length, so the caller must supply kLocalBlockSize
    // bytes even for a short request.
    std::copy_n(block, kLocalBlockSize, copy.begin());
    const int result = wait_([&] {
        LinuxCaptureDriver driver(facts);
        return exchange_(length, driver, copy.data());
    });
    busy_ = false;
    std::copy(copy.begin(), copy.end(), block);
    Report(result, facts, block);
    return result;
}

void LocalExchangeRunner::Report(int result, const LocalCaptureFacts& facts, const std::uint8_t* block)
{
    const std::string text = LocalExchangeStatusText(result, facts, block);
    if (!text.empty())
        frame_.SetStatusText(text);
}

std::string LocalExchangeStatusText(int result, const LocalCaptureFacts& facts, const std::uint8_t* block)
{
    if (result < 0)
        return "Nothing reached the camera: " + LocalFailureReason(result, facts.extensionDeviceNode);
    // Two leading zero bytes count as no answer, but only when the camera has an extension unit.
    const std::uint8_t* answer = block + kLocalMessageOffset;
    if (facts.hasExtensionUnit && answer[0] == 0 && answer[1] == 0)
        return "The camera did not answer";
    return {};
}
