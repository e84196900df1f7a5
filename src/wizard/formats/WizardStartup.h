#pragma once
// The wizard's start: the checks of its command line and program folder,
// the folders it works in, and the reading of the hand-off file that the
// main program leaves for it. Every check that fails ends the start without
// a word; the hand-off file is read again on every notification.
//
// The command line is two words, a device slot and a server port; they only
// prove a proper start, the hand-off file's values are the ones used. The
// program must lie in a folder "Bin" (that exact spelling) directly below
// the installation folder.

#include "device/DeviceSettings.h"
#include "link/HandOffCodec.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace olvo::wizard {

// The wizard's channel numbering: 0..3 inputs A..D, 4..11 outputs 1..8.
constexpr int kWizardChannels = 12;
constexpr int kFirstWizardOutput = 4;

struct StartWords {
    int16_t slot = 0;
    int32_t port = 0;
};
// The argument text (the words after the program name, joined by single
// spaces) split at every single space: exactly two words, a 16-bit and a
// 32-bit signed number. Nothing when it is not so.
std::optional<StartWords> ParseStartWords(const QStringList& arguments);

// The installation folder: the program's folder up to its first "/Bin",
// which must end the path. Nothing when the program does not lie so.
std::optional<QString> BaseFolderOf(const QString& programFolder);

struct WizardPaths {
    QString base;      // the installation folder, the process's current folder
    QString handOff;   // base + "/Bin/bin.ini"
    QString aeq;       // base + "/AEQ": every file of the wizard lies below it
};
WizardPaths PathsFor(const QString& base);

// The link values the hand-off file gives (read only through the context).
struct LinkValues {
    int16_t device = 0;      // slot 1..32 of the served device
    int16_t channel = 0;     // in the wizard's numbering
    uint8_t frameByte = 0x90;
    int32_t serverPort = 0;
    int16_t language = 0;    // 1: the second language
};

// Reads the hand-off file and deletes it, whatever the read gave. Nothing
// when it is missing, damaged, or names a channel outside 0..11 or a device
// the wizard does not serve.
std::optional<HandOffContent> ReadHandOffFile(const QString& path);

// The link values of a hand-off content.
LinkValues LinkValuesOf(const HandOffContent& content);

} // namespace olvo::wizard
