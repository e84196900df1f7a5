/*
 * Emulates one or more devices over TCP listeners, UDP discovery sockets and a pseudo-terminal,
 * answering command frames from a memory image kept for each device. A background thread polls
 * every descriptor, waking through a pipe whenever the set changes. It accepts clients, answers
 * discovery datagrams with an announcement, and gathers stream bytes for each descriptor until a
 * whole frame is in. HandleFrame then logs the frame, applies any injected fault, builds the reply
 * with BuildReply and writes it back. The devices, sockets, pending bytes and frame log all sit
 * under mutex_, which is released around reads, sleeps and frame handling; each time the lock is
 * taken again the code rechecks that the link still exists. Tests seed devices, start a transport
 * and then read the frame log with Frames or WaitForFrames.
 */
#include "support/DeviceEmulator.h"

#include "support/EmulatedCommands.h"

#include "platform/FirmwareLoader.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace olvo::test {

namespace {

// Wire length of the frame that begins a buffer (0xF0 first); 0 while too few
// bytes have arrived to tell.
size_t FrameLengthOf(const std::vector<uint8_t>& b, size_t start)
{
    // With fewer than four bytes, the command byte at offset 3 has not arrived yet.
    if (b.size() - start < 4) {
        return 0;
    }
    // Most commands have a fixed length, and the default of 13 matches what CommandFrame builds.
    switch (b[start + 3]) {
    case 10: return 14;
    case 39: return 23;
    case 65: return 26;
    case 67: return 21;
    // These frames carry their own length in bytes 7 and 8, plus 10. For example, 0x01 0x00 gives
    // 266, which needs nine bytes before it can be read.
    case 21:
    case kLoaderWrite:
        if (b.size() - start < 9) {
            return 0;
        }
        return static_cast<size_t>(b[start + 7]) * 256 + b[start + 8] + 10;
    default: return 13;
    }
}

// A device without a usage lock acknowledges its commands as unknown ones.
size_t ReplyLengthOf(const std::vector<uint8_t>& frame, bool usageLock)
{
    if (IsLoaderCommand(frame[3])) {
        return kLoaderReplySize;
    }
    switch (frame[3]) {
    case 0: return 30;
    case 15: return 13;
    // The read reply holds the requested count plus 5 framing bytes. For example, 0x00 0x40 gives
    // 69 bytes, and BuildReply fills the 64 bytes between the header and the end byte.
    case 20: return static_cast<size_t>(frame[7]) * 256 + frame[8] + 5;
    case 22: return 17;
    case 27: return 69;
    case 38: return 67;
    case 40: return 29;
    case 64: return 13;
    // Without a usage lock, these commands get only the five-byte reply.
    case 66: return usageLock ? 16 : 5;
    case 67: return usageLock ? 13 : 5;
    default: return 5;
    }
}

// A 24-bit address, high byte first: 00 20 00 is 8192.
uint32_t AddressOf(const std::vector<uint8_t>& frame)
{
    return (static_cast<uint32_t>(frame[4]) << 16) | (static_cast<uint32_t>(frame[5]) << 8) | frame[6];
}

// write may accept only part of the buffer, so the loop goes on from where it stopped. It stops at
// the first error or zero-byte write.
void WriteAll(int fd, const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

} // namespace

// The per-device state, read and changed only under mutex_.
struct DeviceEmulator::Device {
    EmulatedIdentity identity;
    std::vector<uint8_t> memory = std::vector<uint8_t>(kEmulatedMemorySize, 0);
    // Copied whole into the reply to command 27, apart from the lock bits of row 61.
    std::array<uint8_t, 64> status{};
    EmulatedUsageLock usageLock;
    EmulatorFault fault = EmulatorFault::None;
    // HandleFrame decrements this only while it is above zero, so -1 leaves the fault on until it
    // is set again.
    int faultFrames = -1;
    int delayMs = 0;
    // The number of matching frames that pass unfaulted before the fault starts.
    int faultAfter = 0;
    // A command outside a non-empty list counts toward neither faultAfter nor faultFrames.
    std::vector<uint8_t> faultCommands;  // empty: every command
    // The loader: its mode, a protected flash, the image being written and
    // the last image taken whole.
    bool loaderMode = false;
    bool flashProtected = false;
    // Erase fills this with 0xFF, writes land in it, and finish checks its CRC before it becomes
    // firmware.
    std::vector<uint8_t> flashing;
    std::vector<uint8_t> firmware;
};

// Device 0 exists from construction, so index 0 is always valid. AddDevice appends after it.
DeviceEmulator::DeviceEmulator(EmulatedIdentity device0)
{
    devices_.push_back(std::make_unique<Device>());
    devices_.back()->identity = std::move(device0);
}

DeviceEmulator::~DeviceEmulator() { Stop(); }

// Returns the index of the new device, which is what the Start calls and setters take.
int DeviceEmulator::AddDevice(EmulatedIdentity identity)
{
    std::lock_guard lock(mutex_);
    devices_.push_back(std::make_unique<Device>());
    devices_.back()->identity = std::move(identity);
    return static_cast<int>(devices_.size()) - 1;
}

// Callers hold mutex_. The thread starts once, after the pipe exists, so Run always has
// wakePipe_[0] to poll. After Stop has joined, a later Start creates the thread again.
void DeviceEmulator::EnsureThread()
{
    if (thread_.joinable()) {
        return;
    }
    if (::pipe(wakePipe_) != 0) {
        return;
    }
    stopping_ = false;
    thread_ = std::thread([this] { Run(); });
}

// A byte on the pipe makes Run's poll return, so it rebuilds its descriptor list with any new
// socket.
void DeviceEmulator::Wake()
{
    if (wakePipe_[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] ssize_t n = ::write(wakePipe_[1], &c, 1);
    }
}

uint16_t DeviceEmulator::StartTcp() { return StartTcp(0); }

namespace {

// A socket of the kind bound to host:port; -1 on failure. Port 0 lets the
// system pick; the port bound is left in `port`.
int BoundSocket(int type, const std::string& host, uint16_t& port)
{
    // A socket of the given type, not inherited across exec.
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    // Lets a port freed a moment ago be bound again at once.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    socklen_t len = sizeof addr;
    // Any failed step closes the socket. Only streams listen, and getsockname reads back the port
    // the system chose when 0 was asked for.
    if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        (type == SOCK_STREAM && ::listen(fd, 8) != 0) ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

} // namespace

// Returns 0 for a bad index, for a device that already has a listener, or for a bind failure.
uint16_t DeviceEmulator::StartTcp(int device, const std::string& host, uint16_t port)
{
    std::lock_guard lock(mutex_);
    if (device < 0 || device >= static_cast<int>(devices_.size())) {
        return 0;
    }
    for (const auto& [fd, d] : listeners_) {
        if (d == device) {
            return 0;
        }
    }
    const int fd = BoundSocket(SOCK_STREAM, host, port);
    if (fd < 0) {
        return 0;
    }
    // Registered before the wake, so the next poll includes it.
    listeners_[fd] = device;
    EnsureThread();
    Wake();
    return port;
}

// Unlike StartTcp, this allows several discovery sockets for one device.
uint16_t DeviceEmulator::StartDiscovery(int device, const std::string& host, uint16_t port)
{
    std::lock_guard lock(mutex_);
    if (device < 0 || device >= static_cast<int>(devices_.size())) {
        return 0;
    }
    const int fd = BoundSocket(SOCK_DGRAM, host, port);
    if (fd < 0) {
        return 0;
    }
    discovery_[fd] = device;
    EnsureThread();
    Wake();
    return port;
}

// Builds a 26-byte announcement: 0x90 at 0, the model code at 2 (255 in loader mode), the unique
// id from 3, a 16-byte space-padded name from 9, and a checksum at 25.
std::vector<uint8_t> DeviceEmulator::Announcement(int device) const
{
    std::lock_guard lock(mutex_);
    const EmulatedIdentity& id = devices_.at(static_cast<size_t>(device))->identity;
    std::vector<uint8_t> a(26, 0);
    a[0] = 0x90;
    a[2] = devices_.at(static_cast<size_t>(device))->loaderMode ? 255 : id.modelCode;
    std::copy(id.uniqueId.begin(), id.uniqueId.end(), a.begin() + 3);
    std::string name = id.name;
    name.resize(16, ' ');
    std::copy(name.begin(), name.end(), a.begin() + 9);
    unsigned sum = 0;
    for (int i = 0; i < 25; ++i) {
        sum += a[static_cast<size_t>(i)];
    }
    // The low byte of the sum of bytes 0 to 24: a sum of 0x1F3 stores 0xF3.
    a[25] = static_cast<uint8_t>(sum & 0xFF);
    return a;
}

// Sends from an ephemeral port bound on fromHost to the loopback address. Returns true only when
// the whole datagram went out.
bool DeviceEmulator::SendAnnouncement(int device, uint16_t port, const std::string& fromHost)
{
    const std::vector<uint8_t> datagram = Announcement(device);
    uint16_t any = 0;
    const int fd = BoundSocket(SOCK_DGRAM, fromHost, any);
    if (fd < 0) {
        return false;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const ssize_t n = ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(fd);
    return n == static_cast<ssize_t>(datagram.size());
}

// The lock is held only to copy the name, because SetMemory takes mutex_ itself.
void DeviceEmulator::FillDefaultImage(int device)
{
    std::vector<uint8_t> settings(192, 0);
    std::string name;
    {
        std::lock_guard lock(mutex_);
        name = devices_.at(static_cast<size_t>(device))->identity.name;
    }
    name.resize(16, ' ');
    settings[1] = 1;  // firmware 1.0
    std::copy(name.begin(), name.end(), settings.begin() + 3);
    SetMemory(device, 0, settings);
    const auto programName = [](const std::string& text) {
        std::string padded = text;
        padded.resize(16, ' ');
        return std::vector<uint8_t>(padded.begin(), padded.end());
    };
    SetMemory(device, 192, programName("CURRENT"));
    // The name of each of the 51 stored programs goes at 32768·(s+1) + 192; program 1's name lands
    // at 32960.
    for (int s = 0; s < 51; ++s) {
        SetMemory(device, 32768u * static_cast<uint32_t>(s + 1) + 192, programName("PROGRAM " + std::to_string(s + 1)));
    }
}

void DeviceEmulator::FillFactoryImage(int device)
{
    std::lock_guard lock(mutex_);
    Device& d = *devices_.at(static_cast<size_t>(device));
    FillFactoryMemory(d.memory, d.identity.modelCode, d.identity.name);
}

// log_ is called from the poll thread while mutex_ is held, so it must not call emulator methods
// that lock.
void DeviceEmulator::SetLog(std::function<void(const std::string& line)> log)
{
    std::lock_guard lock(mutex_);
    log_ = std::move(log);
}

// Returns the path of the pseudo-terminal slave, or an empty string when serial is already open or
// any step fails.
std::string DeviceEmulator::StartSerial(SerialFraming framing)
{
    std::lock_guard lock(mutex_);
    if (masterFd_ >= 0) {
        return {};
    }
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) {
        return {};
    }
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        ::close(master);
        return {};
    }
    const char* name = ::ptsname(master);
    std::string path = name ? name : "";
    // Holding the slave open keeps the master readable while the link closes
    // and reopens its port; raw mode so that no byte is translated.
    const int slave = path.empty() ? -1 : ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        ::close(master);
        return {};
    }
    termios tio{};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    masterFd_ = master;
    slaveFd_ = slave;
    framing_ = framing;
    EnsureThread();
    Wake();
    return path;
}

