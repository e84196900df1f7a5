// The measure end-to-end test's runs of Tiralo (see WizardDriverScripts.h).
//
//   OLVO_WIZARD_DRIVER_SCRIPT   measure          the loopback card chosen, one measurement; checkpoint "sweep"
//                                                while the sweep plays
//                               close-mid-sweep  the same, the measurement's window closed at "sweep"
//                               switch-fails     checkpoint "ready", then a measurement
//                               start            the start alone
//                               store            measure, design, save, store, verify, the IIR and FIR buttons
//                               enables          the IIR and FIR buttons alone
//                               import           every file of OLVO_WIZARD_DRIVER_IR_FILES imported
//                               pictures         measure, design, save, store, with the window's pictures
//   OLVO_WIZARD_DRIVER_REPORT   the report: the verdict ("ok" or the step that failed), "fault: " and
//                               "box: " lines, "unwired: " hooks, "= key value" lines of what the run saw,
//                               the design's "taps:" and "bands:"; <report>.at and <report>.go are the
//                               checkpoints, <report>.ir<N> the response in use after the N-th import
//   OLVO_WIZARD_DRIVER_BOXES    the boxes the user expects (support/ScriptedUser.h's form; "\"text\"=ok" a
//                               text the program does not translate; "key=no@name" stops at checkpoint
//                               "name" while the box shows)
//   OLVO_WIZARD_DRIVER_IR_FILES "path|filter;...": the files to import, each with its type's place in the
//                               dialog's list
//   OLVO_WIZARD_DRIVER_PICTURES "folder|suffix": where the window's pictures go
#include "WizardDriverScripts.h"

#include "DriverReport.h"

#include "app/WizardWiring.h"
#include "support/ScriptedUser.h"
#include "support/UserClicks.h"
#include "support/WizardSteps.h"
#include "wizard/correction/AeqPlot.h"
#include "wizard/frame/FrmWizQuelta.h"
#include "wizard/frame/WindowGeometry.h"
#include "wizard/frame/WizardForm.h"
#include "wizard/grids/GridInstances.h"
#include "wizard/grids/GridTabFile.h"
#include "wizard/listen/ChannelEnable.h"
#include "wizard/listen/FrmNameDialog.h"
#include "wizard/listen/ListenPage.h"
#include "wizard/listen/ListenPlots.h"
#include "wizard/measure/MeasureDialogs.h"
#include "wizard/measure/MeasurePage.h"
#include "wizard/state/AeqWizardEngine.h"
#include "wizard/state/WizardContext.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <string>

namespace olvo::test {
namespace {

using namespace olvo::wizard;

// A file written whole under a second name, then renamed over the first:
// the test never reads half of one.
void WriteWhole(const QString& path, const QByteArray& bytes)
{
    // The bytes go to "<path>.part" first and std::rename then moves that file onto path, so a
    // reader polling for path finds either no file or the whole content. If the part file cannot
    // be opened, nothing is written and no error is given.
    QFile part(path + QStringLiteral(".part"));
    if (part.open(QIODevice::WriteOnly)) {
        part.write(bytes);
        part.close();
        std::rename(part.fileName().toLocal8Bit().constData(), path.toLocal8Bit().constData());
    }
}

// A file handshake with the test: the driver announces a named checkpoint in "<base>.at" and then
// waits until "<base>.go" names the same checkpoint. The test's go is the only thing that ends a
// wait early, apart from the link to the main program going away.
class Checkpoints {
public:
    explicit Checkpoints(QString base) : base_(std::move(base)) {}

    // Whether the main program is still there to give a go.
    std::function<bool()> linked = [] { return true; };

