#pragma once
// The road of an AEQ item through the wizard's files: the current design
// captured from the correction page's work state into an AEQ file
// (SaveAeqToSession), and a stored item read back for listening
// (ReadFileListen) into one fresh listen item - its curves with what is
// derived from them, its view ranges, summary, device blocks and settings,
// and the staging of a later load into the page. A read that fails leaves
// nothing; the caller takes a listen item whole or not at all.

#include "wizard/formats/AeqItemFile.h"
#include "wizard/listen/ListenPlots.h"

#include <QDateTime>
#include <QString>

namespace olvo::wizard {

class AeqWorkStateOwner;
class WizardContext;

// The parameter records of the page's live state.
AeqParamSection CaptureParamSection(const AeqWorkStateOwner& state);
// The whole file of the current design: the device record of the engine's
// last design with the date of `now`, the IR in use, the curves of the last
// result and the page's parameters (the view record with the design's FIR
// latency in samples and the served device type).
AeqFileContent CaptureAeqFile(const AeqWorkStateOwner& state, const IrResponse& ir, int deviceType,
                              const QDateTime& now);

// SaveAeqToSession: the current design as `pathWithoutExtension` + ".aeq",
// with the IR of "<AEQ>/Tmp/Ir.tmp". False, with the message "The AEQ could
// not be saved", when there is no current IR or the file cannot be written
// (an item of the same name stays as it was).
bool SaveAeqToSession(WizardContext& context, const QString& pathWithoutExtension);

// What the INFO panel shows of an item.
struct ListenItemSummary {
    int16_t aeqType = 0;
    int16_t magnCorrOn = 0, phaseCorrOn = 0;
    int16_t firTaps = 0, iirFilters = 0;
    int16_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

// One stored item as the listen page holds it.
struct ListenItem {
    ListenCurveSet curves;
    double timeMin = 0.0, timeMax = 0.0;
    double unwrapHomeMin = -180.0, unwrapHomeMax = 180.0;
    double groupDelayHomeMin = -180.0, groupDelayHomeMax = 180.0;
    ListenItemSummary summary;
    ListenDeviceBlocks blocks;
    ListenItemTiming timing;
    aeq::IrWindow irWindow;
    aeq::Smoothing smoothMagn, smoothPhase;
    // The staging of EDIT: LoadedIr (with LoadedIrName) and the records.
    IrResponse ir;
    AeqParamSection params;
};

// The listen item of a file that was read whole.
ListenItem MakeListenItem(const AeqFileRead& read);

enum class ListenReadStatus { Ok, Missing, WrongFormat, Broken, TooManyPoints };
// ReadFileListen's reading: `item` is replaced only on Ok.
ListenReadStatus ReadListenItemFile(const QString& path, ListenItem& item);
// The message of a failed read (the file's absence, its format, or an IR
// longer than the wizard keeps).
void ReportListenRead(ListenReadStatus status);

// The item's curves and ranges to the listen plots, which draw it once.
void ShowListenItem(ListenPlots& plots, const ListenItem& item);

} // namespace olvo::wizard