// The caller holds mutex_. Bytes pending for the master are dropped with it.
void DeviceEmulator::CloseSerialLocked()
{
    if (masterFd_ >= 0) {
        pending_.erase(masterFd_);
        ::close(masterFd_);
        masterFd_ = -1;
    }
    if (slaveFd_ >= 0) {
        ::close(slaveFd_);
        slaveFd_ = -1;
    }
}

// A serial device that vanishes: ReadFrom and HandleFrame see that masterFd_ no longer matches and
// stop.
void DeviceEmulator::VanishSerial()
{
    std::lock_guard lock(mutex_);
    CloseSerialLocked();
    Wake();
}

// stopping_ is set and the pipe written before the join, so the blocked poll returns and Run sees
// the flag. The lock is not held across the join because Run takes it. Descriptors close only
// after the join, so the thread never polls a closed one.
void DeviceEmulator::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    Wake();
    if (thread_.joinable()) {
        thread_.join();
    }
    std::lock_guard lock(mutex_);
    for (const auto& [fd, device] : clients_) {
        ::close(fd);
    }
    clients_.clear();
    pending_.clear();
    for (auto* sockets : {&listeners_, &discovery_}) {
        for (const auto& [fd, device] : *sockets) {
            ::close(fd);
        }
        sockets->clear();
    }
    CloseSerialLocked();
    for (int& fd : wakePipe_) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
}