    // Tells the test where the run stands and waits for its go.
    bool Reach(const QString& name)
    {
        // The .at file holds two lines, the checkpoint name and then this process's id, for
        // example "sweep\n4711\n". It is written whole, so the test never reads a name without its
        // id.
        WriteWhole(base_ + QStringLiteral(".at"),
                   (name + QLatin1Char('\n') + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('\n'))
                       .toUtf8());
        const QString go = base_ + QStringLiteral(".go");
        // The wait ends when the go file's trimmed text equals this checkpoint's name, or as soon
        // as linked() reports false; it gives up at the bound of 180000. A go left over for some
        // other name does not count.
        const bool given = SpinUntil(
            [&] {
                QFile f(go);
                return !linked() || (f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).trimmed() == name);
            },
            180000);
        // The go file is removed however the wait ended, so the next Reach never finds a go
        // already waiting.
        QFile::remove(go);
        // True only if the go came and the link still stands. A timeout or a lost link gives
        // false, which the scripts turn into a "no go at ..." verdict.
        return given && linked();
    }

private:
    QString base_;
};

// The box script with its literal texts and checkpoints.
std::vector<ExpectedBox> ParseBoxes(const QString& line, Checkpoints& points, QString* error)
{
    // Each comma-separated entry is split at its last '=' and then at the first '@' of the answer.
    // For example, "StrMsgWarning_3=yes-dont-ask@saved" gives the key "StrMsgWarning_3", the
    // answer "yes-dont-ask" and the stop "saved".
    std::vector<ExpectedBox> boxes;
    for (const QString& entry : line.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.lastIndexOf(QLatin1Char('='));
        QString key = entry.left(eq).trimmed();
        QString answer = entry.mid(eq + 1).trimmed();
        QString stop;
        if (const qsizetype at = answer.indexOf(QLatin1Char('@')); at >= 0) {
            stop = answer.mid(at + 1);
            answer = answer.left(at);
        }
        // A key wrapped in double quotes loses the quotes and is marked literal. A key only one
        // character long cannot count as quoted.
        const bool literal = key.size() >= 2 && key.startsWith(QLatin1Char('"')) && key.endsWith(QLatin1Char('"'));
        if (literal)
            key = key.mid(1, key.size() - 2);
        // The answer alone goes through ParseBoxScript under the dummy key "k", so replies are
        // checked by the same parser as the box script. An entry without '=', or one the parser
        // does not read as exactly one box, fails the whole script: the result is an empty list
        // and an error that names the entry.
        const std::vector<ExpectedBox> one = ParseBoxScript(QStringLiteral("k=") + answer, error);
        if (eq < 0 || one.size() != 1) {
            if (error)
                *error = QStringLiteral("bad script entry: ") + entry;
            return {};
        }
        ExpectedBox box{key, one[0].reply, {}, literal};
        if (!stop.isEmpty())
            box.meanwhile = [&points, stop] { points.Reach(stop); };
        boxes.push_back(std::move(box));
    }
    return boxes;
}

// Drives one named run of the wired wizard through clicks on its form. Along the way it fills seen
// with observations and design with the last FIR and IIR design, for the report.
class Script {
public:
    Script(WiredWizard& wizard, ScriptedUser& user, Checkpoints& points)
        : w_(wizard), user_(user), points_(points), form_(wizard.Window().Form())
    {
        // Each save-file dialog takes the next name queued in names_. Once the queue is empty, a
        // dialog is still named and saved, as "unexpected", which then shows in what the run saw.
        user_.OnDialog<FrmAEQSaveFile>([this](FrmAEQSaveFile& d) {
            const QString name = names_.empty() ? QStringLiteral("unexpected") : names_.front();
            if (!names_.empty())
                names_.pop_front();
            TypeNameAndSave(d, name);
        });
    }

    // "start" and "enables" need no sound card. Every other script first chooses the loopback card
    // and ends with a verdict if that card is not listed. An unknown name yields "no such script:
    // <name>".
    std::string Run(const QString& script)
    {
        if (script == QLatin1String("start"))
            return "ok";
        if (script == QLatin1String("enables"))
            return Enables();
        if (!ChooseLoopbackCard(w_.Window()))
            return "the loopback card is not listed";
        if (script == QLatin1String("measure") || script == QLatin1String("close-mid-sweep")) {
            const bool close = script == QLatin1String("close-mid-sweep");
            bool stopped = false;
            // The checkpoint waits until the second progress bar passes 10, so the test looks at
            // the device while the sweep is playing. If the bar does not get there within 20000,
            // stopped stays false and the verdict says so.
            Measure(0, [this, close, &stopped](FrmMeasure& m) {
                if (!SpinUntil([&m] { return m.ProgressBar2()->value() > 10; }, 20000))
                    return;
                stopped = points_.Reach(QStringLiteral("sweep"));
                if (close)
                    m.close();
            });
            Note("measured", w_.Measure().MeasureSucceeded());
            return stopped ? "ok" : "the sweep did not get under way";
        }
        if (script == QLatin1String("switch-fails")) {
            // The test's go at "ready" is awaited before any measurement starts. Afterwards,
            // "idle" records whether the measurement's state went back to Idle.
            if (!points_.Reach(QStringLiteral("ready")))
                return "no go at ready";
            Measure(0, {});
            Note("measured", w_.Measure().MeasureSucceeded());
            Note("idle", w_.Measure().Measure().State() == MeasureState::Idle);
            return "ok";
        }
        if (script == QLatin1String("store"))
            return Store();
        if (script == QLatin1String("import"))
            return Import();
        if (script == QLatin1String("pictures"))
            return Pictures();
        return "no such script: " + script.toStdString();
    }

