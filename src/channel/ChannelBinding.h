#pragma once
// Binds the editor's channel and EQ controls to their fields: when the
// session says a channel's block, EQ or FIR changed, the controls of the
// fields that changed are drawn again from the image (ChannelCommands::Show,
// EqCommands::ShowChannelEq) on the views of the editor that shows the
// device. The link buttons follow the link words and masks, the delay unit
// buttons their work word, an input's group gain label its settings field.
// Widget-free: the editor hands its views to `draw` while it shows the slot.

#include "common/Hook.h"
#include "channel/ChannelCommands.h"
#include "channel/EqView.h"
#include "device/DeviceTable.h"

#include <QMetaObject>

#include <array>
#include <functional>
#include <vector>

namespace olvo {

class DeviceSession;
class EqCommands;

struct ChannelBindingSetup {
    DeviceSession* session = nullptr;  // required
    ChannelCommands* channel = nullptr;  // required
    EqCommands* eq = nullptr;            // none: the EQ controls are not drawn
    // Runs the drawing on the editor's views while it shows `slot`; nothing otherwise.
    std::function<void(int slot, const std::function<void(ChannelView&, EqView&)>& draw)> draw =
        Unwired{"ChannelBindingSetup::draw"};
};

class ChannelBinding {
public:
    explicit ChannelBinding(const ChannelBindingSetup& setup);
    ~ChannelBinding();
    ChannelBinding(const ChannelBinding&) = delete;
    ChannelBinding& operator=(const ChannelBinding&) = delete;

    // Draws one item again from the image: a value a control's handler
    // refused changed no image, and the control takes the stored one back.
    void Redraw(int slot, ChannelShow what, int channel = 12);

private:
    void DrawBlock(int slot, int channel);
    void DrawEq(int slot, int channel);
    // Whether the signalled batch of the slot changed one of the fields
    // (a whole image replaced counts the fields that differ).
    bool Changed(int slot, std::initializer_list<const ParamField*> fields) const;

    DeviceSession& session_;
    ChannelCommands& channel_;
    EqCommands* eq_;
    std::function<void(int, const std::function<void(ChannelView&, EqView&)>&)> draw_;
    // The batch whose routing pictures were drawn, per slot.
    std::array<uint32_t, kDeviceSlots> routingDrawn_{};
    std::array<uint32_t, kDeviceSlots> sumDrawn_{};
    std::vector<QMetaObject::Connection> links_;
};

} // namespace olvo
