// The delay, routing and output-sum blocks of the channel commands, and the
// output-sum phase check.

#include "channel/ChannelCommands.h"

#include "channel/ChannelFields.h"
#include "channel/DelayCode.h"
#include "device/BitPacking.h"
#include "device/StartupTables.h"
#include "common/Services.h"
#include "session/DeviceSession.h"
#include "session/ViewState.h"

#include <vector>

namespace olvo {

using namespace channel;

namespace {

constexpr uint32_t kWarningRed = 255;
constexpr int kPointerQuestion = 14;

DelayUnit UnitOf(const DeviceWorkRecord& work)
{
    return work.DelayUnitWord == 1 ? DelayUnit::Metres : DelayUnit::Milliseconds;
}

bool On(uint8_t crossing) { return (crossing & 0x80) != 0; }

} // namespace

// ---- Delay ----

void ChannelCommands::ApplyDelay(int slot, int channel) { ApplyDelay(slot, channel, Transmit::Send); }

// Reads the coarse delay as one word built from the high and low fields, clamps output delays to
// kOutputDelayMaxMs, refreshes the view's faders and text, then sends unless the caller asked for
// ShowOnly.
void ChannelCommands::ApplyDelay(int slot, int channel, Transmit transmit)
{
    if (!IsChannel(channel)) {
        return;
    }
    // The element index within the channel's side: output channel 5 gives k = 1.
    const int k = Index(channel);
    int coarse = Record(slot).Word(kDelayHigh.Of(channel), kDelayLow.Of(channel), 0, k);
    // Only outputs are clamped; input delays are shown and sent as stored.
    if (IsOutput(channel) && coarse > kOutputDelayMaxMs) {
        // The clamped word is written back with WriteMode::ImageOnly, and the local coarse value
        // follows so that the view shows the cap and not the stored excess.
        session_.SetParameterWord(slot, kDelayHigh.Of(channel), kDelayLow.Of(channel), 0, k, kOutputDelayMaxMs,
                                  WriteMode::ImageOnly);
        coarse = kOutputDelayMaxMs;
    }
    const int fine = Record(slot).Elem(kDelayFine.Of(channel), k);
    if (ChannelView* view = View(slot)) {
        view->SetDelayCoarse(coarse);
        view->SetDelayFine(fine);
        view->SetDelayText(DelayDisplayText(coarse, fine, UnitOf(session_.Work(slot))));
    }
    // ReconcileDelay passes ShowOnly for values that came from the device, so they are not echoed
    // back.
    if (transmit == Transmit::Send) {
        SendDelay(slot, channel);
    }
}

// Sends the raw high, low and fine bytes after the side byte and index, not the combined word.
// There is no IsChannel check here, so callers must already hold a valid channel.
void ChannelCommands::SendDelay(int slot, int channel)
{
    const int k = Index(channel);
    const ParameterRecord& r = Record(slot);
    Send(slot, kCmdDelay,
         {Side(channel), k, r.Elem(kDelayHigh.Of(channel), k), r.Elem(kDelayLow.Of(channel), k),
          r.Elem(kDelayFine.Of(channel), k)});
}

// Rewrites only the delay text from the stored record, in the slot's current unit. It leaves the
// faders alone and sends nothing.
void ChannelCommands::ShowDelayText(int slot, int channel)
{
    ChannelView* view = View(slot);
    if (!view || !IsChannel(channel)) {
        return;
    }
    const int k = Index(channel);
    const ParameterRecord& r = Record(slot);
    view->SetDelayText(DelayDisplayText(r.Word(kDelayHigh.Of(channel), kDelayLow.Of(channel), 0, k),
                                        r.Elem(kDelayFine.Of(channel), k), UnitOf(session_.Work(slot))));
}

void ChannelCommands::CopyDelayToLinked(int slot, int channel)
{
    if (!IsChannel(channel)) {
        return;
    }
    // Each linked target k gets the source's coarse word and fine byte, and is sent at once.
    // Source and target element indices are each taken within their own side.
    ForEachLinked(slot, channel, [&](int k) {
        session_.SetParameterWord(slot, kDelayHigh.Of(k), kDelayLow.Of(k), 0, Index(k),
                                  Record(slot).Word(kDelayHigh.Of(channel), kDelayLow.Of(channel), 0, Index(channel)),
                                  WriteMode::ImageOnly);
        CopyCell(slot, kDelayFine.Of(k), Index(channel), Index(k));
        SendDelay(slot, k);
    });
}

// Takes polled by non-const reference because an over-long output delay is clamped inside it
// before being stored.
void ChannelCommands::ReconcileDelay(int slot, int channel, ParameterRecord& polled)
{
    if (!IsChannel(channel) || !MayReconcile(slot, true)) {
        return;
    }
    const int k = Index(channel);
    // The three delay fields are compared and stored together, so a change in the fine byte alone
    // counts as a change.
    const ParamField* fields[] = {&kDelayHigh.Of(channel), &kDelayLow.Of(channel), &kDelayFine.Of(channel)};
    // An unchanged poll leaves the record, view and device untouched.
    if (!Differs(slot, fields, k, polled)) {
        return;
    }
    // An output delay above 200 ms is corrected on the shown page; the
    // corrected value then goes to the device and stays in the polled record.
    const bool capped = IsOutput(channel) && view_.EditorPage(slot) == channel &&
                        polled.Word(kDelayHigh.Of(channel), kDelayLow.Of(channel), 0, k) > kOutputDelayMaxMs;
    if (capped) {
        polled.SetWord(kDelayHigh.Of(channel), kDelayLow.Of(channel), 0, k, kOutputDelayMaxMs);
    }
    // Copies the listed polled fields into the record before the view refresh, because ApplyDelay
    // reads the record.
    StorePolled(slot, fields, k, polled);
    MarkOutputEdited(slot, channel);
    // Off the editor page nothing is refreshed or sent. Since capped also requires the shown page,
    // no clamping happens off-page either.
    if (view_.EditorPage(slot) == channel) {
        ApplyDelay(slot, channel, capped ? Transmit::Send : Transmit::ShowOnly);
    }
}

// ---- Routing ----

void ChannelCommands::DrawRoutingMatrix(int slot)
{
    ChannelView* view = View(slot);
    if (!view) {
        return;
    }
    const int inputs = session_.Devices().GetInputCount(slot);
    const int outputs = session_.Devices().GetOutputCount(slot);
    // Makes one line per connected crossing. The record stores routing as output rows by input
    // columns, and each line takes its input's colour.
    std::vector<MatrixLine> lines;
    for (int o = 0; o < outputs; ++o) {
        for (int i = 0; i < inputs; ++i) {
            if (On(Record(slot).Cell(param::RoutingMatrix, o, i))) {
                lines.push_back({i, o, kChannelColours[static_cast<size_t>(i)].Value()});
            }
        }
    }
    // The whole set is redrawn on each call; an empty list shows no connections.
    view->DrawRoutingLines(lines);
}

void ChannelCommands::ShowRoutingCell(int slot, int cell)
{
    ChannelView* view = View(slot);
    // Cells 0..31 cover 8 outputs by 4 inputs. For example, cell 13 is output 3 (13 / 4) and input
    // 1 (13 & 3).
    if (view && cell >= 0 && cell < 32) {
        const uint8_t byte = Record(slot).Cell(param::RoutingMatrix, cell / 4, cell & 3);
        // The low seven bits and the on flag reach the view as separate values.
        view->SetRoutingCell(cell, byte & 127, On(byte) ? 1 : 0);
    }
}

void ChannelCommands::ApplyRouting(int slot, int cell) { ApplyRouting(slot, cell, Transmit::Send); }

// Sends one crossing. The leading 0 marks the routing matrix (ApplyOutputSum sends 1 with the same
// command), followed by input, output and the whole byte including its on bit.
void ChannelCommands::ApplyRouting(int slot, int cell, Transmit transmit)
{
    if (cell < 0 || cell >= 32) {
        return;
    }
    const int o = cell / 4;
    const int i = cell & 3;
    Send(slot, kCmdRouting, {0, i, o, Record(slot).Cell(param::RoutingMatrix, o, i)}, transmit);
}

// Copies a single differing polled cell into the record through Store. Unlike ReconcileDelay, no
// view refresh happens here.
void ChannelCommands::ReconcileRouting(int slot, int cell, const ParameterRecord& polled)
{
    if (cell < 0 || cell >= 32 || !MayReconcile(slot, true)) {
        return;
    }
    const int o = cell / 4;
    const int i = cell & 3;
    const uint8_t now = polled.Cell(param::RoutingMatrix, o, i);
    if (Record(slot).Cell(param::RoutingMatrix, o, i) == now) {
        return;
    }
    Store(slot, param::RoutingMatrix, o, i, now);
}

// ---- Output sum ----

void ChannelCommands::DrawOutputSumMatrix(int slot)
{
    ChannelView* view = View(slot);
    if (!view) {
        return;
    }
    const int outputs = session_.Devices().GetOutputCount(slot);
    std::vector<MatrixLine> lines;
    // Both loops run over the outputs. A line joins source row r to sum column c and takes row r's
    // colour at 4 + r, which is that output's channel number.
    for (int c = 0; c < outputs; ++c) {
        for (int r = 0; r < outputs; ++r) {
            if (On(Record(slot).Cell(param::OutputSumMatrix, r, c))) {
                lines.push_back({r, c, kChannelColours[static_cast<size_t>(4 + r)].Value()});
            }
        }
    }
    view->DrawOutputSumLines(lines);
}

void ChannelCommands::ShowOutputSumCell(int slot, int cell)
{
    ChannelView* view = View(slot);
    // Cells 0..63 run column by column: cell 19 is column 2 (19 / 8), row 3 (19 & 7).
    if (view && cell >= 0 && cell < 64) {
        const uint8_t byte = Record(slot).Cell(param::OutputSumMatrix, cell & 7, cell / 8);
        view->SetOutputSumCell(cell, byte & 127, On(byte) ? 1 : 0);
    }
}

void ChannelCommands::ApplyOutputSum(int slot, int cell) { ApplyOutputSum(slot, cell, Transmit::Send); }

void ChannelCommands::ApplyOutputSum(int slot, int cell, Transmit transmit)
{
    if (cell < 0 || cell >= 64) {
        return;
    }
    const int c = cell / 8;
    const int r = cell & 7;
    // A leading 1 selects the output-sum matrix; the row goes before the column.
    Send(slot, kCmdRouting, {1, r, c, Record(slot).Cell(param::OutputSumMatrix, r, c)}, transmit);
}

void ChannelCommands::ReconcileOutputSum(int slot, int cell, const ParameterRecord& polled)
{
    if (cell < 0 || cell >= 64 || !MayReconcile(slot, true)) {
        return;
    }
    const int c = cell / 8;
    const int r = cell & 7;
    const uint8_t now = polled.Cell(param::OutputSumMatrix, r, c);
    if (Record(slot).Cell(param::OutputSumMatrix, r, c) == now) {
        return;
    }
    // As with routing, only the one cell is stored and the matrix is not redrawn here.
    Store(slot, param::OutputSumMatrix, r, c, now);
}

// ---- Output-sum phase check ----

int ChannelCommands::CheckOutputSumPhase(int slot, int output)
{
    const int model = session_.Device(slot).ModelCode;
    const int group = FactoryModelGroup(model);
    // A negative model group skips the check entirely: it returns 0 and leaves the labels as they
    // were.
    if (group < 0) {
        return 0;
    }
    // Groups 3 and 4 split the outputs into two sum groups, 0..3 and 4..outputs-1; every other
    // group uses one group of all outputs.
    const bool twoGroups = group == 3 || group == 4;
    const int outputs = session_.Devices().GetOutputCount(slot);
    const ParameterRecord& rec = Record(slot);
    // Gives the range of rows that may feed column x. With two groups and 8 outputs, groupOf(5) is
    // {4, 8} and groupOf(2) is {0, 4}; with one group it is {0, outputs}.
    auto groupOf = [&](int x) { return twoGroups && x >= 4 ? std::pair{4, outputs} : std::pair{0, twoGroups ? 4 : outputs}; };
    auto crossing = [&](int r, int c) { return On(rec.Cell(param::OutputSumMatrix, r, c)); };
    // A row counts as phase-shifting in two cases: crossover mode 0 with a nonzero high- or
    // low-pass slope, or mode 3 with a nonzero high- or low-pass shape. Other modes never count.
    auto shiftsPhase = [&](int r) {
        switch (rec.Elem(param::OutputXoverMode, r)) {
        case 0: return rec.Elem(param::OutputHpSlope, r) != 0 || rec.Elem(param::OutputLpSlope, r) != 0;
        case 3: return rec.Elem(param::OutputHpShape, r) != 0 || rec.Elem(param::OutputLpShape, r) != 0;
        default: return false;
        }
    };

    std::array<bool, 8> mismatch{};
    // A column is flagged when at least two rows of its group feed it and at least one of them
    // shifts phase. Example: rows 0 and 1 feed column 2, and row 1 is in mode 0 with a nonzero
    // slope, giving members 2, shifting 1, flagged. Rows outside the group are ignored.
    for (int c = 0; c < outputs; ++c) {
        const auto [first, end] = groupOf(c);
        int members = 0;
        int shifting = 0;
        for (int r = first; r < end; ++r) {
            if (crossing(r, c)) {
                ++members;
                shifting += shiftsPhase(r) ? 1 : 0;
            }
        }
        mismatch[static_cast<size_t>(c)] = members >= 2 && shifting >= 1;
    }

    // Every output label is rewritten on each call, so an output whose mismatch is gone loses its
    // warning look.
    if (ChannelView* view = View(slot)) {
        const QString out = GetLanguageText(QStringLiteral("StrOUT"));
        for (int s = 0; s < outputs; ++s) {
            OutputLabelLook look;
            const QString name = out + QString::number(s + 1);
            if (mismatch[static_cast<size_t>(s)]) {
                look = {QStringLiteral("! ") + name, kWarningRed,
                        GetLanguageText(QStringLiteral("StrMsgphasemismatches")), kPointerQuestion};
            } else {
                look = {name, kChannelColours[static_cast<size_t>(4 + s)].Value(), QString(), 0};
            }
            view->SetOutputLabel(s, look);
        }
    }

    // An out-of-range output still refreshes the labels but reports 0.
    if (output < 0 || output >= outputs) {
        return 0;
    }
    // The output reports -1 in two cases: it feeds a flagged column of its own group, or its own
    // column is flagged.
    const auto [first, end] = groupOf(output);
    for (int c = first; c < end; ++c) {
        if (mismatch[static_cast<size_t>(c)] && crossing(output, c)) {
            return -1;
        }
    }
    return mismatch[static_cast<size_t>(output)] ? -1 : 0;
}

void ChannelCommands::WarnOutputSumPhase(int slot, int channel)
{
    // channel - 4 turns the channel number into the output index the check expects. Only a -1
    // result raises the message.
    if (IsOutput(channel) && CheckOutputSumPhase(slot, channel - 4) == -1) {
        ShowMessage(GetLanguageText(QStringLiteral("StrMsgphasemismatches")),
                    GetLanguageText(QStringLiteral("StrOutputSum")), MessageIcon::Exclamation);
    }
}

} // namespace olvo