// Always returns length bytes; those past the end of memory read as zero.
std::vector<uint8_t> DeviceEmulator::Memory(int device, uint32_t address, size_t length) const
{
    std::lock_guard lock(mutex_);
    const auto& mem = devices_.at(static_cast<size_t>(device))->memory;
    std::vector<uint8_t> out(length, 0);
    for (size_t i = 0; i < length && address + i < mem.size(); ++i) {
        out[i] = mem[address + i];
    }
    return out;
}

// Bytes past the end of memory are dropped.
void DeviceEmulator::SetMemory(int device, uint32_t address, std::span<const uint8_t> bytes)
{
    std::lock_guard lock(mutex_);
    auto& mem = devices_.at(static_cast<size_t>(device))->memory;
    for (size_t i = 0; i < bytes.size() && address + i < mem.size(); ++i) {
        mem[address + i] = bytes[i];
    }
}

void DeviceEmulator::SetStatus(int device, const std::array<uint8_t, 64>& status)
{
    std::lock_guard lock(mutex_);
    devices_.at(static_cast<size_t>(device))->status = status;
}

void DeviceEmulator::SetUsageLock(int device, const EmulatedUsageLock& lock)
{
    std::lock_guard guard(mutex_);
    devices_.at(static_cast<size_t>(device))->usageLock = lock;
}

