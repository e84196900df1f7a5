#pragma once
// The device session: the one owner of everything the program knows about
// its devices (device table, settings/program/work images, link hub, request
// routine, response curves) and the one path by which anything changes.
//
// How a window uses it
// --------------------
// - Read through the session: Settings(slot), Parameters(slot), Work(slot),
//   Device(slot), Status(slot), Curves() are const. Keep no copy of device
//   state.
// - Write through the session: SetParameterField / SetParameterCell /
//   SetParameterRow (SetParameterSpan for neighbouring fields in one write),
//   SetSettingsField / SetSettingsByte for one field (it
//   changes the image, sends the one-field write unless WriteMode::ImageOnly,
//   records the request status); ReplaceImages / ReadDeviceImages /
//   ResetDeviceToFactory / LoadImageBlock for a whole image, ReplaceDevices
//   for every device of a project or session file; WriteChannelFir
//   for a channel's taps from the work record; SendCommand for
//   a device command that is not a memory write; SetConnected / Disconnect /
//   PollStatus for the connection and the status poll.
// - Listen to its signals and redraw from the image: every write emits
//   exactly one change signal (ParameterFieldChanged, SettingsFieldChanged,
//   ImageReplaced, CommandSent, ConnectionChanged, StatusPollArrived) after
//   the request has returned; a request that failed emits RequestFailed first (the
//   request routine has then taken the device off line; the image keeps the
//   new value, as the device's own record is re-read on the next connect).
//   The response curves follow field changes by themselves and emit
//   ChannelCurvesChanged when a channel's curves are new; after a whole
//   image (ImageReplaced) the device's curves are recomputed at once
//   (RecomputeDeviceCurves), with ChannelCurvesChanged for each channel.
//   The main window's ticks only poll the session; what a window does per
//   tick it does on StatusPollArrived (tiles, meters, the change poll),
//   StatusPollDone (the editor's part) or DeviceLockPollDue.
// - Hold the busy and hold flags with Busy(...) (a BusyGuard), never by hand.
//
// Requests stay blocking on the interface thread; signals are emitted on it,
// after the reply, with direct connections. A slot connected to a signal may
// write again: that write emits its own signal.

#include "device/BusyGuard.h"
#include "device/CommonHelpers.h"
#include "device/DeviceImages.h"
#include "device/DeviceMemory.h"
#include "device/DeviceRequester.h"
#include "device/DeviceTable.h"
#include "device/DeviceTransaction.h"
#include "device/GroupMembership.h"
#include "device/LinkHub.h"
#include "device/ParameterRecord.h"
#include "dsp/ChannelCurves.h"
#include "dsp/ResponseCurves.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace olvo {

struct ProgramSettings;
class DspToolObject;
namespace test {
class SessionTestAccess;
}

// A device's status as its last poll brought it: 64 rows as the status reply
// carries them from byte kStatusReplyOffset on.
constexpr int kStatusRows = 64;
constexpr int kStatusReplyOffset = 4;
using StatusColumn = std::array<uint8_t, kStatusRows>;
// What an inactive device shows: levels at -60 dB, no reduction, no flags.
StatusColumn OfflineStatus();

// What a whole-image write replaced; the values combine as bits.
enum ImageKind : int {
    kImageSettings = 1,
    kImageParameters = 2,
    kImageWork = 4,   // work record: FIR taps and names, stored-program names
    kImageAll = kImageSettings | kImageParameters | kImageWork,
};

// Whether a field write goes to the device or changes the image only (an
// edit the device learns later with a whole record, or an offline device).
enum class WriteMode { Send, ImageOnly };

// Why a whole image was replaced, for windows that treat a connect or a
// factory reset differently from a file load (a factory reset also clears
// the channels' overlays and the overview record).
enum ImageSource : int { kFromConnect, kFromRecall, kFromFile, kFromFactory, kFromEdit };

// The words of the work record that the channel commands and the editor's
// handlers keep per device (index: output 0..7, channel 0..11, unused).
enum class WorkWord : int {
    OutputMark,   // 1 when the output changed; the device's next status poll consumes it
    ChannelLink,  // 1 when the channel is linked
    DelayUnit,    // 0 milliseconds, 1 metres
};

