#pragma once
// A test double that behaves as one or more devices on a link.
//
// It speaks the device frame protocol over loopback TCP (a connection talks
// to the device whose listener accepted it) and over a pseudo-terminal, either with plain USB framing
// (device 0 answers) or with RS-485 framing (two-byte prefix of bus id and
// frame length; the device whose bus id the prefix names answers, several
// devices share the bus). It runs on a thread of its own, so the link objects
// can make their blocking reads on the test's thread.
//
// Each device keeps a memory image (settings at 0, current program at 192,
// FIRs at 8192 + 1536 c, stored program s at 32768 (s + 1) + 192) that memory
// reads (command 20) return and that every command changing the device
// changes where the program's image keeps the value (EmulatedCommands.h:
// memory writes, the channel commands, program store, recall and factory
// recall, the settings commands), answers identify (command 0) with its
// address, unique id, model code and name, the LAN read (22) with the address
// in its settings, a device with a usage lock its commands 65..67, and every
// other command with a reply of the length the request routine waits for. Replies begin F0 90 address command and end with F7; a memory
// read's data stand at reply bytes 4 .. 4 + L - 1, the status poll's 64 bytes
// at 4 .. 67.
//
// Every frame received is logged with its wire bytes (the RS-485 prefix
// included); bytes that begin no frame are logged on their own, for no
// device. Faults make a device stay silent, answer one byte short or long,
// answer identify without 0x90, answer a
// corrupt frame of the right length, answer late, or drop the link (TCP: the
// connection is closed; serial: the pseudo-terminal goes away).
//
// On the LAN a device can also answer discovery datagrams, or send its
// announcement to a port, as a device switched on would.
//
// A device can be put in loader mode (or asked into it by the firmware
// loader): it then answers only the loader's frames (platform/
// FirmwareLoader.h), announces model 255, erases and takes the firmware
// blocks and, after a finish whose CRC matches, keeps the image, takes its
// version into settings bytes 1 and 2 and runs again. Dropped in the middle,
// it stays in loader mode.
//
// Typical use:
//     DeviceEmulator emu({.address = 5});
//     uint16_t port = emu.StartTcp();            // 127.0.0.1, a free port
//     ... drive the real link classes ...
//     EXPECT_EQ(emu.Frames().at(0).bytes, ...);

#include "support/EmulatedCommands.h"

#include <array>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace olvo::test {

struct EmulatedIdentity {
    uint8_t address = 1;
    std::array<uint8_t, 6> uniqueId{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    uint8_t modelCode = 0;
    std::string name = "EMULATED";  // blank-padded to 16 characters
    int rs485Id = 1;
};

enum class SerialFraming { Usb, Rs485 };

enum class EmulatorFault {
    None,
    Silent,         // no reply at all
    ShortReply,     // the reply without its last byte
    LongReply,      // the reply followed by one extra byte
    WrongIdentify,  // identify replies carry 0x00 instead of 0x90 in byte 4
    LateReply,      // the reply after delayMs
    DropLink,       // TCP: close the connection; serial: remove the pseudo-terminal
    // Replies of the right length that are not the frame asked for:
    NoHeader,       // byte 0 is 0x00 instead of 0xF0
    WrongAddress,   // byte 2 is the device's address + 1
    WrongCommand,   // byte 3 is the command + 1
    NoEndByte,      // the last byte is 0x00 instead of 0xF7
};

struct EmulatedFrame {
    int device = -1;             // the device that received it; -1 none on the bus, or no frame
    std::vector<uint8_t> bytes;  // as received on the wire
    uint8_t command = 0;
};

constexpr uint32_t kEmulatedMemorySize = 32768u * 52u;

// A command with eight parameter bytes as a device receives it on TCP or USB:
// F0 90 address command p1..p8 F7, the parameters not given being 0.
std::vector<uint8_t> CommandFrame(uint8_t address, uint8_t command, std::initializer_list<uint8_t> params);

class DeviceEmulator {
public:
    explicit DeviceEmulator(EmulatedIdentity device0 = {});
    ~DeviceEmulator();
    DeviceEmulator(const DeviceEmulator&) = delete;
    DeviceEmulator& operator=(const DeviceEmulator&) = delete;

    // Adds a device (a further member of the RS-485 bus); returns its index.
    int AddDevice(EmulatedIdentity identity);

