/*
 * Runs the wizard's measure page. The constructor builds the sound-card driver object, a
 * measurement object that deconvolves its recordings through the engine, and the card/input/output
 * selection. It then wires the page's buttons, combos and IR pictures to their handlers.
 * Measuring, verifying and the microphone test each run a modal window from MeasureDialogs.h;
 * while it is open `running_` points at it, so the processes it switched off can be read.
 * Imported, exported and measured IRs all pass through the IR state file under the AEQ folder, and
 * the engine takes a response only after that file holds it. Crash restore reuses the measurement
 * windows' protection setup.
 */
#include "wizard/measure/MeasurePage.h"

#include "common/AtomicFile.h"
#include "common/Services.h"
#include "controls/Buttons.h"
#include "controls/Combos.h"
#include "dsp/IrFiles.h"
#include "platform/FileDialogs.h"
#include "platform/SweepSignal.h"
#include "wizard/frame/FrmWizQuelta.h"
#include "wizard/formats/IrStateFile.h"
#include "wizard/measure/MeasureDialogs.h"
#include "wizard/state/WizardContext.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace olvo::wizard {

namespace {

// Each filter is pairs of description and pattern separated by '|'. NameFilters turns this one
// into three Qt filters, and the dialog reports its choice as a 1-based index into them.
const char* const kImportFilter = "SMAART IR (*.Txt)|*.txt|Wiz IR (*.Irw)|*.irw|Aeq IR (*.Air)|*.air";
const char* const kExportFilter = "AEQ IR (*.Air)|*.air";

// Looks a key up in the current language's texts.
QString T(const char* key) { return GetLanguageText(QString::fromLatin1(key)); }

// Turns a non-negative int index into the size_t that std::array indexing takes.
size_t At(int i) { return static_cast<size_t>(i); }

// One message for every way an IR file can fail to read, convert or write, except the too-long and
// non-finite cases, which have their own.
void WrongFile()
{
    ShowMessage(T("StrWrongFile"), T("StrERROR"), MessageIcon::Exclamation);
}

// A measurement plot in a slot of the window.
class MeasurePlotSlot final : public UCPlotMisure, public WizardPlotFace {
public:
    // Passes each WizardPlotFace call on to UCPlotMisure. Being a UCPlotMisure is also what lets
    // SetUpMeasurePlots reach these plots with dynamic_cast.
    MeasurePlotSlot(MeasurePlotShared& shared, WizardPlotHost& host, QWidget* parent)
        : UCPlotMisure(shared, host, parent)
    {
    }
    QWidget* Widget() override { return this; }
    void hideLabelShowAxis() override { UCPlotMisure::hideLabelShowAxis(); }
    void MenuPlotType(int index) override { UCPlotMisure::MenuPlotType(index); }
    bool ucPlotEnabled() const override { return UCPlotMisure::ucPlotEnabled(); }
    void SetUcPlotEnabled(bool enabled) override { UCPlotMisure::SetUcPlotEnabled(enabled); }
    void AddCurve(int ix, int nTypePlot, uint32_t colour) override { UCPlotMisure::AddCurve(ix, nTypePlot, colour); }
    void ReInitUndo() override { UCPlotMisure::ReInitUndo(); }
};

// "a|b|c|d" as Qt's name filters, one per description and pattern pair.
QStringList NameFilters(const QString& filter)
{
    // Parts are taken two at a time, and an odd last part is dropped. For example, "A|*.a|B|*.b"
    // gives two filters, but "A|*.a|B" gives only one.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << QtFileFilter(parts.at(i) + QLatin1Char('|') + parts.at(i + 1));
    return out;
}

// A view that does not own its bytes; it is valid only while `bytes` lives and stays unchanged.
std::string_view View(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// A file larger than `limit` is refused up front. Reading limit + 1 bytes still catches a file
// that grew after the size check. An empty file yields empty bytes, not nothing.
std::optional<QByteArray> ReadBounded(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > limit)
        return std::nullopt;
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        return std::nullopt;
    return bytes;
}

} // namespace

PlotFactory MeasurePlotFactory(PlotFactory others)
{
    // Only measurement plots whose parent is the wizard window are built here, sharing that
    // window's measurePlots state. Every other family, and any other parent, goes to `others`.
    return [others = std::move(others)](PlotFamily family, int index, QWidget* parent) -> WizardPlotFace* {
        auto* window = qobject_cast<FrmWizQuelta*>(parent);
        if (family == PlotFamily::Measure && window != nullptr)
            return new MeasurePlotSlot(window->Context().measurePlots, *window, parent);
        return others(family, index, parent);
    };
}