// A device as a project or session file holds it (ReplaceDevices).
struct StoredDevice {
    DeviceRecord record;
    ImageBlock image{};  // settings and parameter images as the file packs them
    DeviceWorkRecord work;
    // Imported responses per channel: shown flag, magnitude and phase. A
    // curve of another length than the plot's stays at zeros.
    std::array<int16_t, kCurveChannels> responseShown{};
    std::array<std::vector<float>, kCurveChannels> responseMagnitude;
    std::array<std::vector<float>, kCurveChannels> responsePhase;
};

enum class GroupBitsOnLoad { Clear, Keep };

struct DeviceSessionSetup {
    const ProgramSettings* settings = nullptr;     // link settings, factory values; required
    const EnteredPasswords* passwords = nullptr;   // function locks of the curves; none: no password typed
    GroupTable* groups = nullptr;                  // the project's groups; none: the session keeps its own
    // The request routine every request goes through (a test's fake); none:
    // the session's own routine over its links. Given once, here.
    DeviceRequester* requester = nullptr;
};

class DeviceSession : public QObject {
    Q_OBJECT
public:
    explicit DeviceSession(const DeviceSessionSetup& setup, QObject* parent = nullptr);
    ~DeviceSession() override;
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    // ---- Reads (slot 0..32; outside: std::out_of_range) ----
    const DeviceTable& Devices() const { return devices_; }
    const DeviceRecord& Device(int slot) const { return devices_[slot]; }
    const DeviceSettings& Settings(int slot) const { return images_.Settings(slot); }
    const ParameterRecord& Parameters(int slot) const { return images_.Parameters(slot); }
    const DeviceWorkRecord& Work(int slot) const { return images_.Work(slot); }
    const DeviceImages& Images() const { return images_; }
    // Element (row, col) of parameter field `field` (index into kParameterFields).
    uint8_t ParameterCell(int slot, int field, int row, int col) const;
    uint8_t SettingsByte(int slot, SettingsFieldId field, int k = 0) const;
    const ResponseCurves& Curves() const { return *curves_; }
    const LinkHub& Links() const { return hub_; }
    // The result of the last request or transfer the session made.
    RequestResult LastResult() const { return lastResult_; }
    // Both images of the slot as a file holds them (packed through the
    // transfer buffer; the images are unchanged).
    ImageBlock PackImageBlock(int slot) { return images_.PackImageBlock(slot, kOwnRecord); }
    // The output-sum phase check of the meter tick stands as the last result:
    // Failed when a sum mixes an IIR crossover's phase. No request, no signal.
    void RecordPhaseCheck(bool phaseMixed) { Record(phaseMixed ? RequestResult::Failed : RequestResult::Ok); }
    // The reply of the last request (a status poll's rows start at byte 4).
    const ReplyBuffer& LastReply() const { return requester_->Reply(); }
    // The device's status rows from its last poll (OfflineStatus while off line).
    const StatusColumn& Status(int slot) const { return status_.at(static_cast<size_t>(slot)); }
    const GroupMembership& Groups() const { return *groups_; }
    // The device's function locks as the curve builds see them.
    FunctionLocks Locks(int slot) const;