EmulatedUsageLock DeviceEmulator::UsageLock(int device) const
{
    std::lock_guard guard(mutex_);
    return devices_.at(static_cast<size_t>(device))->usageLock;
}

// Builds a fixed 13-byte frame: 0xF0, 0x90, address, command, eight parameter bytes, then 0xF7.
// Parameters beyond eight are dropped.
std::vector<uint8_t> CommandFrame(uint8_t address, uint8_t command, std::initializer_list<uint8_t> params)
{
    // Eight parameter bytes, zeros after the ones given.
    std::vector<uint8_t> frame(13, 0);
    frame[0] = 0xF0;
    frame[1] = 0x90;
    frame[2] = address;
    frame[3] = command;
    std::copy_n(params.begin(), std::min<size_t>(params.size(), 8), frame.begin() + 4);
    frame[12] = 0xF7;
    return frame;
}

// Noise entries are included, since they hold bytes as well.
std::vector<std::vector<uint8_t>> DeviceEmulator::TakeFrameBytes()
{
    std::lock_guard lock(mutex_);
    std::vector<std::vector<uint8_t>> out;
    for (const EmulatedFrame& f : frames_) {
        out.push_back(f.bytes);
    }
    frames_.clear();
    return out;
}

void DeviceEmulator::SetAddress(int device, uint8_t address)
{
    std::lock_guard lock(mutex_);
    devices_.at(static_cast<size_t>(device))->identity.address = address;
}

std::vector<EmulatedFrame> DeviceEmulator::Frames() const
{
    std::lock_guard lock(mutex_);
    return frames_;
}

void DeviceEmulator::ClearFrames()
{
    std::lock_guard lock(mutex_);
    frames_.clear();
}

// Counts every logged entry since the last clear, noise included. Returns false on timeout.
bool DeviceEmulator::WaitForFrames(size_t count, int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    return framesChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&] { return frames_.size() >= count; });
}

void DeviceEmulator::SetLoaderMode(int device, bool on)
{
    std::lock_guard lock(mutex_);
    devices_.at(static_cast<size_t>(device))->loaderMode = on;
}

bool DeviceEmulator::LoaderMode(int device) const
{
    std::lock_guard lock(mutex_);
    return devices_.at(static_cast<size_t>(device))->loaderMode;
}