IrFileDialog PlatformIrFileDialog(QWidget* parent)
{
    // The returned index is 1-based, as the page stores it. A filter not found by indexOf gives
    // -1, which becomes 0.
    return [parent](bool save, const QString& folder, const QString& filter,
                    int filterIndex) -> std::optional<IrDialogChoice> {
        const QStringList filters = NameFilters(filter);
        // The dialog starts on the filter string's first description/pattern pair.
        const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(parent, save, folder, filter.section('|', 0, 1));
        dialog->setNameFilters(filters);
        // The 1-based index is clamped into the list. For example, with three filters, index 0
        // selects the first and index 5 selects the third.
        dialog->selectNameFilter(filters.value(std::clamp(filterIndex, 1, static_cast<int>(filters.size())) - 1));
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            return std::nullopt;
        return IrDialogChoice{dialog->selectedFiles().value(0),
                              static_cast<int>(filters.indexOf(dialog->selectedNameFilter())) + 1};
    };
}

MeasurePage::MeasurePage(WizardContext& context, FrmWizQuelta& window, WizardEngine& engine,
                         std::vector<std::unique_ptr<AudioBackend>> backends, VerifyCurveLoader& verifyCurves)
    : QObject(&window), context_(context), window_(window), engine_(engine), verifyCurves_(verifyCurves)
{
    // drivers_ must exist before measure_ and asio_, because both are built on a reference to it.
    // The deconvolve lambda keeps `engine` by reference, so the engine has to outlive measure_.
    drivers_ = std::make_unique<AsioDriverObject>(std::move(backends));
    MeasureSetup setup;
    setup.deconvolve = [&engine](const MeasureRecording& r) { return engine.DeconvolveSweep(r); };
    measure_ = std::make_unique<AsioMeasureObject>(*drivers_, std::move(setup));
    measure_->Initialize();
    asio_ = std::make_unique<AsioSelection>(*drivers_, QString(), [this] { ApplyAsioCombos(); });
    chooseIrFile = PlatformIrFileDialog(&window_);

    const WizardForm& f = window_.Form();
    // Four page buttons, every control-panel button, each selection combo and the two IR pictures
    // (import, export) get their handlers. Each lambda keeps its own index.
    for (int b = 0; b < 4; ++b)
        connect(f.UCBtnAsio[At(b)], &UCButton::Click, this, [this, b] { UCBtnAsioClick(b); });
    for (UCButton* panel : f.UCBtnCtrlPnl)
        connect(panel, &UCButton::Click, this, [this] { asio_->ControlPanel(); });
    for (int k = 0; k < kAsioCombos; ++k)
        connect(f.UCComboAsio[At(k)], &UCCombo::Click, this, [this, k] { ComboAsioClick(k); });
    for (int i = 0; i < 2; ++i)
        connect(f.ImageBtnIr[At(i)], &SkinLabel::Clicked, this, [this, i] { ImageBtnIrClick(i); });
    InstallHooks();
}

MeasurePage::~MeasurePage() = default;

void MeasurePage::InstallHooks()
{
    WizardHooks& h = context_.hooks;
    // Saving the wizard's whole state also writes the current card choice to the AEQ folder, and a
    // plot reset also sets up the three measurement plots again.
    ThenHook(h.saveAllState, [this] { SaveAsioTmp(context_.paths.aeq, asio_->Choice()); });
    ThenHook(h.resetPlots, [this] { SetUpMeasurePlots(); });
}

bool MeasurePage::LoadAsioChoice()
{
    // Without a saved choice the selection takes a default AsioChoice, and the caller is told
    // false.
    const std::optional<AsioChoice> saved = LoadAsioTmp(context_.paths.aeq);
    asio_->Restore(saved.value_or(AsioChoice{}));
    return saved.has_value();
}

void MeasurePage::InitAsioLists()
{
    // The placeholder is set before the lists are filled, so ApplyAsioCombos shows it wherever
    // nothing is chosen.
    asio_->SetPlaceholder(context_.texts.asioCardNone);
    asio_->InitAsioLists();
    ApplyAsioCombos();
    if (QMenu* menu = window_.MenuAsio()) {
        // Earlier connections from this page are removed first; calling this twice would otherwise
        // handle every menu click twice.
        disconnect(menu, &QMenu::triggered, this, nullptr);
        connect(menu, &QMenu::triggered, this, [this](QAction* a) { MenuAsioItemClick(a->data().toInt()); });
    }
}