    // seen maps each key to the text that goes out as an "= key value" line of the report. A later
    // Note under the same key overwrites the earlier one.
    std::map<std::string, std::string> seen;
    CorrectionSource design;

private:
    template <class T>
    void Note(const std::string& key, const T& value)
    {
        // A QString goes in as UTF-8, a bool as "1" or "0", and anything else through
        // std::to_string; a size of 4096, for example, becomes "4096".
        if constexpr (std::is_same_v<T, QString>)
            seen[key] = value.toStdString();
        else if constexpr (std::is_same_v<T, bool>)
            seen[key] = value ? "1" : "0";
        else
            seen[key] = std::to_string(value);
    }

    // A measure button; the measurement's window started by its Start button
    // after a moment, then `meanwhile` while it runs.
    void Measure(int button, std::function<void(FrmMeasure&)> meanwhile)
    {
        // The dialog handler is registered before the click, so it is in place when the measure
        // button opens the window. The 100 ms single-shot timer has the window as its context, so
        // it does not fire if the window is gone first. meanwhile runs inside that timer callback,
        // right after Start.
        user_.OnDialog<FrmMeasure>([meanwhile](FrmMeasure& m) {
            QTimer::singleShot(100, &m, [meanwhile, &m] {
                Click(m.UCBtnStart());
                if (meanwhile)
                    meanwhile(m);
            });
        });
        // button indexes UCBtnAsio. The measurements use 0, and the verification in Store uses 2.
        Click(form_.UCBtnAsio[static_cast<size_t>(button)]);
    }

    // Returns the index of the first Listen row with that name, or -1 when no row has it.
    int RowOf(const QString& item) const
    {
        const ListenPage& page = w_.Listen();
        for (size_t i = 0; i < page.Rows().size(); ++i)
            if (page.Rows()[i].name == item)
                return static_cast<int>(i);
        return -1;
    }

    // The measurement, the IR window typed and the FIR and IIR type clicked
    // on the AEQ page, the design saved as items of a new session.
    std::string Design(const std::vector<QString>& items)
    {
        // The order matters. The measurement must succeed and the engine settle before the IR
        // window is typed, and the engine must settle again after FIR and IIR is chosen before
        // LastDesign is read, so design reflects the typed window.
        Measure(0, {});
        if (!w_.Measure().MeasureSucceeded())
            return "the measurement failed";
        Click(form_.UCBtnSelPage[kPageAeq]);
        if (!SettleEngine(w_))
            return "the engine did not settle after the measurement";
        TypeIrWindow(w_.Window(), QStringLiteral("-10"), QStringLiteral("80"));
        const AeqWorkStateOwner& state = w_.Context().aeqState;
        Note("ir-auto", state.Working().irWindow.AutoWin);
        // Both cut values are written with 17 significant digits, separated by a space, so the
        // test can compare the doubles exactly.
        seen["ir-cut"] = QString::number(state.Working().irWindow.CutStartA, 'g', 17).toStdString() + ' ' +
                         QString::number(state.Working().irWindow.CutStopA, 'g', 17).toStdString();
        Click(form_.LabelSelCorr[kCorrectionFirIir]);
        if (!SettleEngine(w_))
            return "the engine did not settle after the design";
        Note("correction-type", state.Working().CorrectionType);
        design = w_.Engine().LastDesign();
        if (design.taps.empty() || design.iir.freq.empty())
            return "no FIR and IIR design";
        // The queue holds one name per save dialog: "Show" for the one after ImageBtn[3], then one
        // item name for each ImageBtn[1] click on the Listen page. For {"stage left", "stage
        // right"}, that is three names.
        names_ = {QStringLiteral("Show")};
        names_.insert(names_.end(), items.begin(), items.end());
        Click(form_.ImageBtn[3]);
        Click(form_.UCBtnSelPage[kPageListen]);
        for (size_t i = 0; i < items.size(); ++i)
            Click(form_.ImageBtn[1]);
        Note("page", w_.Window().CurrentPage());
        // Each item must then appear by name in the Listen rows; otherwise the verdict names the
        // missing one.
        for (const QString& item : items)
            if (RowOf(item) < 0)
                return "the saved item " + item.toStdString() + " is not listed";
        return "ok";
    }

