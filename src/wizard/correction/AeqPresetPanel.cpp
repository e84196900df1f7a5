// The AEQ page's target and post-EQ presets: the lists, the files read
// and written, the saves under a typed name.
#include "wizard/correction/AeqPage.h"

#include "aeq/ImpulseAnalysis.h"
#include "common/AtomicFile.h"
#include "common/NumericText.h"
#include "common/Services.h"
#include "controls/Buttons.h"
#include "controls/Combos.h"
#include "controls/SkinCommon.h"
#include "controls/UpDown.h"
#include "wizard/correction/AeqPageShared.h"
#include "wizard/correction/AeqPlot.h"
#include "wizard/state/ChannelCapabilities.h"
#include "wizard/frame/FrmWizQuelta.h"
#include "wizard/grids/GridInstances.h"
#include "wizard/grids/GridRowOps.h"
#include "wizard/grids/GridTab.h"
#include "wizard/grids/GridTabFile.h"
#include "wizard/correction/IrWindowPanel.h"
#include "wizard/formats/SessionFolders.h"
#include "wizard/frame/WindowGeometry.h"
#include "wizard/state/WizardContext.h"
#include "wizard/frame/WizardImages.h"
#include "wizard/plots/TraceCatalog.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace olvo::wizard {

using namespace aeqpage;

// ---- presets ----

void AeqPage::ShowPresets()
{
    // Both combo captions come from the owner's current presets, so they change only after
    // SetTargetPreset or SetPostPreset.
    WizardForm& f = window_.Form();
    f.UCLabelFileList->cCaption(QString::fromStdString(Owner().TargetPreset().Caption()));
    f.UCLabelFileListPPeq->cCaption(QString::fromStdString(Owner().PostPreset().Caption()));
}

// Rebuilds the menu on each opening. Each name becomes a checkable action carrying its list index
// as data, and the current preset is checked. If that index is not in the list, nothing is
// checked.
void AeqPage::OpenPresetMenu(PresetKind kind)
{
    const bool target = kind == PresetKind::Target;
    QMenu* menu = target ? window_.FileListMenu() : window_.FileListMenuPost();
    const std::vector<std::string>& names = PresetNames(kind);
    const int chosen = target ? Owner().TargetPreset().index : Owner().PostPreset().index;
    menu->clear();
    for (size_t i = 0; i < names.size(); ++i) {
        QAction* a = menu->addAction(QString::fromStdString(names[i]));
        a->setData(static_cast<int>(i));
        a->setCheckable(true);
        a->setChecked(static_cast<int>(i) == chosen);
    }
    UCCombo* combo = target ? window_.Form().UCLabelFileList : window_.Form().UCLabelFileListPPeq;
    // Pops up at the combo's lower-left corner, just under it.
    menu->popup(combo->mapToGlobal(QPoint(0, combo->height())));
}

namespace {

// The whole file, nothing when it cannot be read.
std::optional<std::string> ReadWhole(const QString& path)
{
    // A failed open or a read error gives nothing. An empty file gives an empty string, which the
    // parser then judges.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes.toStdString();
}

} // namespace

// An unreadable or unparsable file shows the wrong-file message and returns nothing. Callers then
// leave the working state unchanged.
std::optional<PresetFileContent> AeqPage::ReadPreset(PresetKind kind, const std::string& name)
{
    const QString path = PresetPath(context_.paths.aeq, kind, QString::fromStdString(name));
    const std::optional<std::string> bytes = ReadWhole(path);
    std::optional<PresetFileContent> content = bytes ? ReadPresetFile(*bytes, kind, Sep()) : std::nullopt;
    if (!content) {
        ShowMessage(GetLanguageText(QStringLiteral("StrWrongFile")), GetLanguageText(QStringLiteral("StrERROR")),
                    MessageIcon::Exclamation);
    }
    return content;
}

const std::vector<std::string>& AeqPage::PresetNames(PresetKind kind)
{
    // Returns a reference into the owner's lists. RelistPresets can change what it refers to.
    return kind == PresetKind::Target ? Owner().TargetPresetNames() : Owner().PostPresetNames();
}

std::optional<std::string> AeqPage::PresetNameAt(PresetKind kind, int index)
{
    const std::vector<std::string>& names = PresetNames(kind);
    // Negative indexes and indexes past the end give nothing rather than throwing.
    if (index < 0 || static_cast<size_t>(index) >= names.size()) {
        return std::nullopt;
    }
    return names[static_cast<size_t>(index)];
}

