// Saving and loading EQ, FIR, channel preset and program files against the
// device emulator over loopback: the file on disk, what goes on the wire, the
// image afterwards, and bad files that change nothing and stay on disk.

#include "channel/EqFixture.h"

#include "channel/ChannelFiles.h"
#include "channel/TestFiles.h"
#include "device/DeviceMemory.h"
#include "support/SessionTestAccess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace olvo::test {
namespace {

constexpr int kOtherSlot = 4;

// Fixture that builds a ChannelFiles over the shared session. The file chooser and the FIR design
// step are stubs: each logs what it was asked, so a test can check the dialog, the files on disk,
// the emulator's frames and the session image together.
class ChannelFilesTest : public EqFixture {
protected:
    ChannelFilesTest()
    {
        // Each key's text is the key with its three-letter "Str" prefix dropped, for example
        // "StrCantloadFile" becomes "CantloadFile". Expected messages in the tests are spelled in
        // this form.
        for (const char* key : {"StrWrongFileFormat", "StrCantloadFile", "StrWrongdatamismatchnumberoffilters",
                                "StrWrongdatamismatchtypeoffilters", "StrLoadlc", "StrMsgLoadPEQ_1", "StrERROR",
                                "StrFileNotWritten", "StrCantSaveFile"}) {
            services.lookup.texts.insert(QString::fromLatin1(key), QString::fromLatin1(key + 3));
        }
        // These five get readable words because the short-file and surplus-band questions are
        // built from them. For example, "Mode has 31 MsgLoadPEQ_1" joins the _0 text, a band count
        // and the _1 text.
        services.lookup.texts.insert(QStringLiteral("StrMsgLoadPEQ_0"), QStringLiteral("Mode has"));
        services.lookup.texts.insert(QStringLiteral("StrMsgLoadPEQ_2"), QStringLiteral("File has"));
        services.lookup.texts.insert(QStringLiteral("StrMsgLoadPEQ_3"), QStringLiteral("Load first"));
        services.lookup.texts.insert(QStringLiteral("StrMsgLoadPEQ_4"), QStringLiteral("Switch off"));
        services.lookup.texts.insert(QStringLiteral("StrMsgLoadPEQ_5"), QStringLiteral("to"));
        FillNameTables(names, services.lookup);
        WithEmulator();
        // A second present device, so the last test can show that loads into kSlot leave this
        // slot's parameters and work record untouched.
        DeviceRecord& other = test::Access(session).Devices()[kOtherSlot];
        other.Present = true;
        other.ModelCode = 4;
        // The save tests expect the chooser to open in Preset and FIR under the program folder,
        // and they write files there. The failed-save tests show that writing into a folder that
        // does not exist fails, so both folders must exist first.
        QDir(dir.path()).mkpath(QStringLiteral("Preset"));
        QDir(dir.path()).mkpath(QStringLiteral("FIR"));
        // Logs each ChannelEqChanged channel in order, so a test can count how often a load
        // reported each channel.
        QObject::connect(&session, &DeviceSession::ChannelEqChanged,
                         [this](int, int channel) { eqChanged.push_back(channel); });
    }

    // ChooseFile logs save/folder/filter and returns whatever answer holds, and an empty answer
    // acts as a cancel. ComputeAndSendFir logs the channel and always reports success.
    ChannelFilesSetup FilesSetup()
    {
        ChannelFilesSetup s;
        s.session = &session;
        s.eq = &eq;
        s.names = &names;
        s.programFolder = dir.path();
        s.chooseFile = [this](ChannelFileKind, bool save, const QString& folder, const QString& filter) {
            asked.push_back({save, folder, filter});
            return answer;
        };
        s.computeAndSendFir = [this](int, int channel) {
            designed.push_back(channel);
            return true;
        };
        return s;
    }

    // Every EQ, target and preset test file lives in the Preset subfolder.
    QString Path(const QString& name) const { return dir.path() + QStringLiteral("/Preset/") + name; }
    void Answer(const QString& name) { answer = Path(name); }
    void WriteFile(const QString& name, const QByteArray& bytes) { WriteTestFile(Path(name), bytes); }
    static QByteArray FileBytes(const QString& path) { return ReadTestFile(path); }

    // Channels 0–3 are inputs and 4 and up are outputs, each indexed from 0 within its side;
    // channel 6, for example, is output index 2. The five values are written in EqBandRecord
    // order: type, frequency high, frequency low, Q, gain.
    void Band(int channel, int band, EqBandRecord b)
    {
        const bool in = channel < 4;
        const int k = in ? channel : channel - 4;
        const ParamField* f[] = {in ? &param::InputPeqType : &param::OutputPeqType,
                                 in ? &param::InputPeqFreqHigh : &param::OutputPeqFreqHigh,
                                 in ? &param::InputPeqFreqLow : &param::OutputPeqFreqLow,
                                 in ? &param::InputPeqQ : &param::OutputPeqQ,
                                 in ? &param::InputPeqGain : &param::OutputPeqGain};
        for (size_t i = 0; i < 5; ++i) {
            SetCell(*f[i], k, band, b[i]);
        }
    }
    // Reads the same five fields back from kSlot's parameter record, in the order Band writes
    // them.
    EqBandRecord BandOf(int channel, int band) const
    {
        const bool in = channel < 4;
        const int k = in ? channel : channel - 4;
        const ParameterRecord& r = session.Parameters(kSlot);
        if (in) {
            return {r.Cell(param::InputPeqType, k, band), r.Cell(param::InputPeqFreqHigh, k, band),
                    r.Cell(param::InputPeqFreqLow, k, band), r.Cell(param::InputPeqQ, k, band),
                    r.Cell(param::InputPeqGain, k, band)};
        }
        return {r.Cell(param::OutputPeqType, k, band), r.Cell(param::OutputPeqFreqHigh, k, band),
                r.Cell(param::OutputPeqFreqLow, k, band), r.Cell(param::OutputPeqQ, k, band),
                r.Cell(param::OutputPeqGain, k, band)};
    }
    // Every band of the channel a distinct, recognisable value.
    void MarkBands(int channel)
    {
        // Inputs have 31 bands and outputs 8. Band b becomes {0, 1, b, 20, 40 + b}, so band 6
        // reads {0, 1, 6, 20, 46}. That is how a test can tell an untouched band from one a load
        // rewrote.
        for (int b = 0; b < (channel < 4 ? 31 : 8); ++b) {
            Band(channel, b, {0, 1, static_cast<uint8_t>(b), 20, static_cast<uint8_t>(40 + b)});
        }
    }
    // Returns only the command byte of each captured frame and clears the capture, so each call
    // sees just the frames sent since the previous one.
    std::vector<uint8_t> CommandsSent()
    {
        std::vector<uint8_t> out;
        for (const EmulatedFrame& f : emulator.Frames()) {
            out.push_back(f.command);
        }
        emulator.ClearFrames();
        return out;
    }
    // The texts of every message shown since the log was last cleared, in order.
    QStringList Texts() const
    {
        QStringList out;
        for (const MessageRequest& m : services.messages.shown) {
            out << m.text;
        }
        return out;
    }

