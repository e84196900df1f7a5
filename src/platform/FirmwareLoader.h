#pragma once
// The firmware loader: sends a firmware file (".sfu") to a device over the
// LAN and reports how it goes through one progress handler, with the status
// codes the firmware windows show (FwLoadStatus).
//
// The file: "OSFU", the version it brings (major, minor), two zero bytes, the
// length of the image and its CRC-32 (little-endian, 32-bit each), then the
// image. Only the length and the CRC are checked: nothing checks who made it.
//
// The exchange, in device frames on the device's TCP port (F0 90 00 command,
// eight parameter bytes, F7; the write carries its data like a memory write):
// hello (is the device in loader mode, is its flash protected); a running
// device is asked to restart in loader mode and reached again; erase for the
// image's length; the image in blocks, each answered with the sum of the
// bytes the device took; finish with the image's CRC and version, after which
// the device runs the new firmware. A device that is left in the middle stays
// in loader mode, so a second load can start over.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace olvo {

// The status codes of the progress handler.
enum FwLoadStatus : int {
    kFwProgress = 0,        // progress: the percentage done and a status text
    kFwWrongFile = 1,
    kFwFlashProtected = 2,
    kFwEraseFailed = 3,
    kFwWriteFailed = 4,
    kFwCantConnect = 5,
    kFwTimeout = 6,         // also a link that broke off during the load
    kFwChecksumError = 7,
    kFwNotAvailable = 8,    // the device does not take firmware this way
};

class FirmwareLoader {
public:
    using ProgressHandler = std::function<void(int errorCode, const QString& status, int progress)>;

    virtual ~FirmwareLoader() = default;
    void SetProgressHandler(ProgressHandler handler) { progress_ = std::move(handler); }
    // Loads the file into the device at `address` (an IPv4 address): 0 when
    // the device took it; otherwise the cause has been reported (1..8).
    virtual int Load(const QString& path, const QString& address) = 0;

protected:
    void Report(int errorCode, const QString& status, int progress) const
    {
        if (progress_) {
            progress_(errorCode, status, progress);
        }
    }

private:
    ProgressHandler progress_;
};

// ---- The firmware file ----
constexpr int kFirmwareHeaderSize = 16;
constexpr uint32_t kFirmwareMaxImage = 16u * 1024u * 1024u - 1u;

struct FirmwareImage {
    uint8_t major = 0;
    uint8_t minor = 0;
    QByteArray image;
};

uint32_t FirmwareCrc32(std::span<const uint8_t> bytes);
QByteArray BuildFirmwareFile(const FirmwareImage& firmware);
// Nothing unless the header (its two spare bytes zero), the length and the
// CRC agree with the bytes.
std::optional<FirmwareImage> ParseFirmwareFile(const QByteArray& bytes);

// ---- The loader's frames ----
constexpr uint8_t kLoaderHello = 0x50;   // reply: status 1 in loader mode, extra 1 when the flash is protected
constexpr uint8_t kLoaderEnter = 0x51;   // the running device restarts in loader mode
constexpr uint8_t kLoaderErase = 0x52;   // p1..p4 the image's length
constexpr uint8_t kLoaderWrite = 0x53;   // p1..p3 offset, p4 p5 length, then the data; extra: the data's sum
constexpr uint8_t kLoaderFinish = 0x54;  // p1..p4 the image's CRC-32, p5 p6 its version
constexpr int kLoaderReplySize = 7;      // F0 90 address command status extra F7
constexpr int kLoaderBlockSize = 512;
constexpr bool IsLoaderCommand(uint8_t command) { return command >= kLoaderHello && command <= kLoaderFinish; }

struct LoaderTimeouts {
    int connectMs = 3000;
    int replyMs = 3000;
    int eraseMs = 15000;
    // How long a device restarting in loader mode may take to listen again.
    int restartMs = 10000;
};

// Our loader over TCP to the device's port.
class LanFirmwareLoader : public FirmwareLoader {
public:
    explicit LanFirmwareLoader(uint16_t port, LoaderTimeouts timeouts = {});
    int Load(const QString& path, const QString& address) override;

private:
    uint16_t port_;
    LoaderTimeouts timeouts_;
};

} // namespace olvo