void DeviceEmulator::SetFlashProtected(int device, bool on)
{
    std::lock_guard lock(mutex_);
    devices_.at(static_cast<size_t>(device))->flashProtected = on;
}

std::vector<uint8_t> DeviceEmulator::Firmware(int device) const
{
    std::lock_guard lock(mutex_);
    return devices_.at(static_cast<size_t>(device))->firmware;
}

// Clearing faultCommands makes the fault apply to every command.
void DeviceEmulator::SetFault(int device, EmulatorFault fault, int frames, int delayMs, int after)
{
    std::lock_guard lock(mutex_);
    Device& d = *devices_.at(static_cast<size_t>(device));
    d.faultAfter = after;
    d.fault = fault;
    d.faultFrames = frames;
    d.delayMs = delayMs;
    d.faultCommands.clear();
}

// A fault limited to the listed commands, with no delay.
void DeviceEmulator::SetFault(int device, EmulatorFault fault, const std::vector<uint8_t>& commands, int frames,
                              int after)
{
    std::lock_guard lock(mutex_);
    Device& d = *devices_.at(static_cast<size_t>(device));
    d.faultAfter = after;
    d.fault = fault;
    d.faultFrames = frames;
    d.delayMs = 0;
    d.faultCommands = commands;
}

void DeviceEmulator::Run()
{
    for (;;) {
        // Rebuilt on each pass, so descriptors added or removed by other threads count from the
        // next wake.
        std::vector<pollfd> fds;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
            fds.push_back({wakePipe_[0], POLLIN, 0});
            for (auto* sockets : {&listeners_, &discovery_}) {
                for (const auto& [fd, device] : *sockets) {
                    fds.push_back({fd, POLLIN, 0});
                }
            }
            if (masterFd_ >= 0) {
                fds.push_back({masterFd_, POLLIN, 0});
            }
            for (const auto& [fd, device] : clients_) {
                fds.push_back({fd, POLLIN, 0});
            }
        }
        // An infinite wait; a failed poll, an interrupted one for example, just tries again.
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            continue;
        }
        for (const pollfd& p : fds) {
            if (p.revents == 0) {
                continue;
            }
            // Drains the wake bytes, whose only job was to end the poll.
            if (p.fd == wakePipe_[0]) {
                char buf[64];
                [[maybe_unused]] ssize_t n = ::read(p.fd, buf, sizeof buf);
                continue;
            }
            std::unique_lock lock(mutex_);
            if (const auto listener = listeners_.find(p.fd); listener != listeners_.end()) {
                // The client serves the same device as the listener it came through.
                const int client = ::accept4(p.fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) {
                    clients_[client] = listener->second;
                }
                continue;
            }
            if (const auto responder = discovery_.find(p.fd); responder != discovery_.end()) {
                const int device = responder->second;
                // Unlocked first, because Announcement takes mutex_.
                lock.unlock();
                AnswerDiscovery(p.fd, device);
                continue;
            }
            // The descriptor may have been closed since poll returned, so it is read only while it
            // is still registered.
            const bool serial = p.fd == masterFd_;
            const bool client = clients_.count(p.fd) != 0;
            lock.unlock();
            if (serial || client) {
                ReadFrom(p.fd, serial);
            }
        }
    }
}