void MeasurePage::SetUpMeasurePlots()
{
    // The reset's part: index, one curve slot per kind, drawing off; then
    // the IR over time, the magnitude and the phase on the three.
    const std::array<WizardPlotFace*, 3>& faces = window_.Form().UCPlotMis;
    for (int i = 0; i < 3; ++i) {
        if (auto* plot = dynamic_cast<UCPlotMisure*>(faces[At(i)])) {
            plot->SetUcPlotIdx(i);
            plot->InitCurve(0, 0, 0, 0, 0);
            plot->InitPlot(i, 0, false);
        }
    }
    // Faces that are not UCPlotMisure are skipped in both passes. The types are set only after all
    // three plots have been reset.
    for (int i = 0; i < 3; ++i) {
        if (auto* plot = dynamic_cast<UCPlotMisure*>(faces[At(i)]))
            plot->SetUcPlotType(i);
    }
}

// ---- sound card choice ------------------------------------------------------------------

void MeasurePage::ApplyAsioCombos()
{
    const WizardForm& f = window_.Form();
    for (int k = 0; k < kAsioCombos; ++k) {
        UCCombo* combo = f.UCComboAsio[At(k)];
        const AsioComboState& s = asio_->Combos()[At(k)];
        // Only a caption or enabled state that differs from the selection's is written to its
        // combo.
        if (combo->MyCaption() != s.caption)
            combo->cCaption(s.caption);
        if (combo->myEnable() != s.enabled)
            combo->eEnabled(s.enabled);
    }
}

void MeasurePage::ComboAsioClick(int combo)
{
    // The selection can decline to give a menu for a combo, and then nothing pops up.
    const std::optional<AsioSelection::MenuContent> content = asio_->MenuFor(combo);
    QMenu* menu = window_.MenuAsio();
    if (!content || menu == nullptr)
        return;
    menu->clear();
    for (int i = 0; i < content->items.size(); ++i) {
        QAction* item = menu->addAction(content->items.at(i));
        item->setData(i);
        item->setCheckable(true);
        item->setChecked(i == content->checked);
    }
    // Remembers which combo opened the shared menu, so MenuAsioItemClick passes the chosen item
    // index (the action's data) to that combo.
    popupMenuOwner_ = combo;
    const UCCombo* c = window_.Form().UCComboAsio[At(combo)];
    menu->popup(c->mapToGlobal(QPoint(0, c->height())));
}

void MeasurePage::MenuAsioItemClick(int item)
{
    asio_->MenuAsioItemClick(popupMenuOwner_, item);
    ApplyAsioCombos();
}

// ---- page commands ------------------------------------------------------------------------

QString MeasurePage::TestSignalPath(const char* name) const
{
    return context_.paths.base + QLatin1Char('/') + QString::fromLatin1(name);
}

void MeasurePage::UCBtnAsioClick(int index)
{
    if (index < 0 || index > 3)
        return;
    const WizardForm& f = window_.Form();
    UCButton* button = f.UCBtnAsio[At(index)];
    UCButton* showButton = f.UCBtnAsio[3];
    if (index == 3) {
        // Button 3 does not measure; it toggles showing the verify curves between 0 and 1, and its
        // status and the window's flag follow.
        showVerifyCurves_ = 1 - showVerifyCurves_;
        showButton->eStatus(static_cast<short>(showVerifyCurves_), showButton->MyCaption());
        window_.VerifyCurvesShown = showVerifyCurves_ == 1;
        window_.plotResize();
        return;
    }
    // The pressed button shows status 1 while its window runs and returns to 0 at the end of the
    // method, whatever the outcome.
    button->eStatus(1, button->MyCaption());
    // Buttons 0 (measure), 1 (microphone test) and 2 (verify) all need a complete card choice;
    // button 1 gets its own second text.
    if (!asio_->AsioChoiceComplete()) {
        ShowMessage(T("StrMsgIRASIO_0"), T(index == 1 ? "StrMsgIRASIO_1" : "StrMsgIRASIO_2"),
                    MessageIcon::Exclamation);
    } else if (index == 0) {
        if (RunMeasureDialog(kMeasureModeMeasure)) {
            if (!LoadIrIntoEngine())
                ShowMessage(T("StrMeasIrLoadFail"), T("StrIRTitleFrame_1"), MessageIcon::Exclamation);
            window_.ShowPageButtons();
        }
    } else if (index == 1) {
        RunMicTestDialog();
    } else if (RunMeasureDialog(kMeasureModeVerify) && verifyCurves_.LoadVerifyCurves(verifyIr_)) {
        verifyDone_ = true;
        showButton->eEnabled(true);
        showVerifyCurves_ = 1;
        showButton->eStatus(1, showButton->MyCaption());
        window_.VerifyCurvesShown = true;
        window_.plotResize();
    }
    button->eStatus(0, button->MyCaption());
}