    std::string Store()
    {
        ListenPage& page = w_.Listen();
        const QString left = QStringLiteral("stage left"), right = QStringLiteral("stage right");
        if (const std::string designed = Design({left, right}); designed != "ok")
            return designed;
        Note("listen-before", page.ListenItemName());
        // Clicking the left item's file label makes it the listened item. listen-before and listen
        // record the name before and after the click.
        Click(SessionGrid(form_)->LabelFile(RowOf(left)));
        Note("listen", page.ListenItemName());
        Note("item-taps", page.Item().summary.firTaps);
        Note("listen-points", w_.ListenPlotSet().listenCurves.aeq.magnitude.size());
        if (!SettleEngine(w_))
            return "the engine did not settle before the store";
        // A double click on the item, then STORE; the boxes' answers are the test's.
        if (!points_.Reach(QStringLiteral("saved")))
            return "no go at saved";
        DoubleClick(SessionGrid(form_)->LabelFile(RowOf(left)));
        Note("stored-by-double-click", page.ItemInDevice());
        if (!points_.Reach(QStringLiteral("double-clicked")))
            return "no go at double-clicked";
        Click(form_.UCBtnSession[4]);
        // Records the device item's AEQ name, or an empty text when nothing is in the device.
        Note("stored", page.ItemInDevice() ? page.DeviceItem().DeviceAeqItem : QString());
        const int row = RowOf(left);
        // The row >= 0 test keeps a missing row from indexing Rows().
        Note("stored-row-selected", row >= 0 && page.Rows()[static_cast<size_t>(row)].selected);
        if (!points_.Reach(QStringLiteral("stored")))
            return "no go at stored";
        // A second STORE, this time with the right item selected, is checked at "stored-again".
        Click(SessionGrid(form_)->LabelFile(RowOf(right)));
        Click(form_.UCBtnSession[4]);
        Note("stored-again", page.ItemInDevice() ? page.DeviceItem().DeviceAeqItem : QString());
        if (!points_.Reach(QStringLiteral("stored-again")))
            return "no go at stored-again";

        // The verification of the corrected channel.
        Measure(2, {});
        // The verification counts only if the measurement succeeded and VerifyDone is set.
        Note("verified", w_.Measure().MeasureSucceeded() && w_.Measure().VerifyDone());
        Note("verify-shown", w_.Window().VerifyCurvesShown);
        const VerifyCurveSet& after = w_.ListenPlotSet().verifyCurves;
        Note("after-points", after.afterC.magnitude.size());
        Note("after-cs-points", after.afterCS.magnitude.size());
        Note("after-time-points", after.afterTimeAxis.size());
        // Yields 1 when every magnitude is finite, and also when there are none at all.
        Note("after-finite", std::all_of(after.afterC.magnitude.begin(), after.afterC.magnitude.end(),
                                         [](double v) { return std::isfinite(v); }));

        // The channel's IIR and FIR off and on again, the test looking at the
        // device after each press.
        const auto eqBit = [this] {
            const WizardContext& c = w_.Context();
            // Reads this channel's bit of OutputEqOnMask element 0, at bit channel - 4; channel 5,
            // for example, is bit 1. The value comes from the wizard's own parameters, and the
            // test compares the device with it at each checkpoint.
            return (c.Parameters().Elem(param::OutputEqOnMask, 0) >> (c.link.channel - 4)) & 1;
        };
        // Each of the IIR and FIR buttons is pressed twice. Every press has its own checkpoint, so
        // the test sees the device between presses.
        const struct {
            int button;
            const char* name;
        } presses[] = {{kEnableIir, "iir-1"}, {kEnableIir, "iir-2"}, {kEnableFir, "fir-1"}, {kEnableFir, "fir-2"}};
        if (!points_.Reach(QStringLiteral("enables")))
            return "no go at enables";
        for (const auto& p : presses) {
            Click(form_.UCBtnByp[static_cast<size_t>(p.button)]);
            Note(std::string("wizard-eq-bit-") + p.name, eqBit());
            if (!points_.Reach(QLatin1String(p.name)))
                return std::string("no go at ") + p.name;
        }
        return "ok";
    }