    // ---- Field writes ----
    // Elements first .. first+values.size()-1 of row `row` of parameter field
    // `field` (row 0 for one-row fields). Sends one memory write of those
    // bytes to the current program unless ImageOnly. Returns the request's
    // result (Ok also when refused or ImageOnly). Emits
    // ParameterFieldChanged(slot, field, row, first, count).
    RequestResult SetParameterField(int slot, int field, int row, int first, std::span<const uint8_t> values,
                                    WriteMode mode = WriteMode::Send);
    RequestResult SetParameterField(int slot, const ParamField& field, int row, int first,
                                    std::span<const uint8_t> values, WriteMode mode = WriteMode::Send);
    RequestResult SetParameterCell(int slot, const ParamField& field, int row, int col, uint8_t value,
                                   WriteMode mode = WriteMode::Send);
    // A whole row (all cols elements).
    RequestResult SetParameterRow(int slot, const ParamField& field, int row, std::span<const uint8_t> values,
                                  WriteMode mode = WriteMode::Send);
    // One-byte fields that follow each other in the image, from `first` on
    // (the channel link masks), in one memory write unless ImageOnly. Emits
    // ParameterFieldChanged once per field. A field that is not one byte, or
    // a run past the table: std::out_of_range, nothing changed.
    RequestResult SetParameterBytes(int slot, const ParamField& first, std::span<const uint8_t> values,
                                    WriteMode mode = WriteMode::Send);
    // Fields firstField..lastField, which lie one after the other in the
    // image, in one memory write: `values` holds all their bytes in image
    // order. Emits ParameterFieldChanged for each field (whole rows).
    RequestResult SetParameterSpan(int slot, const ParamField& firstField, const ParamField& lastField,
                                   std::span<const uint8_t> values, WriteMode mode = WriteMode::Send);
    // Fields firstField..lastField, which lie one after the other in the
    // image, sent as the image holds them (a block the device takes whole
    // after several image-only stores): memory writes in pieces the link
    // takes. The image does not change; emits CommandSent(slot,
    // kCmdWriteMemory, result code). Failed also when refused.
    RequestResult SendParameterSpan(int slot, const ParamField& firstField, const ParamField& lastField);
    // Bytes first .. first+values.size()-1 of a settings field. Emits
    // SettingsFieldChanged(slot, field, first, count).
    RequestResult SetSettingsField(int slot, SettingsFieldId field, int first, std::span<const uint8_t> values,
                                   WriteMode mode = WriteMode::Send);
    RequestResult SetSettingsByte(int slot, SettingsFieldId field, int k, uint8_t value,
                                  WriteMode mode = WriteMode::Send);

    // ---- Whole images ----
    // Changes images of the slot in one go through `edit` (a file load, a
    // spare record copied over, the landed loaders), sends nothing, emits
    // ImageReplaced(slot, kinds, source) once.
    void ReplaceImages(int slot, int kinds, ImageSource source, const std::function<void(DeviceImages&)>& edit);
    // Connect: reads settings, program, stored-program names and every FIR
    // of the device, then brings its groups in step. False when a read
    // failed. Emits ImageReplaced(slot, kImageAll, kFromConnect).
    bool ReadDeviceImages(int slot);
    // Every image of the slot to factory values; nothing is sent. Emits
    // ImageReplaced(slot, kImageAll, kFromFactory).
    void ResetDeviceToFactory(int slot);
    // Both images from a file block; false, nothing changed, when too short.
    // Emits ImageReplaced(slot, kImageSettings | kImageParameters, kFromFile).
    bool LoadImageBlock(int slot, const uint8_t* data, size_t size);
    // Every device slot 1..32 from a project or session file, in one go
    // (stored[0] is slot 1): device records; for each present device its
    // images and imported responses, with the admin session ended (a file
    // never carries admin access). Group bits are cleared unless kept.
    // Nothing is sent. Then, per slot, ConnectionChanged when its Active
    // flag changed and ImageReplaced(slot, kImageAll, kFromFile) when its
    // device is present. Not kMaxDevices entries: std::invalid_argument,
    // nothing changed.
    void ReplaceDevices(std::span<const StoredDevice> stored, GroupBitsOnLoad groupBits);
    // The slot's device record emptied (a project closed, a tile deleted)
    // and its curves shrunk. Nothing is sent.
    void ClearDevice(int slot);
    // Gives the slot's curves their full length while its device is present
    // and shrinks them when it is not; sized curves keep their contents.
    void FitDeviceCurves(int slot);

    // The channel gets the flat FIR, image only. Emits ImageReplaced(slot,
    // kImageParameters | kImageWork, kFromEdit).
    void ResetChannelEq(int slot, int channel);

    // The channel's 512 taps from the work record to the device (memory
    // writes of 1,536 bytes). Failed unless every piece went; emits
    // CommandSent(slot, kCmdWriteMemory, result code).
    RequestResult WriteChannelFir(int slot, int channel);

    // Program-side bookkeeping of the work record, no request, no signal:
    // the channel link flags derived again from the program's link masks,
    // and every channel marked as having new data (a tile opened).
    void RefreshChannelLinkFlags(int slot);
    void MarkChannelsReloaded(int slot) { images_.Work(slot).ChannelReloadFlags.fill(-1); }
    void ClearChannelReloaded(int slot, int channel) { images_.Work(slot).ChannelReloadFlags.at(static_cast<size_t>(channel)) = 0; }
    // A channel's FIR name text (and, with the taps, its taps and FIR
    // response) copied onto another channel of the same device; the taps'
    // copy ends with ChannelCurvesChanged for the target.
    void CopyFirName(int slot, int from, int to);
    void CopyChannelFir(int slot, int from, int to);

