/*
 * Runs the start-up splash window. The constructor builds a dark frame with a centred title, an
 * accent line and a version label. FormLoad measures the screen into the shared ShellState, sizes
 * and centres the window, records the locale and version texts, and derives the program's paths.
 * It also creates each folder, clears save leftovers and arms a single-shot timer. When that timer
 * fires, Timer1Tick asks the program to show the main window, then either ends the program or
 * opens the restored windows and closes the splash.
 */
#include "shell/FrmSplash.h"

#include "common/AtomicFile.h"
#include "controls/SkinCommon.h"
#include "device/CommonHelpers.h"
#include "link/HandOffCodec.h"
#include "common/Services.h"
#include "shell/SessionService.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace olvo {

namespace {

constexpr double kDesignWidthTwips = 8775;
constexpr double kDesignHeightTwips = 4995;

} // namespace

FrmSplash::FrmSplash(ProcessorContext& context, const ShellParts& parts, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen), context_(context), parts_(parts), timer1_(new QTimer(this))
{
    setObjectName(QStringLiteral("frmSplash"));
    // Single-shot, so the tick runs once per FormLoad; Timer1Tick stops it as well.
    timer1_->setSingleShot(true);
    connect(timer1_, &QTimer::timeout, this, &FrmSplash::Timer1Tick);
    // The controls' look: dark, light grey text, an orange accent.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, skin::kBackground);
    palette.setColor(QPalette::WindowText, skin::kText);
    setPalette(palette);
    setStyleSheet(QStringLiteral("QWidget#frmSplash { border: 1px solid rgb(82,99,131); }"
                                 "QLabel { color: rgb(192,192,192); }"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(3);
    auto* title = new QLabel(QStringLiteral("OlvoProcessor"), this);
    title->setObjectName(QStringLiteral("LabelTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSize(26);
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    auto* accent = new QFrame(this);
    accent->setFixedSize(160, 3);
    accent->setStyleSheet(QStringLiteral("background: rgb(250,160,28);"));
    layout->addWidget(accent, 0, Qt::AlignHCenter);
    versionLabel_ = new QLabel(this);
    versionLabel_->setObjectName(QStringLiteral("LabelVersion"));
    versionLabel_->setAlignment(Qt::AlignCenter);
    QFont small = versionLabel_->font();
    small.setPointSize(11);
    versionLabel_->setFont(small);
    layout->addWidget(versionLabel_);
    layout->addStretch(4);
}

QSize FrmSplash::SizeInTwips(int dpi)
{
    // The scale is dpi / 96: 1.0 at 96 dpi, 1.5 at 144 dpi, where the width becomes lround(8775 /
    // 1.5) = 5850 twips.
    const double scale = 0.75 / (72.0 / dpi);
    return {static_cast<int>(std::lround(kDesignWidthTwips / scale)),
            static_cast<int>(std::lround(kDesignHeightTwips / scale))};
}

void FrmSplash::FormLoad()
{
    ShellState& s = context_.shell;
    const QScreen* screen = this->screen();
    s.screenDpi = screen != nullptr ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
    // A missing screen or a zero or negative reading falls back to 96, which keeps the scale
    // positive and the divisions by it finite.
    if (s.screenDpi <= 0) {
        s.screenDpi = 96;
    }
    s.screenScale = 0.75 / (72.0 / s.screenDpi);
    // The design size stays the same in pixels whatever the screen's setting.
    const QSize twips = SizeInTwips(s.screenDpi);
    // SizeInTwips divides by the scale and this line multiplies by it again, so at 144 dpi 5850 x
    // 1.5 gives back 8775 twips for the width.
    resize(TwipsToPixels(twips.width() * s.screenScale), TwipsToPixels(twips.height() * s.screenScale));

    InstallDecimalComma(LocaleUsesDecimalComma());
    s.buildText = QStringLiteral("?");
    s.versionText = QStringLiteral("0.1.7");
    versionLabel_->setText(QStringLiteral("v") + s.versionText);
    if (screen != nullptr) {
        // Done after resize, so rect() already has the new size and the window's centre lands on
        // the centre of the screen's available area.
        move(screen->availableGeometry().center() - rect().center());
    }

    // The program folder is the one main() made current; every path hangs off it.
    const QString root = context_.ProgramFolder();
    s.aeqFolder = root + QStringLiteral("/AEQ");
    s.handOffPath = root + QString::fromLatin1(kHandOffFile);
    s.wizardProgramPath = root + QStringLiteral("/Bin/Tiralo");
    const QStringList folders = {
        s.aeqFolder,
        s.aeqFolder + QStringLiteral("/Sessions"),
        s.aeqFolder + QStringLiteral("/Tmp"),
        s.aeqFolder + QStringLiteral("/Target"),
        s.aeqFolder + QStringLiteral("/Post Target"),
        s.aeqFolder + QStringLiteral("/IR"),
        s.aeqFolder + QStringLiteral("/Project"),
        root + QStringLiteral("/FIR"),
        root + QStringLiteral("/Preset"),
        root + QStringLiteral("/Project"),
        root + QStringLiteral("/Backup"),
    };
    // Saves a kill cut short (either program's) left their temporary files in these folders.
    for (const QString& folder : folders) {
        // Each folder is created first, so the clean-up that follows always has a folder to look
        // in.
        EnsureFolder(folder);
        RemoveSaveLeftovers(folder);
    }
    RemoveSaveLeftovers(root + QStringLiteral("/Bin"));  // the hand-off file's
    timer1_->start(kSplashDelay);
}

void FrmSplash::Timer1Tick()
{
    timer1_->stop();
    ShellState& s = context_.shell;
    // Cleared before the call, so only a fatal start reported while ShowMainWindow runs ends the
    // program here.
    s.fatalStart = false;
    if (!parts_.program.ShowMainWindow() || s.fatalStart) {
        parts_.program.EndProgram();
        return;
    }
    // Reached only when the main window was shown; the splash closes after the restored windows
    // are open.
    OpenRestoredWindows(context_, parts_, RestoredDevices::AsLoaded);
    close();
}

} // namespace olvo