    std::string Enables()
    {
        // Presses each button once, with no checkpoints and no checks, and always returns "ok".
        for (int button : {kEnableIir, kEnableFir}) {
            Click(form_.UCBtnByp[static_cast<size_t>(button)]);
        }
        return "ok";
    }

    std::string Import()
    {
        AeqWorkStateOwner& state = w_.Context().aeqState;
        if (!SettleEngine(w_))
            return "the engine did not settle at the start";
        // Entries have the form "path|filter" and are separated by ';'. The filter is a 1-based
        // place in the dialog's list, so a missing or non-numeric filter gives 0, and value(-1)
        // yields an empty filter.
        const QStringList files =
            qEnvironmentVariable("OLVO_WIZARD_DRIVER_IR_FILES").split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < files.size(); ++i) {
            const std::string n = std::to_string(i);
            const QString path = files[i].section(QLatin1Char('|'), 0, 0);
            const int filter = files[i].section(QLatin1Char('|'), 1, 1).toInt();
            // The user picks the file's type and the file, then Open.
            user_.OnDialog<QFileDialog>([path, filter](QFileDialog& d) {
                d.selectNameFilter(d.nameFilters().value(filter - 1));
                // The path is typed into the dialog's child named "fileNameEdit". If there is no
                // such child, the dialog is accepted with nothing typed.
                if (auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                    name->setFocus();
                    QTest::keyClicks(name, path);
                }
                static_cast<QDialog&>(d).accept();
            });
            bool irDrawn = false, designDrawn = false;
            // The connection is tied to guard, a local QObject, so it ends with each iteration and
            // the lambda never outlives the flags it refers to.
            QObject guard;
            QObject::connect(&state, &AeqWorkStateOwner::ResultsChanged, &guard, [&](const AeqPlotFlags& flags) {
                // The flags are ORed in, so a later change without ir or aeq cannot clear one
                // already seen.
                irDrawn = irDrawn || flags.ir;
                designDrawn = designDrawn || flags.aeq;
            });
            // "boxes-N" is the number of boxes shown during this import's click, taken as the
            // growth of shown.
            const size_t boxes = user_.shown.size();
            Click(form_.ImageBtnIr[0]);
            Note("boxes-" + n, user_.shown.size() - boxes);
            Note("name-" + n, w_.Window().CurrentIrName);
            const QString inUse = w_.Context().paths.aeq + QStringLiteral("/Tmp/Ir.tmp");
            // The old copy is removed first because QFile::copy does not overwrite an existing
            // file. Without the removal, "<report>.ir<N>" could keep a response from an earlier
            // run.
            QFile::remove(qEnvironmentVariable("OLVO_WIZARD_DRIVER_REPORT") + QStringLiteral(".ir") +
                          QString::number(i));
            QFile::copy(inUse, qEnvironmentVariable("OLVO_WIZARD_DRIVER_REPORT") + QStringLiteral(".ir") +
                                   QString::number(i));
            Click(form_.UCBtnSelPage[kPageAeq]);
            Note("page-" + n, w_.Window().CurrentPage());
            // Records whether both an IR redraw and an AEQ redraw were signalled within 30000 of
            // the switch to the AEQ page.
            Note("drawn-" + n, SpinUntil([&] { return irDrawn && designDrawn; }, 30000));
            if (!SettleEngine(w_))
                return "the engine did not settle after import " + n;
            const CalcPlotShared& shared = w_.Context().plotShared;
            // The count is 0 when no curves are shared.
            Note("aeq-points-" + n, shared.curves ? shared.curves->aeq.magnitude.size() : 0);
            Note("taps-" + n, w_.Engine().LastDesign().taps.size());
            // Going back to the measure page lets each import start from the same page.
            Click(form_.UCBtnSelPage[kPageMeasure]);
        }
        return "ok";
    }

