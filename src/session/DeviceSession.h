#pragma once
// The device session: the one owner of everything the program knows about
// its devices (device table, settings/program/work images, link hub, request
// routine, response curves) and the one path by which anything changes.
//
// How a window uses it
// --------------------
// - Read through the session: Settings(slot), Parameters(slot), Work(slot),
//   Device(slot), Status(slot), Curves(), Links() are const. Keep no copy of
//   device state.
// - Write through the session: SetParameterField / SetParameterCell /
//   SetParameterRow / SetParameterWord (SetParameterSpan for neighbouring
//   fields in one write), SetSettingsField / SetSettingsByte for one field (it
//   changes the image, sends the one-field write unless WriteMode::ImageOnly,
//   records the result); SetWorkWord, SetChannelFir, SetFirName,
//   CopyChannelFir for the work record; ReplaceImages / ReadDeviceImages /
//   ResetDeviceToFactory for a whole image, ReplaceDevices
//   for every device of a project or session file; BeginTransfer for a run of
//   block transfers with the device's memory (one signal per change, at its
//   end); SendCommand for a device command that is not a memory write;
//   ConnectDevice / SetConnected / Disconnect / PollStatus for the connection
//   and the status poll; SetDeviceRecord for the program's own bookkeeping.
// - Listen to its signals and redraw from the image. What changed in the
//   device's terms comes once per channel and edit (or ChangeBatch):
//   ChannelBlockChanged, ChannelEqChanged, ChannelFirChanged, and
//   DeviceFieldsChanged for fields of no one channel; SignalledChanges(slot)
//   says, while they are emitted, which fields, routing cells and bands they
//   stand for. Field by field, with each write: ParameterFieldChanged,
//   SettingsFieldChanged, WorkWordChanged; and ImageReplaced,
//   ImportedResponseChanged, CommandSent, ConnectionChanged,
//   StatusPollArrived, each after the request has returned; a request that failed
//   emits RequestFailed first (the request routine has then taken the device
//   off line; the image keeps the new value, as the device's own record is
//   re-read on the next connect).
//   The response curves are kept only for the channels a window holds
//   (HoldChannelCurves, HoldDeviceCurves: see CurveHold below); a device no
//   window shows keeps no curves and a change of it builds none. Held curves
//   follow field changes by themselves and emit ChannelCurvesChanged when a
//   channel's curves are new; after a whole image (ImageReplaced) the held
//   channels are recomputed at once (RecomputeDeviceCurves), with
//   ChannelCurvesChanged for each.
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
#include "device/DeviceRequester.h"
#include "device/DeviceTable.h"
#include "device/GroupMembership.h"
#include "device/LinkHub.h"
#include "device/MemoryMap.h"
#include "device/ParameterRecord.h"
#include "dsp/ChannelCurves.h"
#include "dsp/ResponseCurves.h"
#include "session/ChannelChanges.h"
#include "session/SessionCurves.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace olvo {

struct ProgramSettings;
class DeviceLink;
class DeviceMemory;
class DeviceTransfer;
class DspToolObject;
class LanLink;
class WorkRecordOps;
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

// The whole records a ReplaceImages puts in; the ones left empty stay.
struct ImageSet {
    std::optional<DeviceSettings> settings = std::nullopt;
    std::optional<ParameterRecord> parameters = std::nullopt;
    std::optional<DeviceWorkRecord> work = std::nullopt;
};

