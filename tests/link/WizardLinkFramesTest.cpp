// The link frame codecs, the duplicate filter and the envelopes that carry
// the frames over TCP.
#include "platform/WizardServerEnvelope.h"
#include "link/WizardLinkFrames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace olvo {
namespace {

// Each int is narrowed to char, so values from 0x80 to 0xFF land as the same byte: 0x90 becomes
// the byte 0x90, which the frame headers below rely on.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values) {
        out.append(static_cast<char>(v));
    }
    return out;
}

// The copy as uint8_t lets a comparison against a list like {3, 0x90, ...} see unsigned byte
// values rather than negative chars.
std::vector<uint8_t> Vec(const QByteArray& bytes) { return {bytes.begin(), bytes.end()}; }

// Builds the six-byte frame header (address 3, 0x90, code, value high byte, value low byte,
// parameter) and then dataBytes filler bytes of 0x11. For example, Frame(33, 10, 0, 10) gives 16
// bytes: the header followed by ten bytes of data.
QByteArray Frame(uint8_t code, int value, uint8_t parameter, int dataBytes = 0)
{
    QByteArray f = Bytes({3, 0x90, code, value >> 8, value & 0xFF, parameter});
    f.append(QByteArray(dataBytes, '\x11'));
    return f;
}

// Each tap takes three bytes, and the code is a two's-complement 24-bit number divided by 2^21
// (2097152). So 0x200000 decodes as 1.0 and 0x800000 as -4.0. Checking tap 6 shows that writing
// tap 7 spills into no neighbour.
TEST(WizardLinkFrames, TapCodesDecodeAsSigned24BitFractions)
{
    struct Case {
        std::initializer_list<int> bytes;
        double tap;
    } cases[] = {
        {{0x7F, 0xFF, 0xFF}, 8388607.0 / 2097152.0},
        {{0x80, 0x00, 0x00}, -4.0},
        {{0xFF, 0xFF, 0xFF}, -1.0 / 2097152.0},
        {{0x20, 0x00, 0x00}, 1.0},
        {{0x00, 0x00, 0x01}, 1.0 / 2097152.0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block(kFirUploadBytes, 0);
        // Tap 7 starts at byte 21, because 3 bytes per tap times 7 taps gives 21.
        std::copy(c.bytes.begin(), c.bytes.end(), block.begin() + 3 * 7);
        const UploadTaps taps = DecodeFirUploadBlock(block);
        EXPECT_DOUBLE_EQ(taps[7], c.tap);
        EXPECT_EQ(taps[6], 0.0);
    }
}

TEST(WizardLinkFrames, AShortBlockLeavesTheMissingTapsAtZeroAndExtraBytesUnused)
{
    // The seventh byte becomes the high byte of tap 2 and its missing low bytes read as zero, so
    // that tap decodes as 0x200000, which is exactly 1.0.
    std::vector<uint8_t> shortBlock(7, 0x20);  // two whole taps and one byte of a third
    const UploadTaps taps = DecodeFirUploadBlock(shortBlock);
    EXPECT_DOUBLE_EQ(taps[0], 0x202020 / 2097152.0);
    EXPECT_DOUBLE_EQ(taps[2], 0x200000 / 2097152.0);
    for (size_t t = 3; t < taps.size(); ++t) {
        ASSERT_EQ(taps[t], 0.0) << t;
    }
    // Bytes past kFirUploadBytes are ignored, and tap 511 still decodes from its own three bytes.
    std::vector<uint8_t> longBlock(kFirUploadBytes + 30, 0x7F);
    EXPECT_DOUBLE_EQ(DecodeFirUploadBlock(longBlock)[511], 0x7F7F7F / 2097152.0);
}

// Encoding multiplies by 2^21, rounds to the nearest code and limits the result to the 24-bit
// signed range, returned as an unsigned 24-bit pattern. So -1/2^21 gives 0xFFFFFF, 0.6 of a step
// gives 1, and 0.4 of a step gives 0.
TEST(WizardLinkFrames, TapsEncodeRoundedAndFullScaleStaysPositive)
{
    struct Case {
        double tap;
        int32_t code;
    } cases[] = {
        {4.0, 0x7FFFFF},  // one past the largest code: limited, not wrapped to -4.0
        {-4.0, 0x800000},
        {1.0, 0x200000},
        {-1.0 / 2097152.0, 0xFFFFFF},
        {0.4 / 2097152.0, 0},
        {0.6 / 2097152.0, 1},
        {9.0, 0x7FFFFF},
        {-9.0, 0x800000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeFirTapCode(c.tap), c.code) << c.tap;
    }
    // A sine scaled by 3.9 stays inside ±4, so every tap except the forced 4.0 should round-trip
    // within half a code step.
    UploadTaps taps{};
    for (size_t t = 0; t < taps.size(); ++t) {
        taps[t] = std::sin(0.1 * static_cast<double>(t)) * 3.9;
    }
    taps[3] = 4.0;
    const UploadTaps back = DecodeFirUploadBlock(EncodeFirUploadBlock(taps));
    for (size_t t = 0; t < taps.size(); ++t) {
        // Rounded to the nearest code; the full-scale tap one code below 4.0.
        ASSERT_NEAR(back[t], taps[t], (t == 3 ? 1.0 : 0.5) / 2097152.0 + 1e-12) << t;
    }
}

TEST(WizardLinkFrames, APeakAboveFourScalesEveryTapDown)
{
    UploadTaps taps{};
    taps[0] = 8.0;
    taps[1] = -2.0;
    const UploadTaps halved = LimitTapPeak(taps);
    EXPECT_EQ(halved[0], 4.0);
    EXPECT_EQ(halved[1], -1.0);
    taps[0] = 4.0;
    EXPECT_EQ(LimitTapPeak(taps), taps) << "a peak of exactly 4.0 stays";
}

// The bytes are taken as type, frequency high, frequency low, q, gain. Twelve bytes make two whole
// records, and the last two bytes are dropped. In record 0, the frequency bytes 0x03 and 0xE8 give
// 3*256 + 232 = 1000.
TEST(WizardLinkFrames, PeqRecordsAreWholeFiveByteGroups)
{
    const std::vector<uint8_t> data = {1, 0x03, 0xE8, 10, 0x80 | 30, 2, 0, 100, 5, 40, 9, 9};
    const std::vector<PeqBandRecord> records = DecodePeqUploadBlock(data);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].type, 1);
    EXPECT_EQ(records[0].freqHigh * 256 + records[0].freqLow, 1000);
    EXPECT_EQ(records[0].gain, 0x80 | 30);
    EXPECT_EQ(records[1].q, 5);
}

