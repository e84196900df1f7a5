// olvo_emulator: emulated devices on this computer, so that the program can
// be tried without hardware. LAN devices listen on 127.0.0.2, 127.0.0.3, ...
// on one TCP port (set it as Link/DeviceTcpPort in Settings.ini); a USB
// device and an RS-485 bus appear as pseudo-terminals (map them as
// [SerialPorts] COMn=<path>). Every device starts with its factory memory and
// keeps what the program sends it; --log prints a line for each frame it
// answers. Runs until interrupted.
//
//   olvo_emulator --lan 4 --lan 2 --usb 0 --rs485 4:3 [--port P] [--announce P] [--seconds N] [--log]
//   olvo_emulator --lan-many 32 4           (32 LAN devices of model 4)
//   olvo_emulator --lan 4 --usage-lock locked:SECRET   (a device that has locked itself)

#include "support/DeviceEmulator.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using olvo::test::DeviceEmulator;
using olvo::test::EmulatedIdentity;
using olvo::test::SerialFraming;

// Set by the signal handler and polled by the main loop every 100 ms.
std::atomic<bool> g_stop{false};
// Serialises output lines from the device threads that log through PrintLine.
std::mutex g_print;

// The devices answer on threads of their own: one line at a time.
void PrintLine(const std::string& line)
{
    std::lock_guard lock(g_print);
    // Flushes each line so that it appears at once even when the output is piped.
    std::cout << line << "\n" << std::flush;
}

// Only sets the flag; the loop sees it within one 100 ms sleep, and main returns 0.
void OnSignal(int) { g_stop = true; }

// 127.0.0.2 .. 127.0.0.254.
constexpr size_t kMaxLanDevices = 253;

// Prints the help and gives exit code 2 for any bad or incomplete argument.
int Usage()
{
    std::cerr << "usage: olvo_emulator [--lan MODEL]... [--lan-many COUNT MODEL] [--usb MODEL] [--rs485 MODEL:ID]...\n"
                 "                     [--port TCPPORT] [--announce UDPPORT] [--seconds N] [--log]\n"
                 "                     [--usage-lock off|active:PASSWORD|locked:PASSWORD]\n"
                 "  MODEL is a model code (0 2Q4, 1 4Q4, 2 2Q6, 3 3Q6, 4 4Q8, 32..36)\n"
                 "  LAN devices take 127.0.0.2, 127.0.0.3, ... (at most " << kMaxLanDevices << ")\n"
                 "  --log prints a line for every frame a device answers and the memory it changed\n"
                 "  --usage-lock gives every device a usage lock: not set (off), set with cycles and\n"
                 "    hours left (active), or used up so that the device is locked (locked); the\n"
                 "    password lifts it\n";
    return 2;
}

bool ParseModel(const std::string& text, int& model)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number, so "4x" and "" are rejected; only 0..4 and 32..36 are
    // accepted.
    if (end == text.c_str() || *end != '\0' || !((v >= 0 && v <= 4) || (v >= 32 && v <= 36))) {
        return false;
    }
    model = static_cast<int>(v);
    return true;
}

// The last two bytes of the unique id carry the serial, high byte first; serial 258 gives 0x01,
// 0x02. The address is always 1.
EmulatedIdentity Identity(int model, int serial, const std::string& name, int busId = 1)
{
    EmulatedIdentity id;
    id.address = 1;
    id.modelCode = static_cast<uint8_t>(model);
    id.uniqueId = {0x0E, 0x4D, 0x00, 0x00, static_cast<uint8_t>(serial >> 8), static_cast<uint8_t>(serial)};
    id.name = name;
    id.rs485Id = busId;
    return id;
}

std::string Hex(const std::array<uint8_t, 6>& id)
{
    std::string out;
    // Two hex digits plus the terminator; six bytes give 12 upper-case characters.
    char buf[3];
    for (uint8_t b : id) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        out += buf;
    }
    return out;
}