// The words of the work record that the program keeps per device beside the
// images (index: output 0..7, channel 0..11, input 0..3, unused).
enum class WorkWord : int {
    OutputMark,    // 1 when the output changed; the device's next status poll consumes it
    ChannelLink,   // 1 when the channel is linked
    DelayUnit,     // 0 milliseconds, 1 metres
    InputEqOpen,   // per input: 1 when its PEQ editor is open on the editor's page
    CursorMode,    // per channel: the plot's band cursors shown (1) or not (0)
    ProgramFlag,   // per stored program 0..50: its flag byte
    AdminFlag,     // index 0: 1 while the administrator is logged in; never sent to the device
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

// The designers an output's crossover FIR is computed with (the main
// window's analysis objects).
struct FirDesigners {
    DspToolObject* fft = nullptr;             // 16384-point spectra at 48 kHz
    DspToolObject* channelDesigner = nullptr; // loaded with the system data file's tables
    DspToolObject* xoverDesigner = nullptr;
};

// Which FIR an output's crossover mode designs: mode 1 ("Zul") or the
// windowed crossover FIR of modes 2 and 3.
enum class OutputFirKind { Zul, Xover };

enum class FirUploadResult {
    Sent,          // designed, stored and written
    DesignFailed,  // the designer refused: nothing changed, nothing sent
    WriteFailed,   // stored, but a write to the device failed (reported)
    BadChannel,    // slot outside 0..32 or not an output channel 4..11
};

// What the wizard link's pass-through of a device command came to.
struct PassThroughAnswer {
    bool sent = false;                 // false: refused, nothing sent
    RequestResult result = RequestResult::Ok;
    std::vector<uint8_t> reply;        // the device's reply bytes the command's length covers
};

class DeviceSession;

// While a guard lives, the session gathers what its writes change in the
// device's terms and signals it once per channel when the last guard ends
// (see DeviceSession::BatchChanges).
class ChangeBatch {
public:
    explicit ChangeBatch(DeviceSession& session);
    ChangeBatch(ChangeBatch&& other) noexcept : session_(other.session_) { other.session_ = nullptr; }
    ChangeBatch(const ChangeBatch&) = delete;
    ChangeBatch& operator=(const ChangeBatch&) = delete;
    ChangeBatch& operator=(ChangeBatch&&) = delete;
    ~ChangeBatch();

private:
    DeviceSession* session_;
};

// A window's claim on response curves: while a hold lives, the session keeps
// the curves of its channels (totals, section, FIR and crossover curves)
// computed from the images and follows every change of them; when the last
// hold of a channel ends, its curves are freed. The imported responses are
// kept whether held or not. Take it where the window opens, with what it
// shows, and let it end with the window:
//
//   CurveHold shown = session.HoldChannelCurves(slot, channel);   // or HoldDeviceCurves(slot)
//   ... read session.Curves().Device(slot) ...
//   shown = session.HoldChannelCurves(slot, other);   // moves to another channel
//
// A moved-from or default hold holds nothing. A hold that outlives its
// session does nothing at its end. Holding is a read: it changes nothing of
// a device, so a window given a const session may hold.
class CurveHold {
public:
    CurveHold() = default;
    CurveHold(CurveHold&&) = delete;
    CurveHold& operator=(CurveHold&& other) noexcept;
    CurveHold(const CurveHold&) = delete;
    CurveHold& operator=(const CurveHold&) = delete;
    ~CurveHold() { Release(); }

    // Ends the hold now.
    void Release();
    int Slot() const { return slot_; }
    // The channels held, one bit per channel (0 none).
    uint16_t Channels() const { return channels_; }

private:
    friend class DeviceSession;
    CurveHold(const DeviceSession& session, int slot, uint16_t channels);