    // A load of the file is refused with the wrong-format message: the
    // record, the device and the file all stay as they were.
    void ExpectRefused(const QString& name, const QByteArray& bytes, const std::function<bool()>& load,
                       const ParameterRecord& before)
    {
        services.messages.shown.clear();
        WriteFile(name, bytes);
        Answer(name);
        // The byte count is streamed so a failure names which bad file it came from.
        EXPECT_FALSE(load()) << bytes.size();
        EXPECT_EQ(Texts(), QStringList{QStringLiteral("WrongFileFormat")}) << bytes.size();
        EXPECT_TRUE(QFile::exists(answer));
        EXPECT_EQ(session.Parameters(kSlot), before);
        // CommandsSent also clears the capture, so the next refused case starts with no frames.
        EXPECT_TRUE(CommandsSent().empty());
    }

    // Narrows the origin to int16 and the bypass to a byte, matching the EqFileData fields that
    // WriteEqFile serialises.
    static QByteArray EqFile(int firOrigin, int bypass, const std::vector<EqBandRecord>& bands)
    {
        return WriteEqFile(EqFileData{static_cast<int16_t>(firOrigin), static_cast<uint8_t>(bypass), bands});
    }

    // One entry per call of the chooser stub.
    struct Asked {
        bool save;
        QString folder;
        QString filter;
    };
    QTemporaryDir dir;
    QString answer;
    std::vector<Asked> asked;
    std::vector<int> designed;
    std::vector<int> eqChanged;
    ClearedCompares compareCleared;
    // Declared last on purpose. Members are built in declaration order, and FilesSetup reads
    // dir.path() and captures this. compareCleared must also exist before files takes a reference
    // to it.
    ChannelFiles files{FilesSetup(), compareCleared};
};

// ---- file names ----

TEST_F(ChannelFilesTest, FileNamesMustBePrintableAscii)
{
    // Mode 1 is the save path and mode 0 the load path, which picks the message title. The cases
    // show that an empty name and DEL (0x7F) are accepted, while a tab or a non-ASCII letter is
    // refused.
    const struct {
        QString name;
        int mode;
        bool ok;
        const char* title;
    } cases[] = {
        {QStringLiteral("Main hall ~ left"), 1, true, ""},
        {QString(), 0, true, ""},
        {QStringLiteral("Caf\u00e9"), 1, false, "Can't save the file."},
        {QStringLiteral("Tab\there"), 0, false, "Can't load the file."},
        {QStringLiteral("Del\x7f"), 1, true, ""},
    };
    for (const auto& c : cases) {
        services.messages.shown.clear();
        EXPECT_EQ(CheckFileNameChars(c.name, c.mode), c.ok) << c.name.toStdString();
        if (!c.ok) {
            ASSERT_EQ(services.messages.shown.size(), 1);
            EXPECT_EQ(services.messages.shown[0].title, QString::fromLatin1(c.title));
            EXPECT_EQ(services.messages.shown[0].text,
                      QStringLiteral("Didn\u2019t support the character of the file name.\r\nPlease change the file name."));
            EXPECT_EQ(services.messages.shown[0].icon, MessageIcon::Exclamation);
        }
    }
}

TEST_F(ChannelFilesTest, ARefusedNameWritesNothing)
{
    // The accented letter makes the save refuse the name before any file is created.
    Answer(QStringLiteral("Caf\u00e9.Peq"));
    EXPECT_FALSE(files.SaveEqFile(kSlot, 0, 0));
    EXPECT_FALSE(QFile::exists(answer));
    answer.clear();   // cancelled: no message either
    services.messages.shown.clear();
    EXPECT_FALSE(files.SaveEqFile(kSlot, 0, 0));
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

// ---- EQ files ----

TEST_F(ChannelFilesTest, SavingAnEqWritesTheGroupOfTheChannelsLayout)
{
    // The count and first band show how a layout splits the bands. Input mode 1 puts 7 target
    // bands at 0–6 and 24 PEQ bands at 7–30, input mode 2 gives 13 bands, and output crossover
    // modes 3 and 1 give 4 and 8. Input 1 in mode 1 reads its PEQ bypass from mask bit 5 but its
    // target bypass from bit 1.
    const struct {
        const char* what;
        int channel, kind, inputMode, xoverMode;
        int count, firstBand;
        int bypassBit;   // of the channel's mask that is set in the image
    } cases[] = {
        {"input mode 1 PEQ", 1, 0, 1, 0, 24, 7, 5},
        {"input mode 1 target", 1, 1, 1, 0, 7, 0, 1},
        {"input mode 2 PEQ", 2, 0, 2, 0, 13, 0, 2},
        {"output mode 3", 6, 0, 0, 3, 4, 0, 2},
        {"output mode 1", 6, 0, 0, 1, 8, 0, 2},
    };
    for (const auto& c : cases) {
        // Marking again on each pass keeps every saved band comparable with a distinct expected
        // value.
        MarkBands(c.channel);
        if (c.channel < 4) {
            Set(param::InputEqMode, c.channel, static_cast<uint8_t>(c.inputMode));
            Set(param::InputEqOnMask, 0, static_cast<uint8_t>(1 << c.bypassBit));
        } else {
            Set(param::OutputXoverMode, c.channel - 4, static_cast<uint8_t>(c.xoverMode));
            Set(param::OutputEqOnMask, 0, static_cast<uint8_t>(1 << c.bypassBit));
        }
        // The flag value 7 must reach the file unchanged: the saved firOrigin is checked against
        // 7, not against a boolean.
        Set(param::FirOriginFlag, 0, 7);
        Answer(QStringLiteral("save.Peq"));
        ASSERT_TRUE(files.SaveEqFile(kSlot, c.channel, c.kind)) << c.what;
        const std::optional<EqFileData> saved = ReadEqFile(FileBytes(answer));
        ASSERT_TRUE(saved) << c.what;
        EXPECT_EQ(saved->firOrigin, 7) << c.what;
        EXPECT_EQ(saved->bypass, 1) << c.what;
        ASSERT_EQ(static_cast<int>(saved->bands.size()), c.count) << c.what;
        for (int k = 0; k < c.count; ++k) {
            EXPECT_EQ(saved->bands[static_cast<size_t>(k)], BandOf(c.channel, c.firstBand + k)) << c.what << " " << k;
        }
    }
    EXPECT_EQ(asked.back().folder, dir.path() + QStringLiteral("/Preset"));
    EXPECT_TRUE(asked.back().save);
    // A save only reads the image; nothing is sent to the device.
    EXPECT_TRUE(CommandsSent().empty());
}

// Input 1 in mode 1 has 7 target bands, and this file fills only 3. Bands 3–6 become type 0,
// frequency high 1 and gain 158 (0x80 | 30), with the marked frequency low and Q 20 kept. Band 7,
// the first PEQ band, keeps its marked gain of 47.
TEST_F(ChannelFilesTest, ATargetFileLoadsSevenBandsAndSwitchesOffTheOnesItLacks)
{
    Set(param::InputEqMode, 1, 1);
    MarkBands(1);
    WriteFile(QStringLiteral("t.trg"), EqFile(0, 1, {{0, 3, 232, 20, 36}, {3, 0, 100, 10, 30}, {12, 78, 32, 5, 34}}));
    Answer(QStringLiteral("t.trg"));
    eqChanged.clear();
    ASSERT_TRUE(files.LoadEqFile(kSlot, 1, 1));

    // The filter string is "description|pattern", with the pattern in lower case.
    EXPECT_EQ(asked.back().filter, QStringLiteral("file Equalizer (*.Trg)|*.trg"));
    EXPECT_FALSE(asked.back().save);
    EXPECT_EQ(BandOf(1, 0), (EqBandRecord{0, 3, 232, 20, 36}));
    EXPECT_EQ(BandOf(1, 2), (EqBandRecord{12, 78, 32, 5, 34}));
    // Beyond the file: off and flat, the frequency and Q kept.
    EXPECT_EQ(BandOf(1, 3), (EqBandRecord{0, 1, 3, 20, 158}));
    EXPECT_EQ(BandOf(1, 6), (EqBandRecord{0, 1, 6, 20, 158}));
    EXPECT_EQ(BandOf(1, 7), (EqBandRecord{0, 1, 7, 20, 47}));
    // A bypass of 1 in the file sets the channel's bit in image byte 85, here bit 1 for input 1.
    EXPECT_EQ(Byte(85) & 0x02, 0x02);

    // 7 band frames (command 9) and then one bypass frame (command 8). A band frame's payload is
    // side (0 input, 1 output), index within the side, band, and then the five fields. The bypass
    // frame carries side, index and the bypass value.
    const std::vector<Bytes> frames = TakeFrames();
    ASSERT_EQ(frames.size(), 8u);
    EXPECT_EQ(frames[0], Frame(9, {0, 1, 0, 0, 3, 232, 20, 36}));
    EXPECT_EQ(frames[3], Frame(9, {0, 1, 3, 0, 1, 3, 20, 158}));
    EXPECT_EQ(frames[7], Frame(8, {0, 1, 1}));
    // The target bands are the input's EQ too: the session says so, once.
    EXPECT_EQ(eqChanged, std::vector<int>{1});
    // An EQ load does not reset the channel's compare memories.
    EXPECT_TRUE(compareCleared.channels.empty());
}

TEST_F(ChannelFilesTest, ABadEqFileChangesNothingAndStaysOnDisk)
{
    Set(param::InputEqMode, 0, 1);
    MarkBands(0);
    const ParameterRecord before = session.Parameters(kSlot);
    QByteArray truncated = EqFile(1, 1, {{0, 1, 2, 3, 4}});
    truncated.chop(1);
    // Each bad file must be refused before anything is written or sent. The last two pass the
    // format check but break the target layout: 8 bands where input 0 in mode 1 has room for 7,
    // and a band of type 1 where the others are type 0.
    const struct {
        const char* what;
        QByteArray bytes;
        int kind;
        const char* message;
    } cases[] = {
        {"empty", QByteArray(), 0, "WrongFileFormat"},
        {"truncated", truncated, 0, "WrongFileFormat"},
        {"oversized", EqFile(1, 1, {{0, 1, 2, 3, 4}}) + QByteArray(3, 'x'), 0, "WrongFileFormat"},
        {"a preset file", QByteArray("\x16\x00\x05\x00", 4), 0, "WrongFileFormat"},
        {"eight target bands", EqFile(1, 1, std::vector<EqBandRecord>(8)), 1, "Wrongdatamismatchnumberoffilters"},
        {"a band-pass in the target", EqFile(1, 1, {{0, 1, 2, 3, 4}, {1, 1, 2, 3, 4}}), 1,
         "Wrongdatamismatchtypeoffilters"},
    };
    for (const auto& c : cases) {
        services.messages.shown.clear();
        WriteFile(QStringLiteral("bad.Peq"), c.bytes);
        Answer(QStringLiteral("bad.Peq"));
        EXPECT_FALSE(files.LoadEqFile(kSlot, 0, c.kind)) << c.what;
        EXPECT_EQ(Texts(), QStringList{QString::fromLatin1(c.message)}) << c.what;
        EXPECT_EQ(services.messages.shown[0].title, QStringLiteral("CantloadFile")) << c.what;
        EXPECT_TRUE(QFile::exists(answer)) << c.what;
        EXPECT_EQ(session.Parameters(kSlot), before) << c.what;
        EXPECT_TRUE(CommandsSent().empty()) << c.what;
    }
    // A missing file gets a fixed text that is not taken from the lookup table.
    Answer(QStringLiteral("gone.Peq"));
    services.messages.shown.clear();
    EXPECT_FALSE(files.LoadEqFile(kSlot, 0, 0));
    EXPECT_EQ(Texts(), QStringList{QStringLiteral(" File not found. Try again.")});
}

TEST_F(ChannelFilesTest, AShortPeqFileAsksWhetherToSwitchOffTheRemainingBands)
{
    std::vector<int> loadsHeard;
    // The same six-band load is run twice, answered Yes and then No.
    for (int answerYes : {1, 0}) {
        MarkBands(0);
        Set(param::InputEqMode, 0, 0);
        WriteFile(QStringLiteral("six.Peq"), EqFile(0, 0, std::vector<EqBandRecord>(6, {3, 0, 50, 9, 33})));
        Answer(QStringLiteral("six.Peq"));
        services.messages.shown.clear();
        // The Yes/No answer the message stub will return.
        services.messages.answer = answerYes ? kMessageYes : kMessageNo;
        eqChanged.clear();
        ASSERT_TRUE(files.LoadEqFile(kSlot, 0, 0));
        loadsHeard.insert(loadsHeard.end(), eqChanged.begin(), eqChanged.end());
        ASSERT_EQ(services.messages.shown.size(), 1);
        const MessageRequest& q = services.messages.shown[0];
        // Mode 0 gives input 0 all 31 bands and the file has 6. The question offers to switch off
        // bands 7 to 31, counted from one, which are band indices 6–30.
        EXPECT_EQ(q.text, QStringLiteral("Mode has 31 MsgLoadPEQ_1\r\nFile has 6 MsgLoadPEQ_1\r\nSwitch off 7 to 31 ?"));
        EXPECT_EQ(q.title, QStringLiteral("Loadlc"));
        EXPECT_EQ(q.buttons, MessageButtons::YesNo);
        EXPECT_EQ(q.icon, MessageIcon::None);
        EXPECT_EQ(BandOf(0, 5), (EqBandRecord{3, 0, 50, 9, 33}));
        // Yes turns band 6 off with gain 158, while No leaves the marked gain 46 (40 + 6). The
        // same holds at band 30, with 70.
        EXPECT_EQ(BandOf(0, 6), (EqBandRecord{0, 1, 6, 20, static_cast<uint8_t>(answerYes ? 158 : 46)}));
        EXPECT_EQ(BandOf(0, 30), (EqBandRecord{0, 1, 30, 20, static_cast<uint8_t>(answerYes ? 158 : 70)}));
        // The six bands, then the switched-off ones, then the bypass.
        EXPECT_EQ(CommandsSent().size(), answerYes ? 32u : 7u);
    }
    // Each load reports input 0 exactly once, whichever answer was given.
    EXPECT_EQ(loadsHeard, (std::vector<int>{0, 0}));
    EXPECT_TRUE(compareCleared.channels.empty());
}

TEST_F(ChannelFilesTest, SurplusBandsAreDroppedSilentlyWhenFlatAndOnlyWithConsentOtherwise)
{
    // Bands 0–12 are on with gain 40. Bands 13–30 carry gain 0x80 | 50, and band 20 is set to 30
    // just below. With mode 2's 13 bands, all surplus bands count as flat, so they are dropped
    // without a question.
    std::vector<EqBandRecord> bands(31, {0, 2, 0, 10, 0x80 | 50});
    for (int b = 0; b < 13; ++b) {
        bands[static_cast<size_t>(b)] = {0, 2, static_cast<uint8_t>(b), 10, 40};
    }
    bands[20][4] = 30;   // on but 0 dB: flat
    WriteFile(QStringLiteral("full.Peq"), EqFile(0, 0, bands));
    Set(param::InputEqMode, 2, 2);
    MarkBands(2);
    Answer(QStringLiteral("full.Peq"));
    ASSERT_TRUE(files.LoadEqFile(kSlot, 2, 0));
    EXPECT_TRUE(services.messages.shown.isEmpty());
    EXPECT_EQ(BandOf(2, 12), (EqBandRecord{0, 2, 12, 10, 40}));
    EXPECT_EQ(BandOf(2, 13), (EqBandRecord{0, 1, 13, 20, 53}));
    // 13 band frames plus one bypass frame.
    EXPECT_EQ(CommandsSent().size(), 14u);

    // Gain 36 on band 25 makes one surplus band active, so the load must ask first.
    bands[25][4] = 36;   // an active band the channel has no room for
    WriteFile(QStringLiteral("full.Peq"), EqFile(0, 0, bands));
    MarkBands(2);
    services.messages.answer = kMessageNo;
    // Answering No abandons the whole load: band 0 keeps its marked value and no frame is sent.
    ASSERT_FALSE(files.LoadEqFile(kSlot, 2, 0));
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_TRUE(services.messages.shown[0].text.endsWith(QStringLiteral("Load first 13 MsgLoadPEQ_1?")));
    EXPECT_EQ(BandOf(2, 0), (EqBandRecord{0, 1, 0, 20, 40}));
    EXPECT_TRUE(CommandsSent().empty());
}

// In the first load the flag stays at 1 even though the file's origin is 0. In the second it rises
// from 0 to 1. Byte 1751 is where the tests read the flag.
TEST_F(ChannelFilesTest, TheImportedFirFlagIsSetByAFileButNeverCleared)
{
    Set(param::FirOriginFlag, 0, 1);
    WriteFile(QStringLiteral("e.Peq"), EqFile(0, 2, std::vector<EqBandRecord>(31)));
    Answer(QStringLiteral("e.Peq"));
    // The bit is set beforehand so the bypass value 2 from the file can be seen clearing it.
    Set(param::InputEqOnMask, 0, 0x01);
    ASSERT_TRUE(files.LoadEqFile(kSlot, 0, 0));
    EXPECT_EQ(Byte(1751), 1);
    EXPECT_EQ(Byte(85) & 0x01, 0);   // a bypass byte other than 1 clears the bit

    Set(param::FirOriginFlag, 0, 0);
    WriteFile(QStringLiteral("e.Peq"), EqFile(1, 1, std::vector<EqBandRecord>(31)));
    ASSERT_TRUE(files.LoadEqFile(kSlot, 0, 0));
    EXPECT_EQ(Byte(1751), 1);
}

TEST_F(ChannelFilesTest, AnOutputEqFileLoadsIntoTheOutputsBands)
{
    // Output index 2 is channel 6, and crossover mode 0 gives it 8 bands.
    Set(param::OutputXoverMode, 2, 0);
    std::vector<EqBandRecord> bands;
    for (int b = 0; b < 8; ++b) {
        bands.push_back({0, 4, static_cast<uint8_t>(b), 12, 31});
    }
    WriteFile(QStringLiteral("out.Peq"), EqFile(0, 1, bands));
    Answer(QStringLiteral("out.Peq"));
    ASSERT_TRUE(files.LoadEqFile(kSlot, 6, 0));
    EXPECT_EQ(BandOf(6, 7), (EqBandRecord{0, 4, 7, 12, 31}));
    const std::vector<Bytes> frames = TakeFrames();
    // 8 band frames with side byte 1 and index 2, then the bypass frame.
    ASSERT_EQ(frames.size(), 9u);
    EXPECT_EQ(frames[0], Frame(9, {1, 2, 0, 0, 4, 0, 12, 31}));
    EXPECT_EQ(frames[8], Frame(8, {1, 2, 1}));
}

// ---- FIR files ----

TEST_F(ChannelFilesTest, SavingAFirWritesTheChannelsTapsOrTellsWhyNot)
{
    // FirTap takes the tap first and the channel second. These are the largest 24-bit value
    // (0xFFFFFF) and the largest positive signed 24-bit value (0x7FFFFF).
    test::Access(session).Images().Work(kSlot).FirTap(0, 5) = 16777215;
    test::Access(session).Images().Work(kSlot).FirTap(1, 5) = 8388607;
    // The tap count is high * 256 + low. The file holds 4 bytes, then 3 per tap, then 1 more: 512
    // taps give 4 + 1537 and 2 taps give 4 + 7. Both 513 taps and 32768 taps are refused, each
    // with its own message.
    const struct {
        uint8_t high, low, origin;
        const char* message;   // empty: saved
        int fileBytes;
    } cases[] = {
        {2, 0, 1, "", 4 + 1537},
        {0, 2, 0, "", 4 + 7},
        {0, 0, 0, "", 4 + 1},
        {2, 1, 0, "Can't save file, wrong FIR Coefficients", 0},
        {128, 0, 0, "Can't save file, wrong number of Taps", 0},
    };
    for (const auto& c : cases) {
        services.messages.shown.clear();
        // Output index 1 is channel 5, the channel being saved.
        Set(param::OutputFirTapsHigh, 1, c.high);
        Set(param::OutputFirTapsLow, 1, c.low);
        Set(param::FirOriginFlag, 0, c.origin);
        // Naming the file after the tap count gives each case its own file, for example f512.saf.
        answer = dir.path() + QStringLiteral("/FIR/f%1.saf").arg(c.high * 256 + c.low);
        EXPECT_EQ(files.SaveFirFile(kSlot, 5), c.fileBytes != 0);
        EXPECT_EQ(asked.back().folder, dir.path() + QStringLiteral("/FIR"));
        EXPECT_EQ(asked.back().filter, QStringLiteral("FIR (*.Saf)|*.saf"));
        if (c.fileBytes == 0) {
            EXPECT_FALSE(QFile::exists(answer));
            EXPECT_EQ(Texts(), QStringList{QString::fromLatin1(c.message)});
            EXPECT_EQ(services.messages.shown[0].title, QStringLiteral("Save FIR"));
            continue;
        }
        const QByteArray bytes = FileBytes(answer);
        EXPECT_EQ(bytes.size(), c.fileBytes);
        const std::optional<SafFirData> read = ReadSafFirFile(bytes);
        ASSERT_TRUE(read);
        // A FIR origin flag of 1 writes marker 'A', and any other value writes 'S'.
        EXPECT_EQ(read->marker, c.origin == 1 ? 'A' : 'S');
        // Only files with at least two taps can carry both test taps.
        if (read->taps.size() >= 2) {
            EXPECT_EQ(read->taps[0], 16777215);
            EXPECT_EQ(read->taps[1], 8388607);
        }
    }
}

// ---- Channel presets ----

TEST_F(ChannelFilesTest, SavingAPresetNamesTheOutputAfterTheFileIsWritten)
{
    // Crossover mode 2 on output index 1 gives the suffix "_(XOVER-FIR+8PEQ)". The default mode 0
    // used by channel 4 in later tests gives "_(XOVER-IIR+8PEQ)".
    Set(param::OutputXoverMode, 1, 2);
    Set(param::OutputGainHigh, 1, 2);
    Answer(QStringLiteral("Main.chn"));
    ASSERT_TRUE(files.SaveChannelPreset(kSlot, 5));
    const QString written = Path(QStringLiteral("Main_(XOVER-FIR+8PEQ).chn"));
    ASSERT_TRUE(QFile::exists(written));
    EXPECT_FALSE(QFile::exists(answer));

    // The 17-byte label row is a leading 1, then the name from the file, padded with spaces.
    std::array<uint8_t, 17> row{1, 'M', 'a', 'i', 'n'};
    std::fill(row.begin() + 5, row.end(), ' ');
    for (int k = 0; k < 17; ++k) {
        EXPECT_EQ(session.Parameters(kSlot).Cell(param::OutputLabels, 1, k), row[static_cast<size_t>(k)]) << k;
    }
    // One memory write of the output's 17 preset bytes at 192 + 1784 + 17.
    const std::vector<Bytes> frames = TakeFrames();
    ASSERT_EQ(frames.size(), 1u);
    // 0x07C9 is 1993, which is 192 + 1784 + 17. It is followed by a length of 17 and carried by
    // command 21.
    const Bytes head{0xF0, 0x90, kAddress, 21, 0x00, 0x07, 0xC9, 0, 17};
    ASSERT_GE(frames[0].size(), head.size());
    EXPECT_EQ(Bytes(frames[0].begin(), frames[0].begin() + 9), head);
    EXPECT_EQ(Bytes(emulator.Memory(0, 192 + 1784 + 17, 17)), Bytes(row.begin(), row.end()));

    const std::optional<ChannelPresetData> file = ReadChannelPresetFile(FileBytes(written));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->channel, 5);
    // Output index 1's label row starts 17 bytes into the labels, so its byte 1 is the first
    // letter of the name written on save.
    EXPECT_EQ(file->block[192 + param::OutputLabels.image + 17 + 1], 'M');   // the file carries the new name
    EXPECT_EQ(file->block[192 + param::OutputGainHigh.image + 1], 2);

    // Saving again under the full name keeps it.
    answer = written;
    ASSERT_TRUE(files.SaveChannelPreset(kSlot, 5));
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/Preset")).entryList(QDir::Files).size(), 1);
}

TEST_F(ChannelFilesTest, APresetIsSavedInTheChosenFolderWhateverItsName)
{
    // A folder whose name ends in .chn; only the file's own name gets the suffix.
    QDir(dir.path()).mkpath(QStringLiteral("Preset/old.chn"));
    answer = Path(QStringLiteral("old.chn/Main.chn"));
    ASSERT_TRUE(files.SaveChannelPreset(kSlot, 4));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("old.chn/Main_(XOVER-IIR+8PEQ).chn"))));
}

