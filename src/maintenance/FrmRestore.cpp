/*
 * Restores chosen parts of a backup file into the device at slot, or clones the device from it.
 * Each of the five options has a NO and a YES choice at index 2k+yes, stored in options_ and
 * painted by ShowOptionSelection. OkClick runs Allowed to check the file, the choices,
 * administrator rights and the lock mask. It then asks for confirmation and, with the session held
 * busy, runs RunClone or RunWithoutClone on the shared run_. While a run is going, Cancel becomes
 * an abort request and closing is refused.
 */
#include "maintenance/FrmRestore.h"

#include "common/Services.h"
#include "controls/Buttons.h"
#include "device/CommonHelpers.h"
#include "devicelist/DeviceListLook.h"
#include "groups/GroupWidgets.h"
#include "session/DeviceSession.h"

#include <QCoreApplication>
#include <QProgressBar>

#include <algorithm>

namespace olvo {

namespace {

constexpr int kWidth = 6900;
constexpr int kHeight = 4860;
constexpr int kOptionTop = 1560;
constexpr int kOptionPitch = 450;
constexpr int kOptionHeight = 330;
constexpr int kChoiceWidth = 1200;
constexpr int kNoLeft = 3960;
constexpr int kYesLeft = 5400;
const QColor kSelected(250, 160, 28);
const QColor kUnselectedFill(100, 100, 100);
const QColor kUnselectedBorder(82, 99, 131);
const QString kNoFile = QStringLiteral("select a backup file");
// Bit 8 of the 16-bit user lock mask, the lowest bit of mask byte 0, stops a non-administrator
// from restoring all programs.
constexpr int kStoreProgramsLockBit = 8;

constexpr const char* kOptionKeys[kRestoreOptions] = {"StrCLONEDEVICE", "StrRESTORESYSTEMDATA",
                                                      "StrRESTOREACTUALPROGRAM", "StrRESTOREALLPROGRAMS",
                                                      "StrRESTORENETWORKDATA"};

} // namespace

FrmRestore::FrmRestore(const FrmRestoreSetup& setup, QWidget* parent)
    : MaintenanceDialog(parent, kWidth, kHeight), setup_(setup)
{
    // run_ gets the session, passwords, slot and designers once here; path_, fileProtected and the
    // results are set for each run.
    SetTitle(Text("StrRESTORE"));
    run_.session = setup_.session;
    run_.passwords = setup_.passwords;
    run_.slot = setup_.slot;
    run_.designers = setup_.designers;

    // titles_ holds the five option captions at indices 0 to 4 and this file caption at 5.
    titles_[5] = Caption(300, 640, 3000);
    titles_[5]->SetCaption(Text("StrBACKUPFILENAME"));
    auto* fileBox = new ShapeBox(this);
    fileBox->SetFill(QColor(36, 36, 40));
    fileBox->SetBorder(QColor(90, 90, 96));
    PlaceTwips(fileBox, 300, 930, 5700, 360);
    fileName_ = Caption(390, 930, 5520, 360, Qt::white);
    fileName_->SetCaption(kNoFile);
    fileButton_ = PictureButton(Glyph::Open, 6150, 885);
    fileButton_->setToolTip(Text("StrLoadBackupFile"));
    connect(fileButton_, &SkinLabel::Clicked, this, &FrmRestore::FileClick);

    for (int k = 0; k < kRestoreOptions; ++k) {
        // Row k sits kOptionPitch below row k-1, so row 2 is at 1560 + 900 = 2460. Its NO choice
        // is index 2k and its YES is 2k+1, each a shape under a clickable label.
        const int top = kOptionTop + kOptionPitch * k;
        titles_[static_cast<size_t>(k)] = Caption(300, top, kNoLeft - 420, kOptionHeight);
        titles_[static_cast<size_t>(k)]->SetCaption(Text(kOptionKeys[k]));
        for (int yes = 0; yes < 2; ++yes) {
            const int index = 2 * k + yes;
            const int left = yes != 0 ? kYesLeft : kNoLeft;
            auto* shape = new ShapeBox(this);
            PlaceTwips(shape, left, top, kChoiceWidth, kOptionHeight);
            shapes_[static_cast<size_t>(index)] = shape;
            SkinLabel* label = Caption(left, top, kChoiceWidth, kOptionHeight, Qt::white, Qt::AlignCenter);
            label->SetCaption(Text(yes != 0 ? "StrYES" : "StrNO"));
            label->SetHandPointer(true);
            connect(label, &SkinLabel::Clicked, this, [this, index] { OptionClick(index); });
            labels_[static_cast<size_t>(index)] = label;
        }
    }
    progress_ = Progress(300, 3900, kWidth - 600);
    progress_->hide();
    buttons_[0] = Button(Text("StrOK"), kWidth - 2 * 1125 - 420, 4320);
    buttons_[1] = Button(Text("StrCANCEL"), kWidth - 1125 - 300, 4320);
    connect(buttons_[0], &ButtonBase::Click, this, &FrmRestore::OkClick);
    connect(buttons_[1], &ButtonBase::Click, this, &FrmRestore::CancelClick);

    run_.hooks.progress = [this](int value, int maximum) {
        progress_->setMaximum(maximum);
        progress_->setValue(value);
        progress_->show();
        progress_->repaint();
    };
    run_.hooks.progressDone = [this] { progress_->hide(); };
    run_.hooks.keepGoing = [this] { return KeepGoing(); };

    // Index 1 is the first row's YES, and 2, 4, 6 and 8 are the NO choices of the other rows.
    // Every call repaints rows 1 to 4 from options_, so only the first row's shapes keep the marks
    // given by the call with 1.
    for (int index : {1, 2, 4, 6, 8}) {
        ShowOptionSelection(index);
    }
}

QString FrmRestore::FileCaption() const { return fileName_->Caption(); }

void FrmRestore::SetShape(int index, bool selected)
{
    ShapeBox* shape = shapes_[static_cast<size_t>(index)];
    const QColor fill = selected ? kSelected : kUnselectedFill;
    const QColor border = selected ? kSelected : kUnselectedBorder;
    // Fill and border are set only when they differ, so repeated repaints leave unchanged shapes
    // alone.
    if (shape->Fill() != fill) {
        shape->SetFill(fill);
    }
    if (shape->Border() != border) {
        shape->SetBorder(border);
    }
}

void FrmRestore::ShowOptionSelection(int index)
{
    SetShape(index, true);
    // The other choice of the pair is cleared: a click on 5 marks 5 and unmarks 4.
    SetShape(index % 2 == 0 ? index + 1 : index - 1, false);
    // While clone is YES, rows 1 to 4 are disabled and painted unselected. Otherwise each row's
    // marked shape is the one that matches its value in options_.
    const bool clone = options_[kOptionClone] == 1;
    for (int k = 1; k < kRestoreOptions; ++k) {
        for (int yes = 0; yes < 2; ++yes) {
            const int i = 2 * k + yes;
            labels_[static_cast<size_t>(i)]->setEnabled(!clone);
            SetShape(i, !clone && options_[static_cast<size_t>(k)] == yes);
        }
    }
}

void FrmRestore::OptionClick(int index)
{
    if (index < 0 || index >= 2 * kRestoreOptions || restoring_) {
        return;
    }
    // Index 7 sets options_[3] to 1 (YES), and index 6 sets it to 0.
    options_[static_cast<size_t>(index / 2)] = index % 2;
    ShowOptionSelection(index);
}

void FrmRestore::FileClick()
{
    if (restoring_) {
        return;
    }
    if (const std::optional<BackupChoice> choice = setup_.openBackupFile(setup_.slot)) {
        fileName_->SetCaption(choice->name);
        path_ = choice->path;
    }
}

bool FrmRestore::Allowed()
{
    const DeviceSession& session = *setup_.session;
    const int slot = setup_.slot;
    const auto warn = [](const char* key) {
        ShowMessage(Text(key), Text("StrRESTORE"), MessageIcon::Exclamation);
        return false;
    };
    if (path_.isEmpty()) {
        return warn("StrPleaseselectabackupfile");
    }
    // At least one option must be YES.
    if (std::all_of(options_.begin(), options_.end(), [](int o) { return o == 0; })) {
        return warn("StrPleaseselectanoptiontorestore");
    }
    run_.path = path_;
    // fileProtected is reset before CheckBackupPrograms gets run_; its current flag is read
    // further down.
    run_.fileProtected = {};
    const bool admin = session.Work(slot).AdminFlag == 1;
    // A clone needs the administrator and only the program check; the system and lock checks below
    // apply to partial restores only.
    if (options_[kOptionClone] == 1) {
        if (!admin) {
            return warn("StrCantclonedevicefunctionavailableinAdminmodeonly");
        }
        return CheckBackupPrograms(run_);
    }
    // The device's passwords and locks come with the system data: the administrator's call.
    if (options_[kOptionSystem] == 1 && !admin) {
        return warn("StrRestoresystemdataAdminmodeonly");
    }
    if (!CheckBackupPrograms(run_)) {
        return false;
    }
    if (admin) {
        return true;
    }
    const DeviceSettings& settings = session.Settings(slot);
    // Byte 0 is the high byte and byte 1 the low: bytes 1 and 0 give 256, which sets bit 8.
    const int mask = settings.At(SettingsFieldId::UserLockMask, 0) * 256 + settings.At(SettingsFieldId::UserLockMask, 1);
    // Under a non-zero mask, a non-administrator may restore the current program only when the
    // file marks it protected.
    if (options_[kOptionCurrent] == 1 && !run_.fileProtected.current && mask != 0) {
        return warn("StrCantrestoreactualprogram");
    }
    if (options_[kOptionPrograms] == 1) {
        if (((mask >> kStoreProgramsLockBit) & 1) != 0) {
            return warn("StrLockedprogramcantbeoverwriten");
        }
        // The first program slot flagged 1 asks once: Yes allows the restore and No stops it.
        for (int s = 0; s < kBackupPrograms; ++s) {
            if (session.Work(slot).ProgramSlotFlags[static_cast<size_t>(s)] == 1) {
                return ShowMessage(Text("StrLockedprogramcantbeoverwriten"), Text("StrRESTORE"), MessageIcon::Question,
                                   MessageButtons::YesNo) == kMessageYes;
            }
        }
    }
    return true;
}

void FrmRestore::OkClick()
{
    if (restoring_ || !Allowed()) {
        return;
    }
    if (ShowMessage(Text("StrAreyuoSure"), Text("StrRESTORE"), MessageIcon::Question, MessageButtons::YesNo) !=
        kMessageYes) {
        return;
    }
    // Both result fields are cleared so that a second run in the same window starts empty.
    run_.skipped.clear();
    run_.clonedNetwork.reset();
    SetRestoring(true);
    {
        // The timers keep away from the device while the restore writes it.
        const BusyGuard busy = setup_.session->Busy(BusyFlag::PollHold | BusyFlag::DialogBusy);
        // The clone path returns inside the guard, and RunClone sets the window idle on each of
        // its paths, so the SetRestoring below follows only a partial restore.
        if (options_[kOptionClone] == 1) {
            RunClone();
            return;
        }
        RunWithoutClone();
    }
    SetRestoring(false);
}

void FrmRestore::RunWithoutClone()
{
    using Operation = RestoreResult (*)(RestoreRun&);
    // The parts run in this order. The first one that does not report Done ends the run, and the
    // skipped list is then not shown.
    static constexpr std::pair<int, Operation> kOrder[] = {{kOptionSystem, &RestoreSystemData},
                                                           {kOptionCurrent, &RestoreActualProgram},
                                                           {kOptionPrograms, &RestoreAllPrograms},
                                                           {kOptionNetwork, &RestoreNetworkData}};
    for (const auto& [option, operation] : kOrder) {
        if (options_[static_cast<size_t>(option)] == 1 && operation(run_) != RestoreResult::Done) {
            return;
        }
    }
    ReportSkipped();
}

void FrmRestore::RunClone()
{
    const auto idle = [this] { SetRestoring(false); };
    if (CloneDevice(run_) != RestoreResult::Done) {
        idle();
        return;
    }
    // When the clone brought network settings, invalid ones are dropped after a message and the
    // clone is still reported.
    std::optional<NetworkSettings> network = run_.clonedNetwork;
    if (network && !NetworkSettingsValid(*network)) {
        ShowMessage(Text("StrBackupNetworkInvalid"), Text("StrRESTORE"), MessageIcon::Exclamation);
        network.reset();
    }
    // If the first send fails, the run ends without the cloned message and the window stays open.
    if (network && SendNetworkSettings(*setup_.session, setup_.slot, *network, true, false) != RequestResult::Ok) {
        idle();
        return;
    }
    QString text = Text("StrDeviceCloned");
    if (!run_.skipped.isEmpty()) {
        text += QStringLiteral("\r\n\r\n") + Text("StrNotrestoredlist") + QStringLiteral("\r\n") +
                run_.skipped.join(QStringLiteral("\r\n"));
    }
    ShowMessage(text, Text("StrRESTORE"), MessageIcon::Exclamation);
    idle();
    // The address last: over the LAN the device answers at it from now on.
    if (network) {
        SendNetworkSettings(*setup_.session, setup_.slot, *network, false, true);
    }
    QDialog::accept();
}

void FrmRestore::ReportSkipped()
{
    if (run_.skipped.isEmpty()) {
        return;
    }
    ShowMessage(Text("StrNotrestoredlist") + QStringLiteral("\r\n") + run_.skipped.join(QStringLiteral("\r\n")),
                Text("StrRESTORE"), MessageIcon::Information);
}

void FrmRestore::SetRestoring(bool restoring)
{
    restoring_ = restoring;
    // Any abort request left from an earlier state is dropped on each change.
    abortRequest_ = false;
    buttons_[0]->eEnabled(!restoring);
    if (restoring) {
        buttons_[0]->setCursor(Qt::BusyCursor);
    } else {
        buttons_[0]->unsetCursor();
    }
    buttons_[1]->cCaption(Text(restoring ? "StrABORT" : "StrCANCEL"));
    fileButton_->setEnabled(!restoring);
}

bool FrmRestore::KeepGoing()
{
    // Events are processed so a Cancel click can arrive during the run. A Yes to the question
    // returns false and stops the running operation at this pause.
    QCoreApplication::processEvents();
    if (!abortRequest_) {
        return true;
    }
    abortRequest_ = false;
    return ShowMessage(Text("StrDoyouwanttoabort"), Text("StrRESTORE"), MessageIcon::Question,
                       MessageButtons::YesNo) != kMessageYes;
}

void FrmRestore::CancelClick()
{
    // While restoring, the Cancel button (now captioned ABORT) only requests the abort, and
    // KeepGoing asks about it at the next pause.
    if (restoring_) {
        abortRequest_ = true;
        return;
    }
    QDialog::reject();
}

void FrmRestore::reject()
{
    // Closing is refused while a restore runs.
    if (!restoring_) {
        QDialog::reject();
    }
}

} // namespace olvo