    QPointer<const DeviceSession> session_;
    int slot_ = -1;
    uint16_t channels_ = 0;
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
    const ResponseCurves& Curves() const { return curves_->Curves(); }
    // The link flags (busy and hold flags, suspended sending, firmware texts).
    const LinkHub& Links() const { return hub_; }
    // The result of the last request or transfer the session made.
    RequestResult LastResult() const { return lastResult_; }
    // The output-sum phase check of the meter tick stands as the last result:
    // Failed when a sum mixes an IIR crossover's phase. No request, no signal.
    void RecordPhaseCheck(bool phaseMixed) { Record(phaseMixed ? RequestResult::Failed : RequestResult::Ok); }
    // Both images of the slot as a file holds them (the images are unchanged).
    ImageBlock PackImageBlock(int slot);
    // The reply of the last request (a status poll's rows start at byte 4).
    const ReplyBuffer& LastReply() const;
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
    // A 16-bit value kept as a high-byte and a low-byte field (a gain, a
    // delay, a frequency), element (row, col) of both, in one call: no
    // listener sees half a value. One memory write per field unless
    // ImageOnly; ParameterFieldChanged for the high field, then the low one.
    RequestResult SetParameterWord(int slot, const ParamField& high, const ParamField& low, int row, int col,
                                   int value, WriteMode mode = WriteMode::Send);
    // One-byte fields that follow each other in the image, from `first` on
    // (the channel link masks), in one memory write unless ImageOnly. Emits
    // ParameterFieldChanged once per field. A field that is not one byte, or
    // a run past the table: std::out_of_range, nothing changed.
    RequestResult SetParameterBytes(int slot, const ParamField& first, std::span<const uint8_t> values,
                                    WriteMode mode = WriteMode::Send);
    // Whole rows firstRow.. of a field (names of several channels), which
    // follow each other in the image, in one memory write unless ImageOnly:
    // `values` holds the rows' bytes in image order, a multiple of the
    // field's row length. Emits ParameterFieldChanged per row. Rows past
    // the field's or a partial row: std::out_of_range, nothing changed.
    RequestResult SetParameterRows(int slot, const ParamField& field, int firstRow, std::span<const uint8_t> values,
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
    // Elements first .. first+count-1 of row `row` of a parameter field, sent
    // as the image holds them in one memory write (the bytes of one channel
    // whose neighbours' bytes the device may hold newer than the image). The
    // image does not change; emits CommandSent(slot, kCmdWriteMemory, result
    // code). Failed also when refused; a range outside the field:
    // std::out_of_range, nothing sent.
    RequestResult SendParameterCells(int slot, const ParamField& field, int row, int first, int count);
    // Bytes first .. first+values.size()-1 of a settings field. Emits
    // SettingsFieldChanged(slot, field, first, count).
    RequestResult SetSettingsField(int slot, SettingsFieldId field, int first, std::span<const uint8_t> values,
                                   WriteMode mode = WriteMode::Send);
    RequestResult SetSettingsByte(int slot, SettingsFieldId field, int k, uint8_t value,
                                  WriteMode mode = WriteMode::Send);

    // ---- Work record ----
    // One word of the work record; nothing is sent, no curve is touched,
    // but for AdminFlag: the administrator's access decides which locked
    // groups the curves hide, so the device's curves are built again.
    // Emits WorkWordChanged(slot, word, index). Index outside the word's
    // range: std::out_of_range.
    void SetWorkWord(int slot, WorkWord word, int index, int16_t value);
    // The channel's 512 tap codes (and its FIR name unless nullopt) in the
    // work record; nothing is sent. Its FIR response is recomputed; emits
    // ChannelFirChanged(slot, channel).
    void SetChannelFir(int slot, int channel, std::span<const int32_t> taps,
                       std::optional<std::string_view> name = std::nullopt);
    // The channel's FIR name as the editor shows it; nothing is sent. Emits
    // ChannelFirChanged(slot, channel).
    void SetFirName(int slot, int channel, std::string_view name);
    // The channel's name as the work record keeps it beside the program's
    // name field; nothing is sent. Emits ChannelNameChanged(slot, channel).
    void SetChannelName(int slot, int channel, std::string_view name);
    // A channel's FIR name and taps, with their FIR response, onto another
    // channel of the same device; nothing is sent. The target's curves are
    // built; emits ChannelFirChanged(slot, to).
    void CopyChannelFir(int slot, int from, int to);
    // Program-side bookkeeping of the work record, no request, no signal:
    // the channel link flags derived again from the program's link masks,
    // and every channel marked as having new data (a tile opened).
    void RefreshChannelLinkFlags(int slot);
    void MarkChannelsReloaded(int slot) { images_.Work(slot).ChannelReloadFlags.fill(-1); }
    void ClearChannelReloaded(int slot, int channel) { images_.Work(slot).ChannelReloadFlags.at(static_cast<size_t>(channel)) = 0; }
    // Marks output o (0..7) as changed; the next status poll of the device
    // turns the mark into the program's changed bit of the output. No signal.
    void MarkOutputChanged(int slot, int output);

    // ---- Whole images ----
    // The records given in `images` replace the slot's (a file load, a
    // recall, a poll's copy of the device's records); nothing is sent. Emits
    // ImageReplaced(slot, kinds, source) once, kinds naming the records given.
    void ReplaceImages(int slot, ImageSource source, ImageSet images);
    // Connect: reads settings, program, stored-program names and every FIR
    // of the device, then brings its groups in step. False when a read
    // failed. Emits ImageReplaced(slot, kImageAll, kFromConnect).
    bool ReadDeviceImages(int slot);
    // Every image of the slot to factory values; nothing is sent. Emits
    // ImageReplaced(slot, kImageAll, kFromFactory).
    void ResetDeviceToFactory(int slot);
    // Every device slot 1..32 from a project or session file, in one go
    // (stored[0] is slot 1): device records; for each present device its
    // images and imported responses, with the admin session ended (a file
    // never carries admin access). Group bits are cleared unless kept.
    // Nothing is sent. Then, per slot, ConnectionChanged when its Active
    // flag changed and ImageReplaced(slot, kImageAll, kFromFile) when its
    // device is present. Not kMaxDevices entries: std::invalid_argument,
    // nothing changed.
    void ReplaceDevices(std::span<const StoredDevice> stored, GroupBitsOnLoad groupBits);
    // The channel gets the flat FIR, image only. Emits ImageReplaced(slot,
    // kImageParameters | kImageWork, kFromEdit).
    void ResetChannelEq(int slot, int channel);

    // ---- Transfers with the device's memory ----
    // The channel's 512 taps from the work record to the device (memory
    // writes of 1,536 bytes). Failed unless every piece went; emits
    // CommandSent(slot, kCmdWriteMemory, result code).
    RequestResult WriteChannelFir(int slot, int channel);
    // The slot's program record as the image holds it to the device's
    // current program (pieces of one block write). Failed unless every piece
    // went; emits CommandSent(slot, kCmdWriteMemory, result code).
    RequestResult WriteParameterRecord(int slot);
    // A run of block transfers with one device (see DeviceTransfer below):
    // nothing is signalled until it ends, then each change once.
    DeviceTransfer BeginTransfer(int slot, ImageSource source = kFromEdit);
    // An output's crossover FIR designed from its record, stored (record
    // fields, taps, name, FIR curves) and written into the device; the
    // channel's curves are built. Sent, DesignFailed (nothing changed),
    // WriteFailed (stored, the user told), BadChannel; a designer missing:
    // DesignFailed. Emits ParameterFieldChanged per changed field and
    // ChannelFirChanged(slot, channel) when something was stored.
    FirUploadResult DesignOutputFir(int slot, int channel, OutputFirKind kind, const FirDesigners& designers);
    // ---- Commands, connection, poll ----
    // One command that is not a field write (gain command, handshake,
    // identify). Records the result; emits CommandSent(slot, command, result).
    RequestResult SendCommand(int slot, uint8_t command, const DeviceParams& params);
    // One try at a command the device may not know (the usage lock's read
    // when a device connects), with eight zero parameter bytes: the reply's
    // bytes as they came, the whole reply or the 5-byte acknowledgement of a
    // device that does not know the command; nothing when refused now or
    // when no answer came. Unlike a request it never takes the device off
    // line and records no result. Emits CommandSent(slot, command, 0 when an
    // answer came, else -1).
    std::optional<std::vector<uint8_t>> ProbeCommand(int slot, uint8_t command);
    // A long command whose bytes travel in the payload buffer (the
    // compressor's command 10). Records the result; emits CommandSent.
    RequestResult SendLongCommand(int slot, uint8_t command, std::span<const uint8_t> payload);
    // A device command the wizard link passes through for the wizard: its
    // payload bytes (a memory write's data, a long command's bytes) and
    // parameters as they came. Refused (nothing sent, nothing changed) while
    // the routine refuses the device. A memory write (21) into the settings,
    // the current program or a channel's FIR changes the image as it changes
    // the device: the image takes the bytes first, then the command is sent;
    // the change signals follow as for a field write (ParameterFieldChanged,
    // SettingsFieldChanged, ChannelFirChanged). Emits CommandSent.
    PassThroughAnswer PassThrough(int slot, uint8_t command, const DeviceParams& params,
                                  std::span<const uint8_t> payload);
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
    void ReleaseLink(int slot);
    // The LAN link made ready for `slotCount` connections (start-up); 0 ok.
    int OpenLanLink(int slotCount);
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
    bool Refuses(int slot) const;
    // The device-lock tick: DeviceLockPollDue for every present, active
    // device; the usage lock reads its record then. Nothing is sent here.
    void PollDeviceLocks();

    // ---- The device table: the program's own bookkeeping, not device memory ----
    // The slot's record (presence, link type, address, names, tile and
    // editor windows) replaced whole: an added, found, announced or loaded
    // device, a tile placed, an editor opened. Nothing is sent. Emits
    // DeviceRecordChanged(slot). A connection made or lost goes through
    // ConnectDevice, SetConnected and Disconnect, which signal it; a record
    // given here with another Active flag does not.
    void SetDeviceRecord(int slot, const DeviceRecord& record);
    // The slot's device record emptied (a project closed, a tile deleted)
    // and its imported responses dropped. Nothing is sent. Emits
    // DeviceRecordChanged.
    void ClearDevice(int slot);
    // The device's firmware version text becomes "?" (a device seen off line)
    // until its next connect sets it again. Nothing is sent. Emits
    // DeviceRecordChanged(slot).
    void ForgetFirmwareVersion(int slot);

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
    // The member has been brought in step with its device (its group bit
    // written back); no request.
    void ClearGroupPending(int group, int member);
    // Whether the member's group bit is known to be on its device (a member
    // not established is brought in step by the next sync); no request.
    void SetGroupMembershipEstablished(int member, bool established);
    // The group's window rebuilds its strips for the device
    // (GroupMembersChanged).
    void RefreshGroupMembers(int group, int slot);

    // ---- Curves ----
    // The curves of the channel (0..11), or of every channel of the device,
    // kept while the hold lives (see CurveHold). Curves not yet kept are
    // computed now, as a full recompute gives them (FIR responses from the
    // work record's taps, band and crossover curves, totals); no signal, as
    // no window showed them. Slot outside 0..32 or channel outside 0..11:
    // std::out_of_range.
    [[nodiscard]] CurveHold HoldChannelCurves(int slot, int channel) const;
    [[nodiscard]] CurveHold HoldDeviceCurves(int slot) const;
    // Whether the channel's curves are kept (held), and so followed.
    bool CurvesKept(int slot, int channel) const { return curves_->Kept(slot, channel); }
    // Recomputes every block curve of a kept channel from the image and
    // builds its totals; emits ChannelCurvesChanged(slot, channel). A channel
    // not kept: nothing.
    void RecomputeChannelCurves(int slot, int channel);
    // Every kept channel of the device, the channels spread over the cores
    // (the curves are the same as channel by channel); ChannelCurvesChanged
    // for each of them.
    void RecomputeDeviceCurves(int slot);
    // The same for a kept channel's FIR response from the work record's
    // taps; false when nothing was computed.
    bool RecomputeFirResponse(int slot, int channel);
    // The FFT object the FIR responses are computed with (start-up sets it).
    void SetFftObject(DspToolObject* fft) { curves_->SetFftObject(fft); }
    // A measured response imported for the channel (magnitude in dB, phase
    // in radians, the plot's points) and whether it is shown and added to
    // the channel's curves. The channel's curves are built when kept; emits
    // ImportedResponseChanged(slot, channel).
    void SetImportedResponse(int slot, int channel, std::vector<float> magnitude, std::vector<float> phase);
    void SetImportedResponseShown(int slot, int channel, bool shown);

    // ---- Flags ----
    // Sets the named flags (or clears them, `value` false) until the guard
    // ends, then restores them.
    [[nodiscard]] BusyGuard Busy(BusyFlag flags, bool value = true) { return BusyGuard(hub_, flags, value); }
    // Every write signals its field at once; what the writes change in the
    // device's terms (ChannelBlockChanged, ChannelEqChanged, ChannelFirChanged)
    // is signalled once per channel when the call ends, or, for a user's
    // action that writes several fields and channels, when the last guard
    // taken here ends.
    [[nodiscard]] ChangeBatch BatchChanges() { return ChangeBatch(*this); }
    // While the grouped signals of the slot are emitted: what they stand for,
    // field by field (the fields written, the routing and output-sum cells),
    // for a window that draws only what changed. `serial` tells one batch's
    // signals from the next.
    const ChannelChanges& SignalledChanges(int slot) const { return signalled_.at(static_cast<size_t>(slot)); }

signals:
    // ---- In the device's terms, once per channel and write (or batch) ----
    // A block of the channel: gain, mute, polarity, delay, dynamics, routing.
    void ChannelBlockChanged(int slot, int channel);
    // The channel's EQ: its bands, EQ mode and bypass, crossover, FIR on/off,
    // and every change of its FIR (a FIR change is an EQ change too).
    void ChannelEqChanged(int slot, int channel);
    // The channel's FIR: taps, name, length, latency, design.
    void ChannelFirChanged(int slot, int channel);
    // Program fields of no one channel: names, output labels, link masks,
    // the program's name, password and locks.
    void DeviceFieldsChanged(int slot);

    // ---- Field by field, with each write ----
    void ParameterFieldChanged(int slot, int field, int row, int first, int count);
    void SettingsFieldChanged(int slot, int field, int first, int count);
    void WorkWordChanged(int slot, int word, int index);
    // The channel's name in the work record changed.
    void ChannelNameChanged(int slot, int channel);
    // Stored programs' names or flags were read from the device.
    void ProgramSlotsChanged(int slot);
    void ImageReplaced(int slot, int kinds, int source);
    void ImportedResponseChanged(int slot, int channel);
    void DeviceRecordChanged(int slot);
    void ConnectionChanged(int slot, bool active);
    void StatusPollArrived(int slot);
    // The slot's poll and its bookkeeping are done (see PollStatus).
    void StatusPollDone(int slot);
    void DeviceLockPollDue(int slot);
    // A request failed (result -1): the device is now off line. Emitted
    // before the signal of the write that sent it.
    void RequestFailed(int slot, int command, int result);
    void CommandSent(int slot, int command, int result);
    void ChannelCurvesChanged(int slot, int channel);
    // A group's members on the device changed (its window rebuilds its strips).
    void GroupMembersChanged(int group, int slot);

private:
    // Tests arrange device state through it (tests/support/SessionTestAccess.h).
    friend class test::SessionTestAccess;
    // The multi-step operations, each in a file of its own.
    friend class DeviceTransfer;
    friend class DeviceConnect;
    friend class DeviceSearch;
    friend class ChangeBatch;
    friend class CurveHold;
    class Views;
    class Forwarder;
    RequestResult Record(RequestResult result);
    RequestResult Record(int code) { return Record(ResultOf(code)); }
    // The request interface of the transfers: the current requester, with a
    // failed request signalled as RequestFailed.
    DeviceRequester& Requester();
    DeviceMemory Memory();
    void TakeOutputMarks(int slot);
    WorkRecordOps& Ops();
    void OnParameterFieldChanged(int slot, int field, int row, int first, int count);
    void OnImageReplaced(int slot, int kinds);
    // ParameterFieldChanged for a write of the program record, with what it
    // changed in the device's terms noted for the batch.
    void FieldWritten(int slot, int field, int row, int first, int count, const ParameterRecord& before);
    // Emits ParameterFieldChanged for every element of the program record
    // that differs from `before`, in runs per field row.
    void SignalParameterChanges(int slot, const ParameterRecord& before);
    // A whole image replaced: what differs from `before` in the device's terms.
    void NoteImageChanges(int slot, const ParameterRecord& before, const DeviceWorkRecord& workBefore);
    void NoteChannel(int slot, int channel, uint8_t change);
    void EndBatch();
    void SignalSettingsChanges(int slot, const DeviceSettings& before);
    // A memory write's bytes into the images where they mirror the device,
    // without a signal; the channels whose FIR taps it touched, as bits.
    uint16_t MirrorMemoryWrite(int slot, uint32_t address, std::span<const uint8_t> bytes);

    const ProgramSettings& settings_;
    const EnteredPasswords* passwords_;
    DeviceTable devices_;
    DeviceImages images_;
    LinkHub hub_;
    std::unique_ptr<DeviceLink> link_;
    DeviceRequester* requester_;
    RequestResult lastResult_ = RequestResult::Ok;
    std::unique_ptr<SessionCurves> curves_;
    std::unique_ptr<GroupTable> ownGroups_;
    std::unique_ptr<GroupMembership> groups_;
    std::array<StatusColumn, kDeviceSlots> status_{};
    std::array<bool, kDeviceSlots> statusFresh_{};
    std::unique_ptr<Views> views_;
    std::unique_ptr<Forwarder> forwarder_;
    std::unique_ptr<WorkRecordOps> ops_;
    int batchDepth_ = 0;
    std::array<ChannelChanges, kDeviceSlots> pending_{};
    std::array<ChannelChanges, kDeviceSlots> signalled_{};
};

// A run of block transfers between one device's memory and the session's
// images, as one session call: the whole-device write of a connect, a
// program file sent whole, FIRs read after a front-panel change, a stored
// program read or written (program windows), a settings or program record
// for a backup or a restore. Every step runs unless an earlier one failed
// (a refused request is a failed piece); what the steps changed is signalled
// once each when the transfer ends: ImageReplaced(slot, kinds, source) for
// the settings and program records read, ChannelFirChanged for each FIR
// read that differs from the one the work record held (its response
// recomputed), ProgramSlotsChanged for stored-program
// names read, then CommandSent(slot, last command, result) when something
// was sent. Steps that read into the caller's buffers or aside change
// nothing. The result is recorded as the session's last result.
//
//   DeviceTransfer t = session.BeginTransfer(slot);
//   t.WriteBlock(kProgramAddress, image);
//   t.Command(kCmdProgramWritten);
//   if (t.End() == RequestResult::Ok) ...
class DeviceTransfer {
public:
    DeviceTransfer(DeviceTransfer&&) = delete;
    DeviceTransfer& operator=(DeviceTransfer&&) = delete;
    ~DeviceTransfer();  // ends the transfer when End was not called