// Entries 0 and 1 are built-in and read no file. Entry 2 and later read a file. An invalid index
// or an unreadable file returns false before anything is changed.
bool AeqPage::SetFileTarget(int index)
{
    AeqWorkStateOwner& o = Owner();
    const std::optional<std::string> listed = PresetNameAt(PresetKind::Target, index);
    if (!listed) {
        return false;
    }
    const std::string name = *listed;
    aeq::Target t = o.Working().target;
    // Starts as the list index. For a file, it becomes the file's kind, or 2 when the file gives
    // none.
    int16_t kind = static_cast<int16_t>(index);
    aeq::GridRowTable seg, peq;
    if (index >= 2) {
        // The choice takes effect only once its file was read whole.
        const std::optional<PresetFileContent> content = ReadPreset(PresetKind::Target, name);
        if (!content) {
            return false;
        }
        // The file's bands are applied on top of the current ones.
        AppliedTarget a = ApplyTargetFile(*content, t.Bands, Sep());
        kind = content->kind.value_or(2);
        seg = a.segRows;
        peq = a.peqRows;
        t.SetSegmentStarts(a.starts);
        t.SetSegmentStops(a.stops);
        t.SetSegmentSlopes(a.slopes);
        t.Bands = a.bands;
    } else {
        seg = aeq::GridRowTable::Empty(aeq::kTargetSegMaxItem);
        peq = aeq::GridRowTable::Empty(aeq::kPeqRowsMaxItem);
        // A single segment starting at -1 with zero stop and slope is the same empty target that
        // SendTargetPoint sends.
        std::vector<double> starts{-1.0}, stops{0.0}, slopes{0.0};
        t.SetSegmentStarts(starts);
        t.SetSegmentStops(stops);
        t.SetSegmentSlopes(slopes);
        t.Bands.resize(aeq::kPeqBandCount);
        for (aeq::PeqBand& b : t.Bands) {
            b.BandGain = 0.0;
            b.BandOn = true;
        }
    }
    HideTargetSegCursors();
    // A newly chosen preset always starts unmodified.
    o.SetTargetPreset({static_cast<int16_t>(index), name, false}, kind);
    o.SetRows(AeqRowTable::TargetSeg, seg);
    o.SetRows(AeqRowTable::TargetPeq, peq);
    t.TargetOn = true;
    // Example: index 1 gives kind 1. Index 5 whose file gives kind 3 gives 3. Index 5 without a
    // kind gives 2.
    t.TargetKind = index < 2 ? index : kind;
    o.SetTarget(t);
    // Clears the selection in both grids so no stale row stays picked after the tables are
    // replaced.
    for (WheelTable g : {kGridTargetSeg, kGridEQTarget}) {
        if (GridTab* grid = Grid(g)) {
            grid->setSelection(-1);
        }
    }
    LayoutTargetPanel();
    ForPlots([](int, AeqPlot& p) { p.SetUcShowCursor(true); });
    return true;
}

// Only entry 0 is built-in here. Every later entry reads a file and fails the same way as a target
// preset.
bool AeqPage::SetFileTargetPost(int index)
{
    AeqWorkStateOwner& o = Owner();
    const std::optional<std::string> listed = PresetNameAt(PresetKind::PostEq, index);
    if (!listed) {
        return false;
    }
    const std::string name = *listed;
    aeq::PostEq post = o.Working().postEq;
    aeq::GridRowTable peq;
    if (index >= 1) {
        const std::optional<PresetFileContent> content = ReadPreset(PresetKind::PostEq, name);
        if (!content) {
            return false;
        }
        AppliedPostEq a = ApplyPostEqFile(*content, post.Bands, Sep());
        peq = a.peqRows;
        post.Bands = a.bands;
    } else {
        peq = aeq::GridRowTable::Empty(aeq::kPeqRowsMaxItem);
        post.Bands.resize(aeq::kPeqBandCount);
        for (size_t b = 0; b < post.Bands.size(); ++b) {
            // Each band takes its own default frequency by position, so kDefaultBandFrequencies
            // must hold at least kPeqBandCount entries.
            post.Bands[b] = aeq::PeqBand{true, 0, aeq::kDefaultBandFrequencies[b], 0.0, 1.0};
        }
    }
    o.SetPostPreset({static_cast<int16_t>(index), name, false});
    o.SetRows(AeqRowTable::PostPeq, peq);
    o.SetPostEq(post);
    if (GridTab* grid = Grid(kGridEQpostTarget)) {
        grid->setSelection(-1);
    }
    LayoutPostEqPanel();
    ForPlots([](int, AeqPlot& p) { p.SetUcShowCursorPost(true); });
    return true;
}

// Serialises the working state rather than the file last read. A write error shows the message
// with the path and returns false.
bool AeqPage::WritePresetFile(PresetKind kind, const QString& path)
{
    AeqWorkStateOwner& o = Owner();
    std::string bytes;
    if (kind == PresetKind::Target) {
        const AeqPreset p = o.TargetPreset();
        // The kind the engine receives now.
        const int kindLine = p.index < 2 ? p.index : o.TargetCurveKind();
        bytes = WriteTargetFile(o.Working().target, o.Rows(AeqRowTable::TargetPeq), kindLine, Sep());
    } else {
        bytes = WritePostEqFile(o.Working().postEq, o.Rows(AeqRowTable::PostPeq), Sep());
    }
    if (!WriteFileAtomically(path, QByteArray::fromStdString(bytes))) {
        ShowMessage(GetLanguageText(QStringLiteral("StrMsgBox_0")) + QStringLiteral("\r\n") + path, Lang("StrERROR"),
                    MessageIcon::Exclamation);
        return false;
    }
    return true;
}

void AeqPage::ChooseSavedPreset(PresetKind kind, const QString& name)
{
    AeqWorkStateOwner& o = Owner();
    // Relists first so that a name that was just written is found.
    o.RelistPresets();
    const std::string n = name.toStdString();
    const std::vector<std::string>& fresh = PresetNames(kind);
    const auto it = std::find(fresh.begin(), fresh.end(), n);
    // A name that is not found falls back to entry 0. For example, if the new list reads {"Flat",
    // "Room"} and the name is "Room", the index is 1.
    const auto index = static_cast<int16_t>(it == fresh.end() ? 0 : it - fresh.begin());
    if (kind == PresetKind::Target) {
        o.SetTargetPreset({index, n, false}, o.TargetCurveKind());
    } else {
        o.SetPostPreset({index, n, false});
    }
}

// The name dialog asks the name and the question, then writes through the
// preset files this page implements (PresetFiles).
void AeqPage::SaveClicked(PresetKind kind) { window_.Pages().ShowSaveDialog(kind == PresetKind::Target ? 0 : 1); }

} // namespace olvo::wizard