    // Listens on 127.0.0.1 on a port the system picks; returns it, 0 on failure.
    // Connections there talk to device 0.
    uint16_t StartTcp();
    // The device listens on its own host and port (port 0: the system picks;
    // tests keep host 127.0.0.1). Several devices make several LAN devices.
    uint16_t StartTcp(int device, const std::string& host = "127.0.0.1", uint16_t port = 0);
    // The device answers every datagram on host:port with its announcement
    // (the answer to a discovery broadcast); returns the port, 0 on failure.
    uint16_t StartDiscovery(int device, const std::string& host = "127.0.0.1", uint16_t port = 0);
    // The 26 announcement bytes of the device: 0x90, model, unique id, name, checksum.
    std::vector<uint8_t> Announcement(int device) const;
    // Sends the device's announcement from fromHost to 127.0.0.1:port.
    bool SendAnnouncement(int device, uint16_t port, const std::string& fromHost = "127.0.0.1");
    // A plausible memory image: name and firmware 1.0 in the settings, names
    // of the current and every stored program.
    void FillDefaultImage(int device);
    // The memory of a device of its model fresh from the factory (factory
    // settings with its name, the factory program everywhere, flat FIRs).
    void FillFactoryImage(int device);
    // Called with one line for every frame a device received: the device,
    // the command and its parameters, whether and how long it answered, and
    // the bytes of its memory the command changed. Runs on the emulator's
    // thread; set before the emulator starts.
    void SetLog(std::function<void(const std::string& line)> log);
    // Opens a pseudo-terminal; returns the path a serial link opens, empty on failure.
    std::string StartSerial(SerialFraming framing);
    // Removes the pseudo-terminal, as an unplugged adapter.
    void VanishSerial();
    // Stops the thread and closes everything; the destructor calls it.
    void Stop();

    std::vector<uint8_t> Memory(int device, uint32_t address, size_t length) const;
    void SetMemory(int device, uint32_t address, std::span<const uint8_t> bytes);
    void SetStatus(int device, const std::array<uint8_t, 64>& status);
    // The device's usage lock (EmulatedCommands.h); none at the start.
    void SetUsageLock(int device, const EmulatedUsageLock& lock);
    EmulatedUsageLock UsageLock(int device) const;
    // The address the device answers with (and gives in its identify reply).
    void SetAddress(int device, uint8_t address);

    std::vector<EmulatedFrame> Frames() const;
    void ClearFrames();
    // The wire bytes of every frame logged so far, and the log cleared.
    std::vector<std::vector<uint8_t>> TakeFrameBytes();
    // Waits until at least count frames were logged; false on time-out.
    bool WaitForFrames(size_t count, int timeoutMs) const;

    // Loader mode (see above); the flash can refuse to be erased.
    void SetLoaderMode(int device, bool on);
    bool LoaderMode(int device) const;
    void SetFlashProtected(int device, bool on);
    // The firmware image the device took last; empty before.
    std::vector<uint8_t> Firmware(int device) const;

    // After `after` more frames answered normally, the fault applies to the
    // next `frames` frames of the device (-1: until changed); then the device
    // behaves again.
    void SetFault(int device, EmulatorFault fault, int frames = -1, int delayMs = 0, int after = 0);
    // The same for the frames of `commands` only: the device's other frames
    // (its status polls among them) are answered and not counted.
    void SetFault(int device, EmulatorFault fault, const std::vector<uint8_t>& commands, int frames = -1,
                  int after = 0);

private:
    struct Device;
    struct Stream;

    void EnsureThread();
    void Run();
    void Wake();
    void ReadFrom(int fd, bool serial);
    void HandleFrame(int fd, bool serial, int device, std::vector<uint8_t> wire, size_t frameStart);
    void CloseSerialLocked();
    std::vector<uint8_t> BuildReply(Device& d, const std::vector<uint8_t>& frame, std::string* changes);
    static void LoaderReply(Device& d, const std::vector<uint8_t>& frame, std::vector<uint8_t>& reply,
                            std::string* changes);
    void AnswerDiscovery(int fd, int device);

    mutable std::mutex mutex_;
    mutable std::condition_variable framesChanged_;
    std::vector<std::unique_ptr<Device>> devices_;
    std::vector<EmulatedFrame> frames_;
    std::function<void(const std::string&)> log_;
    std::map<int, std::vector<uint8_t>> pending_;  // unparsed bytes per fd
    std::map<int, int> listeners_;  // listening fd -> device
    std::map<int, int> discovery_;  // datagram fd -> device
    std::map<int, int> clients_;    // connection fd -> device
    int masterFd_ = -1;
    int slaveFd_ = -1;
    SerialFraming framing_ = SerialFraming::Usb;
    int wakePipe_[2] = {-1, -1};
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace olvo::test