    // ---- Raw blocks (any address; the images do not change) ----
    bool ReadBlock(uint32_t address, std::span<uint8_t> out);
    bool WriteBlock(uint32_t address, std::span<const uint8_t> data);
    // ---- The device's program record into the image ----
    // The image is replaced only when the whole record arrived.
    bool ReadParameterRecord();
    // ---- FIR taps of channel c (0..11) from the device into the work record ----
    bool ReadChannelFir(int channel);
    // ---- Stored programs s (0..50) ----
    // Its name and flag byte into the work record.
    bool ReadProgramSlotName(int program);
    // Its whole record, read aside.
    std::optional<ParameterRecord> ReadProgramSlot(int program);
    // Its password (6 bytes) and lock mask (2 bytes).
    std::optional<std::array<uint8_t, 8>> ReadProgramSlotLock(int program);
    // ---- Commands (store 31, recall 29, factory 32, program written 30) ----
    bool Command(uint8_t command, const DeviceParams& params = {});

    // Whether every step so far went through.
    bool Ok() const { return ok_; }
    // Signals what changed, once each; Ok when every step went through.
    RequestResult End();

private:
    friend class DeviceSession;
    DeviceTransfer(DeviceSession& session, int slot, ImageSource source);
    bool Step(bool done);

    DeviceSession* session_;
    int slot_;
    ImageSource source_;
    bool ok_ = true;
    bool ended_ = false;
    int lastCommand_ = -1;  // the last command sent, for CommandSent at the end
    int kinds_ = 0;
    uint16_t firsRead_ = 0;
    bool slotNamesRead_ = false;
    // The records as they were before the first read into them.
    std::optional<ParameterRecord> parametersBefore_;
    std::optional<DeviceWorkRecord> workBefore_;
};

} // namespace olvo