TEST_F(ChannelFilesTest, AFailedPresetSaveLeavesTheOutputUnnamed)
{
    // The folder does not exist, so the write fails before the output is named.
    answer = dir.path() + QStringLiteral("/missing/Main.chn");
    EXPECT_FALSE(files.SaveChannelPreset(kSlot, 5));
    EXPECT_EQ(session.Parameters(kSlot).Cell(param::OutputLabels, 1, 0), 0);
    EXPECT_EQ(session.Parameters(kSlot).Cell(param::OutputLabels, 1, 1), 0);
    EXPECT_TRUE(TakeFrames().empty());
    ASSERT_EQ(services.messages.shown.size(), 1);
    // Told in the user's language.
    EXPECT_EQ(services.messages.shown[0].text, QStringLiteral("FileNotWritten"));
    EXPECT_EQ(services.messages.shown[0].title, QStringLiteral("CantSaveFile"));

    services.messages.shown.clear();
    // The chooser's answer has no ".chn", so the save stops without a message, a file or a frame.
    Answer(QStringLiteral("NoExtension"));   // no ".chn": nothing happens
    EXPECT_FALSE(files.SaveChannelPreset(kSlot, 5));
    EXPECT_TRUE(services.messages.shown.isEmpty());
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(ChannelFilesTest, APresetLoadsIntoTheOutputAndItsLinkedOutputsAndGoesToTheDevice)
{
    // A preset saved from output 5 (index 1) of another program.
    ParameterRecord source;
    // The preset is built from output index 1. The gain word comes out as 0x344 (high 3, low
    // 0x44), and PEQ band 7 gets gain 0x80 | 12.
    source.Elem(param::OutputXoverMode, 1) = 2;
    source.Elem(param::OutputGainHigh, 1) = 3;
    source.Elem(param::OutputGainLow, 1) = 0x44;
    source.Cell(param::OutputPeqGain, 1, 7) = 0x80 | 12;
    source[param::OutputMuteMask.record] = 0;
    source.Cell(param::OutputLabels, 1, 1) = 'P';
    source.Elem(param::InputGainHigh, 0) = 9;   // the input side stays out
    std::array<int32_t, kFirTapsPerChannel> taps{};
    taps[0] = 0x123456;
    taps[511] = 0xFEDCBA;
    WriteFile(QStringLiteral("p.chn"),
              WriteChannelPresetFile(ChannelPresetData{5, BuildPresetBlock(DeviceSettings{}, source, taps)}));

    // Channels 9 and 10 are linked, so a load into 9 also fills 10. These are output indices 5 and
    // 6.
    Link({9, 10});
    Set(param::OutputMuteMask, 0, 0x00);
    // Option 0x08 in the recall mode mutes each output that receives the preset, which gives mask
    // 0x60 for outputs 5 and 6.
    session.SetSettingsByte(kSlot, SettingsFieldId::RecallMode, 0, 0x08, WriteMode::ImageOnly);
    Answer(QStringLiteral("p.chn"));
    eqChanged.clear();
    ASSERT_TRUE(files.LoadChannelPreset(kSlot, 9));

    const ParameterRecord& r = session.Parameters(kSlot);
    for (int o : {5, 6}) {   // outputs 9 and 10
        EXPECT_EQ(r.Elem(param::OutputXoverMode, o), 2) << o;
        EXPECT_EQ(r.Word(param::OutputGainHigh, param::OutputGainLow, 0, o), 0x344) << o;
        EXPECT_EQ(r.Cell(param::OutputPeqGain, o, 7), 0x80 | 12) << o;
        EXPECT_EQ(r.Cell(param::OutputLabels, o, 0), 1) << o;
        EXPECT_EQ(r.Cell(param::OutputLabels, o, 1), 'P') << o;
        // Crossover mode 2 copies the taps from the file instead of designing them.
        EXPECT_EQ(session.Work(kSlot).FirTap(0, 4 + o), 0x123456) << o;
        EXPECT_EQ(session.Work(kSlot).FirTap(511, 4 + o), 0xFEDCBA) << o;
    }
    EXPECT_EQ(r.Elem(param::OutputXoverMode, 1), 0);      // an unlinked output keeps its own
    EXPECT_EQ(r.Elem(param::InputGainHigh, 0), 0);        // and the input side too
    EXPECT_EQ(r[param::OutputMuteMask.record], 0x60);     // recall option: receivers muted

    const std::vector<uint8_t> commands = CommandsSent();
    ASSERT_FALSE(commands.empty());
    // Every frame before the last is a memory write (command 21). The load ends with command 30.
    EXPECT_EQ(commands.back(), 30);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 21), static_cast<long>(commands.size()) - 1);
    // The device holds the program and both outputs' taps.
    std::vector<uint8_t> image(kParameterImageSize);
    PackParameterImage(r, image.data());
    EXPECT_EQ(emulator.Memory(0, kProgramAddress, kParameterImageSize), image);
    for (int c : {9, 10}) {
        const std::vector<uint8_t> fir = emulator.Memory(0, ChannelFirAddress(c), 6);
        // Tap 0x123456 is stored as three bytes, high byte first, and tap 1 is zero.
        EXPECT_EQ(fir, (std::vector<uint8_t>{0x12, 0x34, 0x56, 0, 0, 0})) << c;
    }
    EXPECT_TRUE(designed.empty());
    // Both replaced outputs start their A/B memories over, and their EQ changed, once each.
    EXPECT_EQ(compareCleared.channels, (std::vector<int>{9, 10}));
    EXPECT_EQ(eqChanged, (std::vector<int>{9, 10}));
}

