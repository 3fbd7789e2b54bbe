/*
 * Searches for cameras for a limited time and prints one line for each device found. The subnet
 * scan runs on its own thread while the DNS-SD browse runs on the calling one, and both work on
 * the device list of one DeviceRefresh. A timer thread clears the flag handed to the browse.
 * Product texts read on the way collect in ProductAnswers; only after both threads are joined are
 * the gaps filled and the devices printed.
 */
#include "CtlCommand.h"
#include "CtlTerminalText.h"

#include "CBonjourScanner.h"
#include "CameraLink.h"
#include "DeviceMenuLabels.h"
#include "DeviceRefresh.h"
#include "DeviceTextRead.h"
#include "DnsSdDiscovery.h"
#include "NetworkDiscovery.h"
#include "NetworkAdapters.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// An unset field means that no answer came, which is not the same as an empty text from the
// camera: the JSON output leaves the key out only for the former.
struct Product {
    std::optional<std::string> name;
    std::optional<std::string> serial;
};

// Product answers per address, from the scan's own reads and from reads of DNS-SD cameras.
class ProductAnswers {
public:
    // A failed read leaves no entry, so Known() stays false and RunDiscover asks that address once
    // more at the end. A path other than kProductNamePath is filed as the serial.
    void Note(const std::string& address, const std::string& path, const std::optional<std::string>& text)
    {
        if (!text)
            return;
        std::lock_guard lock(mutex_);
        Product& product = products_[address];
        (path == kProductNamePath ? product.name : product.serial) = text;
    }
    bool Known(const std::string& address)
    {
        std::lock_guard lock(mutex_);
        return products_.count(address) != 0;
    }
    // Returns a copy, so the caller holds nothing that the mutex guards. Looking up an unknown
    // address creates an empty entry and makes Known() true for it, so ask Known() first.
    Product Of(const std::string& address)
    {
        std::lock_guard lock(mutex_);
        return products_[address];
    }

private:
    // Guards products_, because the scan gets readProduct as its callback and runs on another
    // thread.
    std::mutex mutex_;
    std::map<std::string, Product> products_;
};

struct Options {
    int seconds = 0;  // 0: the default
    bool json = false;
};

// Strict: an unknown word, or --seconds without a value after it, refuses the whole line. A
// repeated --seconds keeps the last value.
std::optional<Options> ParseOptions(const std::vector<std::string>& arguments)
{
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--json") {
            options.json = true;
        } else if (arguments[i] == "--seconds" && i + 1 < arguments.size()) {
            try {
                std::size_t used = 0;
                options.seconds = std::stoi(arguments[++i], &used);
                // stoi stops at the first character that is no digit, so "10s" gives 10 with used
                // = 2 of 3 characters and is refused here.
                if (used != arguments[i].size() || options.seconds < 1 || options.seconds > 3600)
                    return std::nullopt;
            } catch (...) {
                // stoi throws when there is no number at all or when it does not fit an int.
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    return options;
}

// The scan listens up to two seconds per adapter; the browse gets two seconds beyond that.
int DefaultSeconds()
{
    // Three usable adapters give 2 * 3 + 2 = 8 seconds; with none, the browse still gets 2.
    int adapters = 0;
    for (const NetworkAdapterInfo& adapter : ReadNetworkAdapters())
        adapters += adapter.up && !adapter.loopback && !adapter.ipv4Addresses.empty();
    return 2 * adapters + 2;
}

std::string FoundBy(const CDevice& device)
{
    if (device.browseReply.serviceName.empty())
        return "scan";
    // A scan answer at a DNS-SD camera's address switched it to the older generation.
    return device.useFrameHeader == 0 ? "dns-sd+scan" : "dns-sd";
}

void Print(const CDevice& device, const std::string& label, const Product& product, bool json)
{
    const std::string address = device.address;
    if (json) {
        QJsonObject line{{"label", QString::fromStdString(label)},
                         {"address", QString::fromStdString(address)},
                         {"found", QString::fromStdString(FoundBy(device))},
                         {"name", QString::fromStdString(device.name)}};
        if (product.name)
            line.insert("product", QString::fromStdString(*product.name));
        if (product.serial)
            line.insert("serial", QString::fromStdString(*product.serial));
        std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
        return;
    }
    // A missing text still prints as an empty column, so each line keeps its five fields.
    std::printf("%s\t%s\t%s\t%s\t%s\n", EscapeForTerminal(label).c_str(), EscapeForTerminal(address).c_str(),
                FoundBy(device).c_str(), EscapeForTerminal(product.name.value_or("")).c_str(),
                EscapeForTerminal(product.serial.value_or("")).c_str());
}

}  // namespace

int RunDiscover(const std::vector<std::string>& arguments)
{
    const std::optional<Options> options = ParseOptions(arguments);
    if (!options) {
        std::fprintf(stderr, "vexo-ctl: usage: vexo-ctl discover [--seconds N] [--json] (N from 1 to 3600)\n");
        return kCtlUsageError;
    }
    const int seconds = options->seconds > 0 ? options->seconds : DefaultSeconds();

    auto menu = std::make_shared<DeviceMenuLabels>();
    auto refresh = std::make_shared<DeviceRefresh>(menu);
    CameraLink link([] { return nullptr; });
    ProductAnswers products;
    // Captures link and products by reference, so the scan thread must be joined before this
    // function returns.
    const auto readProduct = [&](CDevice& device, const std::string& path) {
        const auto text = ReadDeviceText(device, link, path);
        products.Note(device.address, path, text);
        return text;
    };
    UseSubnetScan(*refresh, readProduct);

    std::thread scan([refresh] { refresh->ScanNetworks(); });
    std::atomic<bool> browsing{true};
    std::thread timer([&browsing, seconds] {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        browsing = false;
    });
    // The window's browse, without the neighbour-cache flush.
    DnsSdDiscovery dnssd(std::make_unique<CBonjourScanner>(), refresh->devices(), refresh->menu());
    dnssd.RunBrowseLoop(browsing);
    timer.join();
    // The timer ends only the browse. A scan that takes longer than the given seconds is waited
    // for here.
    scan.join();

    std::vector<std::shared_ptr<CDevice>> found;
    // The devices are gathered first, so the slow reads below happen outside ForEach.
    refresh->devices().ForEach([&](CDevice& device) { found.push_back(refresh->devices().Hold(&device)); });
    for (const auto& device : found) {
        // DNS-SD cameras are asked for their product too, as rule P would.
        if (!device->address.empty() && !products.Known(device->address)) {
            // The serial is asked for only after the name was answered, which saves a second wait
            // on a silent camera.
            if (readProduct(*device, kProductNamePath))
                readProduct(*device, kProductSerialPath);
        }
        const std::string label = menu->Label(device->menuId).value_or(device->name);
        Print(*device, label, products.Of(device->address), options->json);
    }
    return 0;
}