void DeviceEmulator::ReadFrom(int fd, bool serial)
{
    uint8_t buf[4096];
    // The read happens outside the lock, so a slow peer does not block other threads.
    const ssize_t n = ::read(fd, buf, sizeof buf);
    std::unique_lock lock(mutex_);
    if (n <= 0) {
        // Peer gone (TCP) or no slave open (pseudo-terminal): forget the stream.
        if (!serial) {
            clients_.erase(fd);
            pending_.erase(fd);
            ::close(fd);
        } else {
            lock.unlock();
            // Serial is not closed here; the loop waits 5 ms before Run polls again.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return;
    }
    std::vector<uint8_t>& in = pending_[fd];
    in.insert(in.end(), buf, buf + n);
    for (;;) {
        // Looked up again on each pass because the lock was dropped while the previous frame was
        // handled.
        std::vector<uint8_t>& b = pending_[fd];
        // A TCP client serves its listener's device, and plain serial serves device 0.
        int device = serial ? 0 : clients_[fd];
        size_t start = 0;
        size_t total = 0;
        // RS-485 adds a two-byte header: the top six bits of byte 0 are the id, and its low two
        // bits with byte 1 form a 10-bit length. For example, 0x0D 0x0D gives id 3 and length 269,
        // 271 bytes in all. If no device has that id, device is -1 and the frame is logged but not
        // answered; with duplicate ids the last one wins.
        if (serial && framing_ == SerialFraming::Rs485) {
            if (b.size() < 2) {
                return;
            }
            const int id = b[0] >> 2;
            const size_t length = (static_cast<size_t>(b[0] & 3) << 8) | b[1];
            if (b.size() < 2 + length) {
                return;
            }
            device = -1;
            for (size_t i = 0; i < devices_.size(); ++i) {
                if (devices_[i]->identity.rs485Id == id) {
                    device = static_cast<int>(i);
                }
            }
            // HandleFrame drops these two header bytes from the frame but logs the whole wire.
            start = 2;
            total = 2 + length;
        } else {
            // Bytes before the next frame start take no part in a frame; they
            // are logged as they came, so a test of the wire bytes sees them.
            const auto f0 = std::find(b.begin(), b.end(), uint8_t{0xF0});
            if (f0 != b.begin()) {
                EmulatedFrame noise;
                noise.bytes.assign(b.begin(), f0);
                frames_.push_back(std::move(noise));
                framesChanged_.notify_all();
                b.erase(b.begin(), f0);
            }
            // b now starts with 0xF0 or is empty, and an empty buffer gives length 0 and waits for
            // more.
            const size_t length = FrameLengthOf(b, 0);
            if (length == 0 || b.size() < length) {
                return;
            }
            total = length;
        }
        std::vector<uint8_t> wire(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(total));
        // The frame leaves pending_ before the lock is dropped.
        b.erase(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(total));
        lock.unlock();
        HandleFrame(fd, serial, device, std::move(wire), start);
        lock.lock();
        if (serial ? masterFd_ != fd : clients_.count(fd) == 0) {
            return;  // the link went away while handling the frame
        }
    }
}

void DeviceEmulator::HandleFrame(int fd, bool serial, int device, std::vector<uint8_t> wire,
                                 size_t frameStart)
{
    std::unique_lock lock(mutex_);
    std::vector<uint8_t> frame(wire.begin() + static_cast<std::ptrdiff_t>(frameStart), wire.end());
    EmulatedFrame logged;
    // Every frame is logged, including frames that are then rejected or left unanswered.
    logged.device = device;
    logged.bytes = wire;
    logged.command = frame.size() > 3 ? frame[3] : 0;
    frames_.push_back(std::move(logged));
    framesChanged_.notify_all();

    // Frames with no device here or with broken framing get no reply.
    if (device < 0 || frame.size() < 5 || FrameLengthOf(frame, 0) != frame.size() || frame[0] != 0xF0 ||
        frame[1] != 0x90 || frame.back() != 0xF7) {
        return;  // not for a device here, or not a frame a device would take
    }
    Device& d = *devices_[static_cast<size_t>(device)];
    EmulatorFault fault = d.fault;
    const int delayMs = d.delayMs;
    // A filtered-out command runs clean. Otherwise, faultAfter lets frames through first. With
    // faultFrames 2, the first faulted frame counts down to 1 and the second to 0, which clears
    // d.fault, though that second frame is still faulted, so exactly two frames are hit.
    if (!d.faultCommands.empty() &&
        std::find(d.faultCommands.begin(), d.faultCommands.end(), frame[3]) == d.faultCommands.end()) {
        fault = EmulatorFault::None;
    } else if (fault != EmulatorFault::None && d.faultAfter > 0) {
        --d.faultAfter;
        fault = EmulatorFault::None;
    } else if (fault != EmulatorFault::None && d.faultFrames > 0 && --d.faultFrames == 0) {
        d.fault = EmulatorFault::None;
    }
    // What the log says of the frame: who got it, what it asked, what came of it.
    const auto logLine = [&](const std::string& outcome) {
        if (!log_) {
            return;
        }
        std::string line = d.identity.name + ": " + CommandName(frame[3]);
        char hex[4];
        for (size_t i = 4; i + 1 < frame.size() && i < 4 + 9; ++i) {
            std::snprintf(hex, sizeof hex, " %02X", frame[i]);
            line += hex;
        }
        if (frame.size() > 4 + 9 + 1) {
            line += " ..";
        }
        log_(line + " | " + outcome);
    };
    // The link closes without a reply, and the command is not applied.
    if (fault == EmulatorFault::DropLink) {
        logLine("link dropped");
        if (serial) {
            CloseSerialLocked();
        } else {
            clients_.erase(fd);
            pending_.erase(fd);
            ::shutdown(fd, SHUT_RDWR);
            ::close(fd);
        }
        return;
    }
    // Silence is kept here, before BuildReply, so memory stays unchanged.
    if (fault == EmulatorFault::Silent || (d.loaderMode && !IsLoaderCommand(frame[3]))) {
        logLine("not answered");
        return;
    }
    std::string changes;
    // The reply is built, and the command applied, before any corruption below, so a faulted reply
    // still changes memory.
    std::vector<uint8_t> reply = BuildReply(d, frame, &changes);
    logLine("answered " + std::to_string(reply.size()) + " bytes | " + changes);
    if (fault == EmulatorFault::WrongIdentify && frame[3] == 0) {
        reply[4] = 0x00;
    } else if (fault == EmulatorFault::ShortReply) {
        reply.pop_back();
    } else if (fault == EmulatorFault::LongReply) {
        reply.push_back(0xF7);
    } else if (fault == EmulatorFault::NoHeader) {
        reply[0] = 0x00;
    } else if (fault == EmulatorFault::WrongAddress) {
        ++reply[2];
    } else if (fault == EmulatorFault::WrongCommand) {
        ++reply[3];
    } else if (fault == EmulatorFault::NoEndByte) {
        reply.back() = 0x00;
    }
    // The delay runs unlocked; afterwards the link is checked again because it may have closed in
    // the meantime.
    lock.unlock();
    if (fault == EmulatorFault::LateReply) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    }
    lock.lock();
    const bool open = serial ? masterFd_ == fd : clients_.count(fd) != 0;
    if (open) {
        WriteAll(fd, reply);
    }
}