    // Marks output o (0..7) as changed; the next status poll of the device
    // turns the mark into the program's changed bit of the output. No signal.
    void MarkOutputChanged(int slot, int output);

    // ---- Commands, connection, poll ----
    // One command that is not a field write (gain command, handshake,
    // identify). Records the result; emits CommandSent(slot, command, result).
    RequestResult SendCommand(int slot, uint8_t command, const DeviceParams& params);
    // A long command whose bytes travel in the payload buffer (the
    // compressor's command 10). Records the result; emits CommandSent.
    RequestResult SendLongCommand(int slot, uint8_t command, std::span<const uint8_t> payload);
    // Looks for the device on the serial ports (the USB ports, or the RS-485
    // bus with its bus id, by its link type) with identify and handshake.
    // The port it answered on, or 0; the device is left inactive with that
    // ComPort. Failed identifies on foreign ports are not signalled. No
    // change signal: the connect that follows signals the connection.
    int FindSerialDevice(int slot);
    // The device's Active flag; emits ConnectionChanged when it changes.
    void SetConnected(int slot, bool active);
    // The disconnect of an active device: its group bits as the group rules
    // say, the handshake, device off line, link released; then
    // ConnectionChanged(slot, false).
    void Disconnect(int slot);
    // The device's link let go (its port closed unless another device uses
    // the bus); no request, no signal.
    void ReleaseLink(int slot) { ReleaseDeviceLink(devices_, hub_, slot); }
    // Every serial port and LAN connection closed (the program ends); no
    // request, no signal.
    void CloseLinks();
    // One status request (command 27) of an active device, its rows into
    // Status(slot) (OfflineStatus when the device is or went off line: a
    // stale reply never enters); then StatusPollArrived(slot) whether it
    // answered or not (a failed poll emits RequestFailed first). Then the
    // device's output marks become the changed bit of each output (image
    // only, ParameterFieldChanged and WorkWordChanged per output), and last
    // StatusPollDone(slot), on which the device's editor does its part of
    // the tick.
    // A request the routine refuses now (sending suspended) sends nothing and
    // leaves Status(slot) as it was: the reply buffer may hold another
    // device's reply.
    RequestResult PollStatus(int slot);
    // Whether the last PollStatus of the slot stored what the device reported
    // (false when the request was refused and Status kept older rows, whose
    // change flags were handled when they arrived).
    bool StatusFresh(int slot) const { return statusFresh_.at(static_cast<size_t>(slot)); }
    // True when a request to the slot would be refused now.
    bool Refuses(int slot) const { return requester_->Refuses(slot); }
    // The device-lock tick: DeviceLockPollDue for every present, active
    // device; the usage lock reads its record then. Nothing is sent here.
    void PollDeviceLocks();

    // ---- Work record words ----
    // One word of the work record; nothing is sent. Emits
    // WorkWordChanged(slot, word, index). Index outside the word's range:
    // std::out_of_range.
    void SetWorkWord(int slot, WorkWord word, int index, int16_t value);

    // ---- Groups (member index m = slot * 4 + input) ----
    // The input's group bit cleared in the image and on the device. Emits
    // SettingsFieldChanged for the group bits.
    RequestResult RemoveGroupBit(int slot, int input);
    // At exit: every member input leaves its group (image, and the device
    // when it is active).
    void LeaveAllGroups();
    // Each member input of the device gets its group bit and group gain;
    // GroupMembersChanged for each group in use.
    void SyncDeviceGroups(int slot);
    GroupMembership& Groups() { return *groups_; }

    // ---- Curves ----
    // Recomputes every block curve of the channel from the image and builds
    // its totals; emits ChannelCurvesChanged(slot, channel).
    void RecomputeChannelCurves(int slot, int channel);
    // Every channel of the device, the channels spread over the cores (the
    // curves are the same as channel by channel); ChannelCurvesChanged for
    // each channel. A slot whose curves are not kept draws nothing.
    void RecomputeDeviceCurves(int slot);
    // The same for the channel's FIR response from the work record's taps.
    bool RecomputeFirResponse(int slot, int channel);
    // The FFT object the FIR responses are computed with (start-up sets it).
    void SetFftObject(DspToolObject* fft) { fft_ = fft; }