TEST_F(ChannelFilesTest, APresetInZulModeHasItsFirDesignedNotCopied)
{
    ParameterRecord source;
    // Crossover mode 1 makes the load ask computeAndSendFir for channel 7 and leave the file's
    // taps behind.
    source.Elem(param::OutputXoverMode, 0) = 1;
    std::array<int32_t, kFirTapsPerChannel> taps{};
    taps[0] = 0x111111;
    WriteFile(QStringLiteral("z.chn"),
              WriteChannelPresetFile(ChannelPresetData{4, BuildPresetBlock(DeviceSettings{}, source, taps)}));
    Answer(QStringLiteral("z.chn"));
    ASSERT_TRUE(files.LoadChannelPreset(kSlot, 7));
    EXPECT_EQ(designed, std::vector<int>{7});
    EXPECT_EQ(session.Work(kSlot).FirTap(0, 7), 0);
}

TEST_F(ChannelFilesTest, ABadPresetFileChangesNothingAndStaysOnDisk)
{
    const ParameterRecord before = session.Parameters(kSlot);
    QByteArray good = WriteChannelPresetFile(ChannelPresetData{5, PresetBlock{}});
    QByteArray inputChannel = good;
    // Byte 2 holds the file's channel. Setting it to 2, which is not an output, makes the file
    // invalid.
    inputChannel[2] = 2;
    // The bad files are: empty, cut to 100 bytes, one byte too long, an input-channel preset, and
    // an EQ file.
    for (const QByteArray& bytes : {QByteArray(), good.left(100), good + "x", inputChannel, EqFile(0, 0, {})}) {
        ExpectRefused(QStringLiteral("bad.chn"), bytes, [this] { return files.LoadChannelPreset(kSlot, 6); }, before);
    }
}