MeasureDialogSetup MeasurePage::DialogSetup(int mode, bool inverse) const
{
    // Only measurement windows get the inverse sweep; the microphone test passes an empty path.
    return MeasureDialogSetup{engine_,
                              &context_,
                              measure_.get(),
                              asio_->Choice(),
                              TestSignalPath(kSweepFileName),
                              inverse ? TestSignalPath(kInverseSweepFileName) : QString(),
                              mode,
                              dialogTickMs,
                              dialogTimeOutMs};
}

std::vector<ProcessCommand> MeasurePage::SwitchedProcesses() const
{
    // Empty when no window is running or the running one has no protection yet.
    const ProcessProtection* protection = running_ ? running_->Protection() : nullptr;
    return protection ? protection->Switched() : std::vector<ProcessCommand>{};
}

bool MeasurePage::RunDialog(MeasureDialogBase& dialog)
{
    emit DialogOpened(&dialog);
    // `running_` points at the dialog only for the length of its modal run, so SwitchedProcesses
    // sees its processes only then.
    running_ = &dialog;
    execDialog(dialog);
    running_ = nullptr;
    measureSucceeded_ = dialog.MeasureSucceeded();
    return measureSucceeded_;
}

bool MeasurePage::RunMeasureDialog(int mode)
{
    measureMode_ = static_cast<int16_t>(mode);
    measureSucceeded_ = false;
    FrmMeasure dialog(DialogSetup(mode, true), &window_);
    const bool succeeded = RunDialog(dialog);
    // A successful verify keeps its samples for the verify curves. A successful measurement is
    // named "tmpIRMis", and the asterisk in its caption marks it as not yet exported.
    if (succeeded && mode != kMeasureModeMeasure)
        verifyIr_ = dialog.VerifiedIr();
    if (succeeded && mode == kMeasureModeMeasure) {
        window_.CurrentIrName = QStringLiteral("tmpIRMis");
        ShowCurrentIrName(QStringLiteral("tmpIRMis *"));
    }
    return measureSucceeded_;
}

void MeasurePage::RunMicTestDialog()
{
    // The test window opens as a measurement would.
    measureMode_ = kMeasureModeMeasure;
    FrmTestMic dialog(DialogSetup(measureMode_, false), &window_);
    RunDialog(dialog);
}

void MeasurePage::ShowCurrentIrName(const QString& caption)
{
    SkinLabel* label = window_.Form().LabelImportExportIR;
    label->SetCaption(caption);
    label->setToolTip(caption);
}

bool MeasurePage::LoadIrIntoEngine()
{
    // Reads the IR state file that the measurement window stored. On an open or read failure the
    // engine keeps its current response.
    QFile file(IrStatePath(context_.paths.aeq));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const IrFileRead read = ReadIrFile(file.readAll());
    if (read.status != IrFileStatus::Ok)
        return false;
    engine_.GiveResponse(read.ir);
    return true;
}

// ---- import and export --------------------------------------------------------------------

void MeasurePage::ImageBtnIrClick(int index)
{
    if (index == 0) {
        if (ImportIr()) {
            window_.ShowPageButtons();
            ShowCurrentIrName(window_.CurrentIrName);
        }
    } else if (index == 1) {
        ExportIr();
    }
}

std::optional<IrDialogChoice> MeasurePage::ChooseIrFile(bool save, const char* filter) const
{
    // The dialog opens in the program's IR folder on the filter last used
    // (none yet: the first).
    return chooseIrFile(save, context_.paths.base + QStringLiteral("/IR"), QString::fromLatin1(filter),
                        irDialogFilterIndex_ == 0 ? 1 : irDialogFilterIndex_);
}

