#pragma once
// A user's steps in the wizard's window, on its own controls: the sound
// card chosen through the measure page's menus, the engine waited for, the
// IR window typed, the correction type clicked.

#include "app/WizardWiring.h"
#include "platform/LoopbackAudioBackend.h"
#include "support/UserClicks.h"
#include "wizard/frame/FrmWizQuelta.h"
#include "wizard/frame/WizardForm.h"
#include "wizard/listen/FrmNameDialog.h"
#include "wizard/state/AeqWizardEngine.h"
#include "wizard/state/WizardContext.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <functional>

namespace olvo::test {

inline bool SpinUntil(const std::function<bool()>& done, int ms = 60000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// The loopback test card, its input 1 and its output 2 (its cable runs from
// output 2 back to input 1), each from the menu of its combo.
inline bool ChooseLoopbackCard(wizard::FrmWizQuelta& window)
{
    wizard::WizardForm& form = window.Form();
    const auto pick = [&](int combo, const std::function<bool(const QString&, int)>& wanted) {
        Click(form.UCComboAsio[static_cast<size_t>(combo)]);
        return PickFromMenu(window.MenuAsio(), wanted);
    };
    return pick(0, [](const QString& text, int) { return text == QLatin1String(LoopbackAudioBackend::kDeviceName); }) &&
           pick(1, [](const QString&, int i) { return i == 0; }) && pick(2, [](const QString&, int i) { return i == 1; });
}

// The engine's results are in, no more follow, and the window's busy
// picture is gone.
inline bool SettleEngine(wizard::WiredWizard& w)
{
    wizard::AeqWorkStateOwner& state = w.Context().aeqState;
    int refreshes = 0;
    QObject guard;
    QObject::connect(&state, &wizard::AeqWorkStateOwner::ResultsChanged, &guard, [&refreshes] { ++refreshes; });
    for (int seen = -1; seen != refreshes;) {
        seen = refreshes;
        if (!SpinUntil([&] { return !state.Busy() && w.Engine().PlotsReady(); })) {
            return false;
        }
        SpinUntil([] { return false; }, 300);
    }
    return SpinUntil([&w] { return !w.Window().TimerProcessing()->isActive(); });
}

// The AEQ page's IR window typed by hand, in milliseconds.
inline void TypeIrWindow(wizard::FrmWizQuelta& window, const QString& startMs, const QString& stopMs)
{
    TypeAndEnter(window.Form().TextIrCutWin[0], startMs);
    TypeAndEnter(window.Form().TextIrCutWin[1], stopMs);
}

// The name dialog: the name typed over what it shows, then Save.
inline void TypeNameAndSave(wizard::FrmAEQSaveFile& d, const QString& name)
{
    d.Text1()->setFocus();
    d.Text1()->selectAll();
    QTest::keyClick(d.Text1(), Qt::Key_Delete);
    QTest::keyClicks(d.Text1(), name);
    Click(d.UCBtnSave());
}

} // namespace olvo::test