TEST(PresetCopy, MuteFollowsTheRecallOptions)
{
    ParameterRecord staged;
    // Output index 1 (channel 5) is muted in the staged record. Copying it to channel 8, output
    // index 4, acts on mask bit 0x10.
    staged[param::OutputMuteMask.record] = 0x02;   // output 5 muted in the preset
    const struct {
        uint8_t options;
        uint8_t deviceMute;
        uint8_t expected;
    } cases[] = {
        {0x00, 0x00, 0x10}, {0x00, 0x10, 0x10}, {0x04, 0x00, 0x00}, {0x04, 0x10, 0x10}, {0x08, 0x00, 0x10}, {0x0C, 0x00, 0x10},
    };
    for (const auto& c : cases) {
        ParameterRecord device;
        device[param::OutputMuteMask.record] = c.deviceMute;
        CopyPresetOutputChannel(staged, 5, device, 8, c.options);
        EXPECT_EQ(device[param::OutputMuteMask.record], c.expected) << int(c.options) << " " << int(c.deviceMute);
    }
    // Staged with output 5 unmuted: bit 3 still mutes, otherwise the bit is copied.
    ParameterRecord device;
    device[param::OutputMuteMask.record] = 0xFF;
    // From 0xFF only bit 4 is cleared, giving 0xEF; the other outputs' bits are untouched.
    CopyPresetOutputChannel(ParameterRecord{}, 5, device, 8, 0);
    EXPECT_EQ(device[param::OutputMuteMask.record], 0xEF);
}

