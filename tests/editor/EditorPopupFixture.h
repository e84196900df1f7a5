#pragma once
// The editor on the emulator with what the main window gives it: its two
// shared pop-up menus, routed the way it routes them, and the FIR tools its
// load makes.

#include "EditorEmulatorFixture.h"

#include "controls/Buttons.h"
#include "platform/DspToolObject.h"
#include "shell/PopupMenus.h"

#include <QAction>
#include <QMenu>

#include <vector>

namespace olvo::test {

// The main window's two shared pop-ups, routed the way it routes them, and
// the FIR tools the main window's load makes.
class EditorPopupFixture : public EditorEmulatorFixture {
protected:
    EditorPopupFixture()
    {
        // The crossover-mode question was answered "do not ask again" (the
        // end-to-end tests answer it).
        context.warnings.dontAskAgain = 1;
        for (int k = 0; k < kGenericMenuItems; ++k) {
            QAction* item = generic.addAction(QString());
            QObject::connect(item, &QAction::triggered, [this, k] {
                RoutePopupChoice(PopupMenu::Generic, context.shell.menuOwner, k, targets);
            });
        }
        for (int k = 0; k < kPeqMenuItems; ++k) {
            QAction* item = peq.addAction(QStringLiteral("type %1").arg(k));
            QObject::connect(item, &QAction::triggered,
                             [this, k] { RoutePopupChoice(PopupMenu::Peq, context.shell.menuOwner, k, targets); });
        }
        host.UseMenus(EditorMenus{[this] { return &generic; }, [this] { return &peq; }}, targets);
        channelDesigner.LoadDesignerTables(DesignerTables::Default().Serialize());
        xoverDesigner.SetSampleRateHz(48000.0);
        host.SetFirTools([this] { return EqFirTools{&fft, &channelDesigner, &xoverDesigner}; });
        messages.answer = kMessageYes;
    }

    ParameterRecord& Image() { return test::Access(context.session).Images().Parameters(kSlot); }

    // Shows the channel's page with the band editor of an input open.
    FrmEditDevice& Show(int channel)
    {
        FrmEditDevice& e = *host.Window();
        e.SetPageTab(kSlot, channel);
        if (channel < 4) {
            emit e.UCBtnOpenInpEQ[0]->Click();
        }
        return e;
    }

    // The visible items of a menu, in order.
    static std::vector<int> Shown(QMenu& menu)
    {
        std::vector<int> shown;
        const QList<QAction*> items = menu.actions();
        for (int k = 0; k < items.size(); ++k) {
            if (items[k]->isVisible()) {
                shown.push_back(k);
            }
        }
        return shown;
    }
    static int Ticked(QMenu& menu)
    {
        const QList<QAction*> items = menu.actions();
        for (int k = 0; k < items.size(); ++k) {
            if (items[k]->isVisible() && items[k]->isChecked()) {
                return k;
            }
        }
        return -1;
    }

    void Choose(QMenu& menu, int item)
    {
        menu.hide();
        menu.actions().at(item)->trigger();
    }

    QMenu generic;
    QMenu peq;
    MenuTargets targets;
    DspToolObject fft, channelDesigner, xoverDesigner;
};

} // namespace olvo::test