    std::string Pictures()
    {
        const QString where = qEnvironmentVariable("OLVO_WIZARD_DRIVER_PICTURES");
        // OLVO_WIZARD_DRIVER_PICTURES reads "folder|suffix". The suffix ends each file name, so
        // ".png" gives "<folder>/aeq_page_after_design.png", and save picks the image format from
        // it.
        const QString folder = where.section(QLatin1Char('|'), 0, 0), suffix = where.section(QLatin1Char('|'), 1, 1);
        const QString item = QStringLiteral("stage left");
        if (const std::string designed = Design({item}); designed != "ok")
            return designed;
        Note("taps", design.taps.size());
        Note("language", w_.Context().link.language);
        Click(form_.UCBtnSelPage[kPageAeq]);
        if (!SettleEngine(w_))
            return "the engine did not settle on the AEQ page";
        // Pending events are handled before each grab, so queued repaints are in the picture.
        QCoreApplication::processEvents();
        Note("aeq-picture", w_.Window().grab().save(folder + QStringLiteral("/aeq_page_after_design") + suffix));
        Click(form_.UCBtnSelPage[kPageListen]);
        Click(SessionGrid(form_)->LabelFile(RowOf(item)));
        if (!SettleEngine(w_))
            return "the engine did not settle before the store";
        Click(form_.UCBtnSession[4]);
        // STORE must put the item into the device before the Listen page is pictured.
        if (!w_.Listen().ItemInDevice())
            return "STORE did not put the item into the device";
        QCoreApplication::processEvents();
        Note("listen-picture", w_.Window().grab().save(folder + QStringLiteral("/listen_page_after_store") + suffix));
        return "ok";
    }

    WiredWizard& w_;
    ScriptedUser& user_;
    Checkpoints& points_;
    WizardForm& form_;
    // The save-file names still to be given out, front first; Design fills it.
    std::deque<QString> names_;
};

} // namespace

// Runs Tiralo's own start with the scripted user as its message handler. The script runs inside
// the started callback, and the report is written after RunTiralo returns.
int RunWizardScript(int argc, char* argv[])
{
    const QString report = qEnvironmentVariable("OLVO_WIZARD_DRIVER_REPORT");
    Checkpoints points(report);
    QString scriptError;
    // The box script is parsed before the run. A parse error becomes the verdict in place of any
    // script, while the wizard still starts.
    ScriptedUser user(ParseBoxes(qEnvironmentVariable("OLVO_WIZARD_DRIVER_BOXES"), points, &scriptError));
    // This verdict stays if the started callback never runs.
    std::string verdict = "the wizard refused its start";
    std::vector<std::string> unwired;
    std::map<std::string, std::string> seen;
    CorrectionSource design;
    const int code = RunTiralo(argc, argv,
                               {.messages = &user, .started = [&](WiredWizard& wizard) {
                                    user.Start();
                                    // From here on, checkpoints count as linked only while the
                                    // wizard's link client is connected, so a vanished main
                                    // program ends every wait.
                                    points.linked = [&wizard] { return wizard.Context().linkClient.Connected(); };
                                    unwired = wizard.UnwiredHooks();
                                    Script script(wizard, user, points);
                                    verdict = scriptError.isEmpty()
                                                  ? script.Run(qEnvironmentVariable("OLVO_WIZARD_DRIVER_SCRIPT"))
                                                  : scriptError.toStdString();
                                    // seen and design are copied out before script goes out of
                                    // scope at the end of the callback.
                                    seen = script.seen;
                                    design = script.design;
                                    user.Stop();
                                    // The wizard ends as a user closes it: the link goes with it.
                                    wizard.Window().close();
                                }});
    const std::string text = DriverReportText(verdict, user, unwired, seen, design);
    // The linked lambda set in started refers to that run's wizard. It is replaced, so any later
    // Reach returns false at once.
    points.linked = [] { return false; };
    // The report is written whole and last, so the test's wait for the file sees a complete
    // report.
    WriteWhole(report, QByteArray::fromStdString(text));
    // The exit code is 0 only if RunTiralo returned 0, the verdict is "ok" and the scripted user
    // recorded no faults.
    return code == 0 && verdict == "ok" && user.Faults().empty() ? 0 : 1;
}

} // namespace olvo::test