    // ---- Flags ----
    // Sets the named flags (or clears them, `value` false) until the guard
    // ends, then restores them.
    [[nodiscard]] BusyGuard Busy(BusyFlag flags, bool value = true) { return BusyGuard(hub_, flags, value); }

    // ---- Seams for the landed code and tests ----
    // The request interface the landed operations use: the session's
    // requester, with a failed request signalled as RequestFailed.
    DeviceRequester& Requester();
    DeviceLink& Link() { return link_; }
    // Block transfers between the device and the images (the whole-device
    // write of a connect, FIR uploads) through Requester(). They change the
    // images without a signal: the caller ends with NotifyImagesReplaced.
    DeviceMemory Memory();
    // The channel's FIR name in the work record from its program record; no
    // signal (the caller's whole-image signal follows).
    void SetDefaultChannelName(int slot, int channel);
    // The device table is the program's own bookkeeping, not device memory:
    // presence, link type, address, tile and editor windows, and the Active
    // flag the request routine needs while a link is taken up (windows hear
    // of a connection through SetConnected). Changing it sends nothing and
    // signals nothing; the caller refreshes what shows it.
    DeviceTable& MutableDevices() { return devices_; }
    // Images for transfers and loaders that fill a record piece by piece; a
    // change made here is followed by ReplaceImages or NotifyImagesReplaced.
    DeviceImages& MutableImages() { return images_; }
    // The link objects and link flags, for the search and connect dialogs
    // that open and close ports themselves.
    LinkHub& MutableLinks() { return hub_; }
    ResponseCurves& MutableCurves() { return *curves_; }
    StatusColumn& MutableStatus(int slot) { return status_.at(static_cast<size_t>(slot)); }
    void NotifyImagesReplaced(int slot, int kinds, ImageSource source) { emit ImageReplaced(slot, kinds, source); }

signals:
    void ParameterFieldChanged(int slot, int field, int row, int first, int count);
    void SettingsFieldChanged(int slot, int field, int first, int count);
    void ImageReplaced(int slot, int kinds, int source);
    void ConnectionChanged(int slot, bool active);
    void StatusPollArrived(int slot);
    // The slot's poll and its bookkeeping are done (see PollStatus).
    void StatusPollDone(int slot);
    void DeviceLockPollDue(int slot);
    // A request failed (result -1): the device is now off line. Emitted
    // before the signal of the write that sent it.
    void RequestFailed(int slot, int command, int result);
    void CommandSent(int slot, int command, int result);
    void WorkWordChanged(int slot, int word, int index);
    void ChannelCurvesChanged(int slot, int channel);
    // A group's members on the device changed (its window rebuilds its strips).
    void GroupMembersChanged(int group, int slot);

private:
    // Tests arrange device state through it (tests/support/SessionTestAccess.h).
    friend class test::SessionTestAccess;
    class Views;
    class Forwarder;
    RequestResult Record(RequestResult result);
    RequestResult Record(int code) { return Record(ResultOf(code)); }
    void TakeOutputMarks(int slot);
    WorkRecordOps& Ops();
    void OnParameterFieldChanged(int slot, int field, int row, int first, int count);
    void OnImageReplaced(int slot, int kinds);
    void BuildChannel(int slot, int channel);

    const ProgramSettings& settings_;
    const EnteredPasswords* passwords_;
    DeviceTable devices_;
    DeviceImages images_;
    LinkHub hub_;
    DeviceLink link_{devices_, hub_};
    DeviceRequester* requester_;
    RequestResult lastResult_ = RequestResult::Ok;
    std::unique_ptr<ResponseCurves> curves_;
    std::unique_ptr<GroupTable> ownGroups_;
    std::unique_ptr<GroupMembership> groups_;
    std::array<StatusColumn, kDeviceSlots> status_{};
    std::array<bool, kDeviceSlots> statusFresh_{};
    DspToolObject* fft_ = nullptr;
    std::unique_ptr<Views> views_;
    std::unique_ptr<Forwarder> forwarder_;
    std::unique_ptr<WorkRecordOps> ops_;
};

} // namespace olvo