// Codes 30, 31, 35 and 36 take the six-byte header alone. Code 33 needs exactly as many data bytes
// as its value field says. Code 34 takes kFirUploadBytes of data, or none when its value is 0. Any
// other code is refused, and so is anything shorter than a header.
TEST(WizardLinkFrames, EveryCodeChecksItsLength)
{
    struct Case {
        const char* name;
        QByteArray frame;
        bool fits;
    } cases[] = {
        {"30 right", Frame(30, 0, 1), true},
        {"30 long", Frame(30, 0, 1, 1), false},
        {"30 short", Frame(30, 0, 1).left(5), false},
        {"31 right", Frame(31, 0, 0), true},
        {"36 right", Frame(36, 0, 4), true},
        {"36 long", Frame(36, 0, 4, 2), false},
        {"35 right", Frame(35, 0, 1), true},
        {"33 right", Frame(33, 10, 0, 10), true},
        {"33 data short of N", Frame(33, 10, 0, 9), false},
        {"33 data beyond N", Frame(33, 10, 0, 11), false},
        {"34 right", Frame(34, kFirUploadBytes, 0, kFirUploadBytes), true},
        {"34 N = 0", Frame(34, 0, 0), true},
        {"34 short", Frame(34, kFirUploadBytes, 0, 100), false},
        {"unknown code", Frame(40, 0, 0), false},
        {"header only in part", Bytes({3, 0x90, 30}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrameLengthFits(c.frame), c.fits) << c.name;
    }
    // A frame is addressed to a device only when byte 0 is that address and byte 1 is 0x90. A
    // frame too short to hold both is refused.
    EXPECT_TRUE(FrameAddressedTo(Frame(30, 0, 0), 3));
    EXPECT_FALSE(FrameAddressedTo(Frame(30, 0, 0), 4));
    EXPECT_FALSE(FrameAddressedTo(Bytes({3, 0x91, 30, 0, 0, 0}), 3));
    EXPECT_FALSE(FrameAddressedTo(Bytes({3, 0x90}), 3));
}

// The answer keeps the first five bytes of the request, so the code and value bytes come back as
// sent, and the status value replaces the parameter in byte 5. A request shorter than the six-byte
// header gets an empty answer.
TEST(WizardLinkFrames, StatusAnswersCopyTheHeaderAndCarryTheirValue)
{
    EXPECT_EQ(StatusAnswer(Frame(36, 0, 9), 1), Bytes({3, 0x90, 36, 0, 0, 1}));
    EXPECT_EQ(StatusAnswer(Frame(34, kFirUploadBytes, 0, kFirUploadBytes), 0), Bytes({3, 0x90, 34, 6, 0, 0}));
    EXPECT_TRUE(StatusAnswer(Bytes({3, 0x90, 36, 0}), 1).isEmpty());
}

// A code-13 frame: header, L, the inner device frame F0 90 00 command, bytes.
QByteArray Wrapped(uint8_t command, int answerLength, std::initializer_list<int> bytes)
{
    // Bytes 3 and 4 are placeholders for the inner length, byte 5 is the parameter 7, and bytes 6
    // and 7 are the expected answer length, high byte first.
    QByteArray f = Bytes({3, 0x90, 13, 0, 0, 7, answerLength >> 8, answerLength & 0xFF, 0xF0, 0x90, 0, command});
    f.append(Bytes(bytes));
    f.append('\xF7');
    // The inner length counts everything after the first eight bytes. For command 27 with eight
    // bytes, 12 + 8 + 1 = 21 bytes in all, so the inner length is 13.
    const int inner = static_cast<int>(f.size()) - 8;
    f[3] = static_cast<char>(inner >> 8);
    f[4] = static_cast<char>(inner & 0xFF);
    return f;
}

// Command 27 takes eight parameter bytes and no payload. Command 21 takes five parameter bytes,
// whose last two (0x0003) count the payload bytes that follow, and the unused parameters stay
// zero. Command 10 takes nine payload bytes and no parameters. Command 39 takes its payload
// through to the last byte.
TEST(WizardLinkFrames, WrappedDeviceCommandsTakeTheBytesTheirCommandUses)
{
    const auto status = ParseDeviceCommandFrame(Wrapped(27, 77, {1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->command, 27);
    EXPECT_EQ(status->params, (DeviceParams{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(status->payload.empty());
    EXPECT_EQ(status->answerLength, 77);

    const auto write = ParseDeviceCommandFrame(Wrapped(21, 13, {0x00, 0x07, 0xBA, 0x00, 0x03, 0xAA, 0xBB, 0xCC}));
    ASSERT_TRUE(write);
    EXPECT_EQ(write->params, (DeviceParams{0x00, 0x07, 0xBA, 0x00, 0x03, 0, 0, 0}));
    EXPECT_EQ(write->payload, (std::vector<uint8_t>{0xAA, 0xBB, 0xCC}));

    const auto ten = ParseDeviceCommandFrame(Wrapped(10, 13, {1, 2, 3, 4, 5, 6, 7, 8, 9}));
    ASSERT_TRUE(ten);
    EXPECT_EQ(ten->payload.size(), 9u);
    EXPECT_EQ(ten->params, DeviceParams{});
    std::initializer_list<int> eighteen = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    const auto long39 = ParseDeviceCommandFrame(Wrapped(39, 13, eighteen));
    ASSERT_TRUE(long39);
    EXPECT_EQ(long39->payload.back(), 18);
}

TEST(WizardLinkFrames, MalformedWrappedCommandsAreRefused)
{
    std::vector<int> bigWrite = {0, 0x20, 0, 0x03, 0x22};  // N = 802, one more than the payload holds
    // The closing 0xF7 is chopped so that the five parameter bytes and the 802 data bytes follow
    // the command byte directly.
    QByteArray tooLong = Wrapped(21, 13, {});
    tooLong.chop(1);
    for (int b : bigWrite) {
        tooLong.append(static_cast<char>(b));
    }
    tooLong.append(QByteArray(802, '\0'));
    struct Case {
        const char* name;
        QByteArray frame;
    } cases[] = {
        {"no command byte", Wrapped(27, 77, {}).left(11)},
        {"parameters cut short", Wrapped(27, 77, {1, 2, 3}).left(15)},
        {"memory write data cut short", Wrapped(21, 13, {0, 0x07, 0xBA, 0, 4, 1, 2}).left(19)},
        {"memory write beyond the payload buffer", tooLong},
        {"command 10 without its nine bytes", Wrapped(10, 13, {1, 2}).left(14)},
        {"answer shorter than its header", Wrapped(27, 7, {1, 2, 3, 4, 5, 6, 7, 8})},
        {"answer longer than a reply", Wrapped(27, 8 + kReplyBufferSize + 1, {1, 2, 3, 4, 5, 6, 7, 8})},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ParseDeviceCommandFrame(c.frame)) << c.name;
    }
    // An answer length of 8 header bytes plus a full reply buffer is the largest one accepted.
    EXPECT_TRUE(ParseDeviceCommandFrame(Wrapped(27, 8 + kReplyBufferSize, {1, 2, 3, 4, 5, 6, 7, 8})));
}

// The answer copies the request's inner length bytes and puts 1 for success or 0 for failure in
// byte 5. It repeats the answer length and carries the reply, padded with zeros up to that length:
// 8 + 4 reply bytes + 2 zeros = 14. The zeros, not earlier content, fill the rest.
TEST(WizardLinkFrames, TheDeviceAnswerCarriesTheReplyAndNothingOlder)
{
    const QByteArray request = Wrapped(27, 14, {0, 0, 0, 0, 0, 0, 0, 0});
    const auto command = ParseDeviceCommandFrame(request);
    ASSERT_TRUE(command);
    const std::vector<uint8_t> reply = {0xF0, 0x90, 5, 27};
    const QByteArray answer = DeviceCommandAnswer(request, *command, true, reply);
    EXPECT_EQ(Vec(answer), (std::vector<uint8_t>{3, 0x90, 13, Vec(request)[3], Vec(request)[4], 1, 0, 14, 0xF0, 0x90,
                                                 5, 27, 0, 0}));
    EXPECT_EQ(DeviceCommandAnswer(request, *command, false, {})[5], 0);
}

TEST(WizardLinkFrames, NotificationAndItsEcho)
{
    // The frame is built as address, the second argument, the code, two zero value bytes and the
    // parameter, and kLinkNotify shows up as code 35.
    const QByteArray n = NotificationFrame(4, 0x90, kLinkNotify, 3);
    EXPECT_EQ(n, Bytes({4, 0x90, 35, 0, 0, 3}));
    // An echo must match both the address and the code, and a frame shorter than the header never
    // counts.
    EXPECT_TRUE(IsNotificationEcho(n, 4, kLinkNotify));
    EXPECT_FALSE(IsNotificationEcho(Bytes({4, 0x90, 36, 0, 0, 3}), 4, kLinkNotify));
    EXPECT_FALSE(IsNotificationEcho(Bytes({5, 0x90, 35, 0, 0, 3}), 4, kLinkNotify));
    EXPECT_FALSE(IsNotificationEcho(Bytes({4, 0x90}), 4, kLinkNotify));
}

// A number is executed only when it is strictly greater than the last accepted one, and only then
// is last updated. So the first 0 is refused because last starts at 0, 2 after 3 is refused, and a
// fractional 4.5 passes.
TEST(WizardLinkFrames, RequestNumbersMustRise)
{
    struct Step {
        double number;
        bool executed;
    } steps[] = {{0, false}, {1, true}, {1, false}, {3, true}, {2, false}, {3, false}, {4.5, true}};
    double last = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(AcceptRequestNumber(last, s.number), s.executed) << s.number;
    }
    EXPECT_EQ(last, 4.5);
}

// The nine-byte envelope head is the kind (Hello is 1), the number as four bytes high first, then
// the length as four bytes high first. Every cut from 0 to the full size is tried. The reader must
// buffer a partial head or body and return each envelope once, whole. The number 70000 checks that
// all four number bytes are used.
TEST(WizardServerEnvelope, EnvelopesSurviveAnyCutOfTheStream)
{
    const Envelope first{EnvelopeKind::Hello, 3, QByteArray(32, 'k')};
    const Envelope second{EnvelopeKind::Request, 70000, Frame(30, 0, 1)};
    const QByteArray stream = EncodeEnvelope(first) + EncodeEnvelope(second);
    EXPECT_EQ(stream.left(9), Bytes({1, 0, 0, 0, 3, 0, 0, 0, 32}));
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        EnvelopeReader reader;
        std::vector<Envelope> got;
        reader.Append(stream.left(cut));
        while (auto e = reader.Next()) {
            got.push_back(*e);
        }
        reader.Append(stream.mid(cut));
        while (auto e = reader.Next()) {
            got.push_back(*e);
        }
        ASSERT_EQ(got.size(), 2u) << cut;
        EXPECT_EQ(got[1].number, 70000u);
        EXPECT_EQ(got[1].bytes, second.bytes);
        EXPECT_EQ(got[0].kind, EnvelopeKind::Hello);
    }
}

// Kind 9 marks the stream broken. Once broken, the reader refuses even a well-formed envelope
// appended later. A declared length of 0x7FFFFFFF breaks the stream just as an unknown kind does.
TEST(WizardServerEnvelope, AnUnknownKindOrOversizedLengthBreaksTheStream)
{
    EnvelopeReader unknown;
    unknown.Append(Bytes({9, 0, 0, 0, 1, 0, 0, 0, 0}));
    EXPECT_FALSE(unknown.Next());
    EXPECT_TRUE(unknown.Broken());
    unknown.Append(EncodeEnvelope({EnvelopeKind::Request, 1, Frame(30, 0, 0)}));
    EXPECT_FALSE(unknown.Next()) << "a broken stream stays broken";

    EnvelopeReader huge;
    huge.Append(Bytes({2, 0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xFF}));
    EXPECT_FALSE(huge.Next());
    EXPECT_TRUE(huge.Broken());
}

TEST(WizardServerEnvelope, TokensAreFreshAndMustMatchWhole)
{
    const QByteArray a = MakeWizardToken();
    const QByteArray b = MakeWizardToken();
    EXPECT_EQ(a.size(), kWizardTokenBytes);
    EXPECT_NE(a, b);
    // Tokens match only when they are equal in full; a prefix fails, and so do two empty tokens.
    EXPECT_TRUE(TokensMatch(a, a));
    EXPECT_FALSE(TokensMatch(a, b));
    EXPECT_FALSE(TokensMatch(a, a.left(31)));
    EXPECT_FALSE(TokensMatch(QByteArray(), QByteArray())) << "no token issued opens nothing";
}

} // namespace
} // namespace olvo