// ---- Program files ----

TEST_F(ChannelFilesTest, SavingAProgramNamesItAfterTheFileAndLeavesTheDevicesName)
{
    for (int k = 0; k < 16; ++k) {
        Set(param::ProgramName, k, 'D');
    }
    // The spare word must be carried into the saved file.
    test::Access(session).Devices()[kSlot].SpareWord = 77;
    const ParameterRecord before = session.Parameters(kSlot);
    // Only the first 16 characters of the file name fit the program name in the file.
    Answer(QStringLiteral("ABCDEFGHIJKLMNOPQRST.o48"));
    ASSERT_TRUE(files.SaveProgramFile(kSlot));
    EXPECT_EQ(asked.back().filter, QStringLiteral("file program (*.O48)|*.o48"));
    EXPECT_EQ(session.Parameters(kSlot), before);
    const std::optional<ProgramFileData> file = ReadProgramFile(FileBytes(answer));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->model, 4);
    EXPECT_EQ(file->spareWord, 77);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(file->images.data() + 192), 16), QByteArray("ABCDEFGHIJKLMNOP"));

    Answer(QStringLiteral("Short.o48"));
    ASSERT_TRUE(files.SaveProgramFile(kSlot));
    const std::optional<ProgramFileData> shorter = ReadProgramFile(FileBytes(answer));
    ASSERT_TRUE(shorter);
    // A name shorter than 16 is padded with spaces.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(shorter->images.data() + 192), 16), QByteArray("Short           "));

    // A save that cannot be written leaves every record as it was.
    answer = dir.path() + QStringLiteral("/missing/Other.o48");
    EXPECT_FALSE(files.SaveProgramFile(kSlot));
    EXPECT_EQ(session.Parameters(kSlot), before);
    EXPECT_TRUE(CommandsSent().empty());
}

