#pragma once
// The channel names the editor shows outside the channel pages: on the
// blocks of the block diagram and on the rows and columns of the routing
// page, from the names in the device's program record.

namespace olvo {

class DeviceImages;
struct EditorForm;

void ShowChannelNames(EditorForm& form, const DeviceImages& images, int slot, int inputs, int outputs);

} // namespace olvo
