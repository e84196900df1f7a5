#include "device/FieldLayout.h"

#include <algorithm>

namespace olvo {

std::vector<uint8_t> TextToFieldBytes(std::string_view text, int n)
{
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

} // namespace olvo