TEST_F(ChannelFilesTest, AnExportCarriesItsPasswordAndLocksOnlyInTheFile)
{
    test::Access(session).Images().Work(kSlot).AdminFlag = 1;
    const ParameterRecord before = session.Parameters(kSlot);
    // The password and the lock mask go only into the file; kSlot's record is checked to be
    // unchanged.
    const ProgramExport exported{{'s', 'e', 'c', 'r', 'e', 't'}, {0x12, 0x34}};
    Answer(QStringLiteral("Export.o48"));
    ASSERT_TRUE(files.SaveProgramFile(kSlot, &exported));
    EXPECT_EQ(session.Parameters(kSlot), before);
    const std::optional<ProgramFileData> file = ReadProgramFile(FileBytes(answer));
    ASSERT_TRUE(file);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(file->images.data() + 192 + param::ProgramPassword.image), 6),
              QByteArray("secret"));
    EXPECT_EQ(file->images[192 + param::ProgramLockMask.image], 0x12);
}

TEST_F(ChannelFilesTest, ProgramAndPresetFilesLeaveTheDevicesPasswordsBehind)
{
    // Known passwords and a lock mask are put into the settings so both files can be checked for
    // them.
    DeviceSettings& settings = test::Access(session).Images().Settings(kSlot);
    const char admin[] = "Adm1n!";
    const char user[] = "us3r  ";
    for (int k = 0; k < 6; ++k) {
        settings.At(SettingsFieldId::AdminPassword, k) = static_cast<uint8_t>(admin[k]);
        settings.At(SettingsFieldId::UserPassword, k) = static_cast<uint8_t>(user[k]);
    }
    settings.At(SettingsFieldId::UserLockMask, 1) = 0x21;
    const DeviceSettings before = settings;
    Answer(QStringLiteral("Show.o48"));
    ASSERT_TRUE(files.SaveProgramFile(kSlot));
    const std::optional<ProgramFileData> program = ReadProgramFile(FileBytes(answer));
    Answer(QStringLiteral("Main.chn"));
    ASSERT_TRUE(files.SaveChannelPreset(kSlot, 4));
    const std::optional<ChannelPresetData> preset =
        ReadChannelPresetFile(FileBytes(Path(QStringLiteral("Main_(XOVER-IIR+8PEQ).chn"))));
    ASSERT_TRUE(program);
    ASSERT_TRUE(preset);
    for (const uint8_t* image : {program->images.data(), preset->block.data()}) {
        for (const SettingsFieldId secret : {SettingsFieldId::AdminPassword, SettingsFieldId::UserPassword}) {
            for (int k = 0; k < 6; ++k) {
                // Both password fields are zeroed in the saved bytes, while the session's settings
                // stay as they were.
                EXPECT_EQ(image[SettingsOffset(secret) + k], 0) << k;
            }
        }
        // The rest of the settings travel as they are.
        EXPECT_EQ(image[SettingsOffset(SettingsFieldId::UserLockMask) + 1], 0x21);
    }
    EXPECT_EQ(session.Settings(kSlot), before);
}

