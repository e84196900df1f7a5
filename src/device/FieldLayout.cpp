/*
 * Sends single fields of the settings and program images to a device, one memory-write transaction
 * each. Also converts between names and the blank-padded fixed-width text fields. The two field
 * writers check their range, take the bytes from the slot's own image and hand them to
 * WriteDeviceField. WriteDeviceField fills the requester's payload and encodes the address and
 * length into the command parameters.
 */
#include "device/FieldLayout.h"

#include "device/BitPacking.h"
#include "device/DeviceImages.h"
#include "device/DeviceRequester.h"

#include <algorithm>
#include <stdexcept>

namespace olvo {

int WriteDeviceField(DeviceRequester& requester, int slot, uint32_t address, const uint8_t* data, int length)
{
    if (length < 0 || length > kPayloadBufferSize) {
        return -1;
    }
    // The data travel in the requester's payload. The address goes out as its low three bytes,
    // high first, and the length as two bytes. Stored program 0 (32960) with 300 bytes gives 0,
    // 128, 192, 1, 44.
    std::copy_n(data, length, requester.Payload().begin());
    PackBuffer pack;
    pack.PutLong32BE(address, 0);
    const DeviceParams params = {pack[1], pack[2], pack[3], static_cast<uint8_t>(length >> 8),
                                 static_cast<uint8_t>(length & 0xFF), 0, 0, 0};
    return requester.DeviceTransaction(slot, kCmdWriteMemory, params);
}

int WriteSettingsField(DeviceRequester& requester, const DeviceImages& images, int slot, int offset, int length)
{
    if (offset < 0 || length < 0 || offset + length > kSettingsSize) {
        throw std::out_of_range("settings field");
    }
    const DeviceSettings& s = images.Settings(slot);
    return WriteDeviceField(requester, slot, static_cast<uint32_t>(offset), s.bytes.data() + offset, length);
}

int WriteParameterField(DeviceRequester& requester, const DeviceImages& images, int slot, const ParamField& field,
                        int row, int first, int count)
{
    if (row < 0 || row >= field.rows || first < 0 || count < 0 || first + count > field.cols) {
        throw std::out_of_range("program field");
    }
    const ParameterRecord& r = images.Parameters(slot);
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        bytes[static_cast<size_t>(k)] = r.Cell(field, row, first + k);
    }
    // The address is the current program's base 192 plus the image offset, row and element. Image
    // 100, cols 16, row 2 and first 3 give 192 + 100 + 32 + 3 = 327.
    const uint32_t address = ProgramFieldAddress(kCurrentProgram, field.image, field.cols, row, first);
    return WriteDeviceField(requester, slot, address, bytes.data(), count);
}

std::vector<uint8_t> TextToFieldBytes(std::string_view text, int n)
{
    // A negative n gives no bytes. "ABC" with n = 5 gives A, B, C and two blanks.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(n, 0)), ' ');
    const size_t count = std::min(text.size(), bytes.size());
    std::copy_n(text.begin(), count, bytes.begin());
    return bytes;
}

std::vector<uint8_t> TextToFieldBytes(const QString& text, int n)
{
    const QByteArray latin1 = text.toLatin1();
    return TextToFieldBytes(std::string_view(latin1.constData(), static_cast<size_t>(latin1.size())), n);
}

std::string TrimBlanks(std::string text)
{
    // Only blanks count, not tabs. Trailing ones are removed first, and an all-blank text ends up
    // empty.
    const size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
    return text;
}

} // namespace olvo