bool MeasurePage::ImportIr()
{
    const std::optional<IrDialogChoice> choice = ChooseIrFile(false, kImportFilter);
    if (!choice)
        return false;
    // From here on the file is read: everything that goes wrong is a bad
    // file, and nothing of the current IR changes until it was all read.
    const std::optional<QByteArray> bytes = ReadBounded(choice->path, static_cast<qint64>(kMaxIrImportBytes));
    const QString title = QFileInfo(choice->path).fileName();
    bool tooManyPoints = false;
    const std::optional<IrImport> imported =
        bytes ? ReadIrImport(choice->path.toStdString(), title.toStdString(), View(*bytes), &tooManyPoints)
              : std::nullopt;
    if (!imported) {
        // The reader sets tooManyPoints when it refused the file for its length, so that case gets
        // its own message.
        if (tooManyPoints) {
            ShowMessage(T("StrIrTooLong"), T("StrERROR"), MessageIcon::Exclamation);
        } else {
            WrongFile();
        }
        return false;
    }
    IrResponse ir;
    // Time samples are turned into a spectrum by the engine and must come back non-empty, with
    // equal-length frequency, magnitude and phase. Spectrum files are taken as read.
    if (imported->kind == IrFileKind::TimeSamples) {
        const std::optional<IrResponse> spectrum = engine_.IrToSpectrum(imported->samples);
        if (!spectrum || spectrum->frequency.empty() || spectrum->frequency.size() != spectrum->magnitude.size() ||
            spectrum->frequency.size() != spectrum->phase.size()) {
            WrongFile();
            return false;
        }
        ir = *spectrum;
    } else {
        ir.frequency = imported->spectrum.frequency;
        ir.magnitude = imported->spectrum.magnitude;
        ir.phase = imported->spectrum.phase;
    }
    // Samples near the largest float overflow the engine's transform;
    // whatever the conversion made of them, only finite numbers are taken.
    const auto finite = [](const std::vector<double>& values) {
        return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
    };
    if (!finite(ir.frequency) || !finite(ir.magnitude) || !finite(ir.phase)) {
        ShowMessage(T("StrIrNotFinite"), T("StrERROR"), MessageIcon::Exclamation);
        return false;
    }
    // The point limit is checked again after conversion, because samples turned into a spectrum
    // may give more points than the file held.
    if (ir.frequency.size() > static_cast<size_t>(kMaxIrFilePoints)) {
        ShowMessage(T("StrIrTooLong"), T("StrERROR"), MessageIcon::Exclamation);
        return false;
    }
    ir.name = QString::fromStdString(imported->name);
    // The state file is written before the engine or the name changes. If writing fails, the page
    // keeps the IR it had.
    if (!SaveIrFile(IrStatePath(context_.paths.aeq), ir)) {
        WrongFile();
        return false;
    }
    // The next IR dialog opens on the filter this file was read with.
    irDialogFilterIndex_ = imported->filterIndex;
    window_.CurrentIrName = ir.name;
    engine_.GiveResponse(ir);
    return true;
}

bool MeasurePage::ExportIr()
{
    const std::optional<IrDialogChoice> choice = ChooseIrFile(true, kExportFilter);
    if (!choice)
        return false;
    // Exports what the state file holds now, converted to the export format under the chosen
    // file's name. A missing or oversized state file ends in the bad-file message.
    const std::optional<QByteArray> current =
        ReadBounded(IrStatePath(context_.paths.aeq), static_cast<qint64>(kMaxIrImportBytes));
    const QString title = QFileInfo(choice->path).fileName();
    const std::optional<std::string> file =
        current ? ExportIrFile(View(*current), title.toStdString()) : std::nullopt;
    // The new file is written whole or not at all, so a failure leaves any existing file at that
    // path as it was.
    if (!file || !WriteFileAtomically(choice->path, QByteArray(file->data(), static_cast<qsizetype>(file->size())))) {
        WrongFile();
        return false;
    }
    // The name changes only once the file is written.
    window_.CurrentIrName = QString::fromStdString(*IrNameFromFileTitle(title.toStdString()));
    ShowCurrentIrName(window_.CurrentIrName);
    return true;
}

// ---- start ----------------------------------------------------------------------------------

bool MeasurePage::RestoreAfterCrash()
{
    // Builds the crash-restore setup from the AEQ folder's crash record and the served device's
    // slot and id. Commands go out through SendCheckedCommand, and a retry is offered only while
    // the link client is connected.
    const QString title = T("StrIRTitleFrame_1");
    CrashRestoreSetup s;
    s.recordPath = CrashRecordPath(context_.paths.aeq);
    s.slot = context_.link.device;
    s.uniqueId = context_.Device().UniqueId;
    s.send = [this](const ProcessCommand& c) { return SendCheckedCommand(context_, c); };
    s.canRetry = [this] { return context_.linkClient.Connected(); };
    s.inform = [title](const QString& text) { ShowMessage(text, title, MessageIcon::Exclamation); };
    // Failed restores are reported the same way the measurement windows report them.
    s.reportRestoreFailure = MeasureProtectionSetup(context_, title).reportRestoreFailure;
    return wizard::RestoreAfterCrash(s);
}

} // namespace olvo::wizard