// "off", "active:PASSWORD" or "locked:PASSWORD" (at most 16 characters).
bool ParseUsageLock(const std::string& text, olvo::test::EmulatedUsageLock& lock)
{
    if (text == "off") {
        // "off" still gives every device a lock record, just one that is not set. When the option
        // is left out, usageLock keeps its default-constructed value.
        lock = olvo::test::EmulatedUsageLock{.present = true};
        return true;
    }
    const size_t colon = text.find(':');
    const std::string state = text.substr(0, colon);
    // Without a colon the password is empty, so the text is rejected.
    const std::string password = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    if ((state != "active" && state != "locked") || password.empty() || password.size() > 16) {
        return false;
    }
    lock = olvo::test::ActiveUsageLock(password, state == "locked");
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    std::vector<int> lan;
    int usb = -1;
    std::vector<std::pair<int, int>> rs485;
    unsigned port = 0;
    unsigned announce = 0;
    long seconds = -1;
    bool log = false;
    olvo::test::EmulatedUsageLock usageLock;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--log") {
            log = true;
            continue;
        }
        // Every option except --log takes a value, so a missing value ends with the usage text.
        if (i + 1 >= argc) {
            return Usage();
        }
        const std::string value = argv[++i];
        int model = 0;
        // An option whose value fails to parse falls through the chain to the final else and so to
        // the usage text.
        if (arg == "--lan" && ParseModel(value, model)) {
            lan.push_back(model);
        } else if (arg == "--lan-many" && i + 1 < argc && ParseModel(argv[i + 1], model)) {
            ++i;
            char* end = nullptr;
            const long count = std::strtol(value.c_str(), &end, 10);
            if (end == value.c_str() || *end != '\0' || count < 1 || count > static_cast<long>(kMaxLanDevices)) {
                return Usage();
            }
            lan.insert(lan.end(), static_cast<size_t>(count), model);
        } else if (arg == "--usb" && ParseModel(value, model)) {
            usb = model;
        } else if (arg == "--rs485" && value.find(':') != std::string::npos &&
                   ParseModel(value.substr(0, value.find(':')), model)) {
            // atoi gives 0 for text that is not a number, which the range check then rejects.
            const int id = std::atoi(value.substr(value.find(':') + 1).c_str());
            if (id < 1 || id > 32) {
                return Usage();
            }
            rs485.emplace_back(model, id);
        } else if (arg == "--port") {
            port = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
        } else if (arg == "--announce") {
            announce = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
        } else if (arg == "--usage-lock") {
            if (!ParseUsageLock(value, usageLock)) {
                return Usage();
            }
        } else if (arg == "--seconds") {
            // A negative value, like the default -1, means to run until interrupted.
            seconds = std::strtol(value.c_str(), nullptr, 10);
        } else {
            return Usage();
        }
    }
    if (lan.empty() && usb < 0 && rs485.empty()) {
        // With no device asked for, one LAN device of model 4 is started.
        lan.push_back(4);
    }
    if (port > 65535 || announce > 65535 || lan.size() > kMaxLanDevices) {
        return Usage();
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    int serial = 1;

    // LAN: one emulator, one device per loopback address, all on one port.
    DeviceEmulator lanBus(Identity(lan.empty() ? 4 : lan[0], serial, "LAN 1"));
    if (log) {
        lanBus.SetLog(PrintLine);
    }
    std::vector<std::string> lanHosts;
    for (size_t k = 0; k < lan.size(); ++k) {
        const int device = k == 0 ? 0 : lanBus.AddDevice(Identity(lan[k], serial + static_cast<int>(k),
                                                                   "LAN " + std::to_string(k + 1)));
        lanBus.FillFactoryImage(device);
        lanBus.SetUsageLock(device, usageLock);
        const std::string host = "127.0.0." + std::to_string(k + 2);
        // The port reported for the first device becomes the port for every later one, so all LAN
        // devices share it.
        const uint16_t bound = lanBus.StartTcp(device, host, static_cast<uint16_t>(port));
        if (bound == 0) {
            std::cerr << "cannot listen on " << host << ":" << port << "\n";
            return 1;
        }
        port = bound;
        lanBus.StartDiscovery(device, host, bound);
        lanHosts.push_back(host);
        std::cout << "LAN    model " << lan[k] << "  " << host << ":" << bound << "  unique id "
                  << Hex(Identity(lan[k], serial + static_cast<int>(k), "").uniqueId) << "\n";
    }
    // Serials run 1.. for LAN devices and then continue through USB and the RS-485 devices, so
    // each device gets its own unique id.
    serial += static_cast<int>(lan.size());

    std::unique_ptr<DeviceEmulator> usbPort;
    if (usb >= 0) {
        usbPort = std::make_unique<DeviceEmulator>(Identity(usb, serial++, "USB"));
        if (log) {
            usbPort->SetLog(PrintLine);
        }
        usbPort->FillFactoryImage(0);
        usbPort->SetUsageLock(0, usageLock);
        const std::string path = usbPort->StartSerial(SerialFraming::Usb);
        std::cout << "USB    model " << usb << "  " << path << "\n";
    }
    std::unique_ptr<DeviceEmulator> bus;
    for (size_t k = 0; k < rs485.size(); ++k) {
        const EmulatedIdentity id = Identity(rs485[k].first, serial++, "BUS " + std::to_string(rs485[k].second),
                                             rs485[k].second);
        // The first RS-485 device creates the bus emulator and later ones are added to it; the
        // serial port is opened once, after all of them exist.
        const int device = k == 0 ? (bus = std::make_unique<DeviceEmulator>(id), 0) : bus->AddDevice(id);
        if (k == 0 && log) {
            bus->SetLog(PrintLine);
        }
        bus->FillFactoryImage(device);
        bus->SetUsageLock(device, usageLock);
    }
    if (bus) {
        const std::string path = bus->StartSerial(SerialFraming::Rs485);
        for (const auto& [model, id] : rs485) {
            std::cout << "RS-485 model " << model << "  id " << id << "  " << path << "\n";
        }
    }
    if (!lan.empty()) {
        // The lines of the program folder's Settings.ini that reach these devices.
        std::cout << "Settings.ini:\n[Link]\nDeviceTcpPort=" << port << "\n[Discovery]\nDevicePort=" << port << "\n";
    }
    std::cout << std::flush;

    const auto start = std::chrono::steady_clock::now();
    // Backdated by 10 s so that the first announcement goes out on the first pass.
    auto lastAnnounce = start - std::chrono::seconds(10);
    while (!g_stop) {
        const auto now = std::chrono::steady_clock::now();
        if (seconds >= 0 && now - start >= std::chrono::seconds(seconds)) {
            break;
        }
        // A device switched on tells the program so, now and then.
        if (announce != 0 && now - lastAnnounce >= std::chrono::seconds(2)) {
            // Every 2 s each LAN device announces itself to the UDP port given with --announce,
            // using its own loopback host.
            for (size_t k = 0; k < lanHosts.size(); ++k) {
                lanBus.SendAnnouncement(static_cast<int>(k), static_cast<uint16_t>(announce), lanHosts[k]);
            }
            lastAnnounce = now;
        }
        // The 100 ms sleep sets how quickly a signal or the --seconds limit is noticed.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}