// The answer goes to the sender's own address and port.
void DeviceEmulator::AnswerDiscovery(int fd, int device)
{
    uint8_t buf[512];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) {
        return;
    }
    // Any datagram is taken as a discovery request and answered to its sender.
    const std::vector<uint8_t> a = Announcement(device);
    ::sendto(fd, a.data(), a.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
}

namespace {

// Four bytes, high byte first.
uint32_t Be32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

} // namespace

// reply[4] carries the status and reply[5] an extra byte; both stay 0 unless a case sets them.
void DeviceEmulator::LoaderReply(Device& d, const std::vector<uint8_t>& frame, std::vector<uint8_t>& reply,
                                 std::string* changes)
{
    const uint8_t* p = frame.data() + 4;
    uint8_t& status = reply[4];
    uint8_t& extra = reply[5];
    switch (frame[3]) {
    case kLoaderHello:
        status = d.loaderMode ? 1 : 0;
        extra = d.flashProtected ? 1 : 0;
        break;
    case kLoaderEnter:
        d.loaderMode = true;
        *changes = "loader mode";
        break;
    case kLoaderErase:
        if (d.flashProtected) {
            status = kFwFlashProtected;
        } else {
            // The image is sized to the requested length, capped at kFirmwareMaxImage, and filled
            // with 0xFF.
            d.flashing.assign(std::min<uint32_t>(Be32(p), kFirmwareMaxImage), 0xFF);
            *changes = "flash erased";
        }
        break;
    case kLoaderWrite: {
        // A 24-bit offset and a 16-bit length, with the data from frame byte 9. The length is
        // capped at the bytes actually present.
        const uint32_t offset = (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
        const size_t length = std::min<size_t>(static_cast<size_t>(p[3]) * 256 + p[4], frame.size() - 10);
        // A write outside the erased range fails without touching the image.
        if (offset + length > d.flashing.size()) {
            status = kFwWriteFailed;
            break;
        }
        uint8_t sum = 0;
        for (size_t i = 0; i < length; ++i) {
            d.flashing[offset + i] = p[5 + i];
            sum = static_cast<uint8_t>(sum + p[5 + i]);
        }
        // An 8-bit sum of the data: 0x80 and 0x90 give 0x10.
        extra = sum;
        break;
    }
    case kLoaderFinish:
        // The CRC of the whole image must match the four bytes sent.
        if (d.flashing.empty() || FirmwareCrc32(d.flashing) != Be32(p)) {
            status = kFwWriteFailed;
            break;
        }
        d.firmware = d.flashing;
        d.flashing.clear();
        d.loaderMode = false;
        // The version bytes from the finish frame go to memory bytes 1 and 2, where
        // FillDefaultImage stores 1.0.
        d.memory[1] = p[4];
        d.memory[2] = p[5];
        *changes = "firmware " + std::to_string(p[4]) + "." + std::to_string(p[5]) + " running";
        break;
    default:
        break;
    }
}

// Loader commands get a seven-byte reply. Every other command gets framing from ReplyLengthOf,
// fields for its command, and is then applied to memory.
std::vector<uint8_t> DeviceEmulator::BuildReply(Device& d, const std::vector<uint8_t>& frame, std::string* changes)
{
    const uint8_t command = frame[3];
    if (IsLoaderCommand(command)) {
        std::vector<uint8_t> reply{0xF0, 0x90, d.identity.address, command, 0, 0, 0xF7};
        std::string loaderChanges;
        LoaderReply(d, frame, reply, &loaderChanges);
        if (changes) {
            *changes = loaderChanges;
        }
        return reply;
    }
    EmulatedUsageLock& lock = d.usageLock;
    std::vector<uint8_t> reply(ReplyLengthOf(frame, lock.present), 0);
    reply[0] = 0xF0;
    reply[1] = 0x90;
    reply[2] = d.identity.address;
    reply[3] = command;
    reply.back() = 0xF7;
    switch (command) {
    case 0: {
        reply[4] = 0x90;
        std::copy(d.identity.uniqueId.begin(), d.identity.uniqueId.end(), reply.begin() + 6);
        reply[12] = d.identity.modelCode;
        std::string name = d.identity.name;
        name.resize(16, ' ');
        std::copy(name.begin(), name.end(), reply.begin() + 13);
        break;
    }
    case 20: {
        const uint32_t address = AddressOf(frame);
        const size_t length = reply.size() - 5;
        // Addresses past the end of memory leave zeros in the reply.
        for (size_t i = 0; i < length && address + i < d.memory.size(); ++i) {
            reply[4 + i] = d.memory[address + i];
        }
        break;
    }
    case 22:
        // The address in use: a static device uses the one it stores.
        std::copy(d.memory.begin() + 26, d.memory.begin() + 38, reply.begin() + 4);
        break;
    case 27: {
        constexpr size_t kLockRow = 61;
        constexpr uint8_t kLockBits = kUsageLockActive | kUsageLockLocked;
        std::copy(d.status.begin(), d.status.end(), reply.begin() + 4);
        // Only the lock bits of row 61 come from the usage lock, and they are cleared when no lock
        // is present; the row's other bits come from status.
        const uint8_t bits = lock.present ? static_cast<uint8_t>(lock.status & kLockBits) : 0;
        reply[4 + kLockRow] = static_cast<uint8_t>((d.status[kLockRow] & ~kLockBits) | bits);
        break;
    }
    case 65:
        ApplyUsageLockCommand(lock, frame);
        break;
    case 66:
        if (lock.present) {
            const std::array<uint8_t, 11> record = UsageLockRecord(lock);
            std::copy(record.begin(), record.end(), reply.begin() + 4);
        }
        break;
    case 67:
        if (lock.present) {
            reply[4] = ApplyUsageLockCommand(lock, frame);
        }
        break;
    default:
        break;
    }
    // This runs after the reply fields are filled, so a reply built from memory shows memory as it
    // was before this frame.
    const std::vector<MemoryChange> changed = ApplyDeviceCommand(d.memory, d.identity.modelCode, frame);
    if (changes) {
        *changes = DescribeChanges(changed);
    }
    return reply;
}

} // namespace olvo::test