TEST_F(ChannelFilesTest, AProgramFileLoadsWholeIntoTheDeviceWithTheRecallOptions)
{
    // A program with every input muted and a recognisable EQ, saved as a file.
    ParameterRecord program;
    // The file mutes every input and outputs 4–7 and links inputs 0–1. Output 0 uses crossover
    // mode 1 and output 1 uses mode 3.
    program[param::InputMuteMask.record] = 0x0F;
    program[param::OutputMuteMask.record] = 0xF0;
    program.Cell(param::InputPeqGain, 2, 4) = 44;
    program.Elem(param::OutputXoverMode, 0) = 1;
    program.Elem(param::OutputXoverMode, 1) = 3;
    program[param::InputLinkMask.record] = 0x03;
    ProgramFileData data;
    data.model = 4;
    data.images = BuildImageBlock(DeviceSettings{}, program);
    data.work.FirTap(0, 2) = 0x0A0B0C;
    data.work.FirTap(0, 5) = 0x0D0E0F;
    // Channel 4 is output index 0, in mode 1, so its file taps are replaced by a designed FIR.
    data.work.FirTap(0, 4) = 0x777777;   // mode 1: designed, not taken
    WriteFile(QStringLiteral("Show A.o48"), WriteProgramFile(data));

    Set(param::InputMuteMask, 0, 0x01);
    Set(param::OutputMuteMask, 0, 0x02);
    Set(param::InputLinkMask, 0, 0x0C);
    // Bits 0, 2 and 4 keep the device's input mutes, output mutes and links over the file's.
    session.SetSettingsByte(kSlot, SettingsFieldId::RecallMode, 0, 0x01 | 0x04 | 0x10, WriteMode::ImageOnly);
    const ParameterRecord otherBefore = session.Parameters(kOtherSlot);
    Answer(QStringLiteral("Show A.o48"));
    eqChanged.clear();
    ASSERT_TRUE(files.LoadProgramFile(kSlot));

    const ParameterRecord& r = session.Parameters(kSlot);
    // The program name is the first 16 bytes of the record, taken from the file name and padded
    // with spaces.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(r.bytes.data()), 16), QByteArray("Show A          "));
    EXPECT_EQ(r.Cell(param::InputPeqGain, 2, 4), 44);
    EXPECT_EQ(r[param::InputMuteMask.record], 0x01);    // bit 0: inputs keep their mutes
    EXPECT_EQ(r[param::OutputMuteMask.record], 0x02);   // bit 2: outputs keep theirs
    EXPECT_EQ(r[param::InputLinkMask.record], 0x0C);    // bit 4: links kept
    EXPECT_EQ(session.Work(kSlot).FirTap(0, 2), 0x0A0B0C);
    EXPECT_EQ(session.Work(kSlot).FirTap(0, 5), 0x0D0E0F);
    EXPECT_EQ(session.Work(kSlot).FirTap(0, 4), 0);
    EXPECT_EQ(designed, std::vector<int>{4});
    EXPECT_EQ(session.Parameters(kOtherSlot), otherBefore);

    const std::vector<uint8_t> commands = CommandsSent();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), 30);
    std::vector<uint8_t> image(kParameterImageSize);
    PackParameterImage(r, image.data());
    EXPECT_EQ(emulator.Memory(0, kProgramAddress, kParameterImageSize), image);
    EXPECT_EQ(emulator.Memory(0, ChannelFirAddress(2), 3), (std::vector<uint8_t>{0x0A, 0x0B, 0x0C}));
    EXPECT_EQ(emulator.Memory(0, ChannelFirAddress(5), 3), (std::vector<uint8_t>{0x0D, 0x0E, 0x0F}));
    // A program load resets the compare memories of all 12 channels, in channel order.
    EXPECT_EQ(compareCleared.channels, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // The channels whose EQ the file changed are told, each once.
    for (int c : {2, 4, 5}) {
        EXPECT_EQ(std::count(eqChanged.begin(), eqChanged.end(), c), 1) << c;
    }

    // Bit 3: every output muted after the load.
    session.SetSettingsByte(kSlot, SettingsFieldId::RecallMode, 0, 0x08, WriteMode::ImageOnly);
    ASSERT_TRUE(files.LoadProgramFile(kSlot));
    EXPECT_EQ(session.Parameters(kSlot)[param::OutputMuteMask.record], 0xFF);
    EXPECT_EQ(session.Parameters(kSlot)[param::InputMuteMask.record], 0x0F);
}

TEST_F(ChannelFilesTest, AProgramOfAnotherModelOrABadFileIsRefusedAndKept)
{
    ProgramFileData data;
    // A file written for model 36 is refused; model 4 is the one these tests accept.
    data.model = 36;
    const QByteArray other = WriteProgramFile(data);
    data.model = 4;
    const QByteArray good = WriteProgramFile(data);
    const ParameterRecord before = session.Parameters(kSlot);
    // The refused cases: another model, one byte short, one byte long, and empty.
    for (const QByteArray& bytes : {other, good.left(good.size() - 1), good + "x", QByteArray()}) {
        ExpectRefused(QStringLiteral("p.o48"), bytes, [this] { return files.LoadProgramFile(kSlot); }, before);
    }
}

TEST_F(ChannelFilesTest, ALoadIntoOneDeviceNeverReachesAnother)
{
    ParameterRecord program;
    // Output 3's PEQ gain of 99 is the value that must never show up in the other device.
    program.Cell(param::OutputPeqGain, 3, 3) = 99;
    program.Elem(param::OutputXoverMode, 3) = 2;
    ProgramFileData data;
    data.model = 4;
    data.images = BuildImageBlock(DeviceSettings{}, program);
    WriteFile(QStringLiteral("one.o48"), WriteProgramFile(data));
    WriteFile(QStringLiteral("one.chn"),
              WriteChannelPresetFile(ChannelPresetData{7, BuildPresetBlock(DeviceSettings{}, program, {})}));
    WriteFile(QStringLiteral("one.Peq"), EqFile(1, 1, std::vector<EqBandRecord>(8, {0, 1, 1, 1, 1})));

    const ParameterRecord other = session.Parameters(kOtherSlot);
    const DeviceWorkRecord otherWork = session.Work(kOtherSlot);
    Answer(QStringLiteral("one.chn"));
    // A preset, an EQ file and a program are each loaded into kSlot in turn, and then the other
    // slot is compared with its snapshots.
    ASSERT_TRUE(files.LoadChannelPreset(kSlot, 7));
    Answer(QStringLiteral("one.Peq"));
    ASSERT_TRUE(files.LoadEqFile(kSlot, 7, 0));
    Answer(QStringLiteral("one.o48"));
    ASSERT_TRUE(files.LoadProgramFile(kSlot));
    EXPECT_EQ(session.Parameters(kOtherSlot), other);
    EXPECT_EQ(session.Work(kOtherSlot), otherWork);
    EXPECT_EQ(session.Parameters(kOtherSlot).Cell(param::OutputPeqGain, 3, 3), 0);
}

} // namespace
} // namespace olvo::test
