/*
 * Turns four DeviceSession signals into EqCompareTable calls. Record changes and image
 * replacements sync the slot's storage, and EQ or FIR changes mark the channel changed. A
 * replacement of the whole program also clears the compare state of every work channel. While a
 * RecallScope from Recalling lives, change signals for its slot and channel are ignored. The
 * lambdas capture this, so the stored connections are cut in the destructor.
 */
#include "programs/EqCompareFollower.h"

#include "programs/EqCompareTable.h"
#include "session/DeviceSession.h"

namespace olvo {

EqCompareFollower::EqCompareFollower(DeviceSession& session, EqCompareTable& table) : session_(session), table_(table)
{
    links_.push_back(QObject::connect(&session, &DeviceSession::DeviceRecordChanged, &session,
                                      [this](int slot) { Sync(slot); }));
    links_.push_back(QObject::connect(&session, &DeviceSession::ImageReplaced, &session,
                                      [this](int slot, int kinds, int source) { ImageReplaced(slot, kinds, source); }));
    links_.push_back(QObject::connect(&session, &DeviceSession::ChannelEqChanged, &session,
                                      [this](int slot, int channel) { EqChanged(slot, channel); }));
    links_.push_back(QObject::connect(&session, &DeviceSession::ChannelFirChanged, &session,
                                      [this](int slot, int channel) { EqChanged(slot, channel); }));
}

EqCompareFollower::~EqCompareFollower()
{
    for (const QMetaObject::Connection& link : links_) {
        QObject::disconnect(link);
    }
}

void EqCompareFollower::InitCompareEqTable()
{
    table_.Init();
    // Slot 0 is skipped, since Sync rejects it.
    for (int slot = 1; slot < kDeviceSlots; ++slot) {
        Sync(slot);
    }
}

void EqCompareFollower::Sync(int slot)
{
    if (slot < 1 || slot >= kDeviceSlots) {
        return;
    }
    const bool present = session_.Device(slot).Present;
    if (present && !table_.Allocated(slot)) {
        table_.Alloc(slot);
    } else if (!present && table_.Allocated(slot)) {
        table_.Free(slot);
    }
}

EqCompareFollower::RecallScope EqCompareFollower::Recalling(int slot, int channel)
{
    // Only one recall can be tracked at a time. A second call overwrites the slot and channel, and
    // whichever scope is destroyed first clears both.
    recallSlot_ = slot;
    recallChannel_ = channel;
    return RecallScope(*this);
}

EqCompareFollower::RecallScope::~RecallScope()
{
    follower_.recallSlot_ = -1;
    follower_.recallChannel_ = -1;
}

void EqCompareFollower::EqChanged(int slot, int channel)
{
    if (slot == recallSlot_ && channel == recallChannel_) {
        return;
    }
    table_.MarkChanged(slot, channel);
}

void EqCompareFollower::ImageReplaced(int slot, int kinds, int source)
{
    // A project or session file brings its devices without a record change.
    Sync(slot);
    // The program counts as replaced whole only with parameters included and a source of recall,
    // factory, or a file carrying every image kind. A partial file keeps the memories active.
    const bool wholeProgram = (kinds & kImageParameters) != 0 &&
                              (source == kFromRecall || source == kFromFactory ||
                               (source == kFromFile && (kinds & kImageAll) == kImageAll));
    if (wholeProgram) {
        for (int channel = 0; channel < kWorkChannels; ++channel) {
            table_.ClearCompareState(slot, channel);
        }
    }
}

} // namespace olvo
