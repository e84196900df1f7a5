/*
 * Writes and reads the session and project file, and its small companion files, through the record
 * stream. WriteSessionContent lays out the format number, every device block, the group blocks and
 * the zero-filled reserved blocks. ReadSessionContent reads them back in that same order. A device
 * block is read in full even when its values turn out unusable, so the reader stays in step with
 * the blocks after it. The language index and view files are separate flat streams of Int16 words.
 */
#include "shell/SessionFile.h"

#include "dsp/FilterSection.h"

namespace olvo {

namespace {

// Copies the writer's bytes into a QByteArray. An empty vector gives an empty array.
QByteArray ToQByteArray(const std::vector<uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The reader only points into `bytes`, so `bytes` must outlive it.
RecordReader ReaderOf(const QByteArray& bytes)
{
    return RecordReader(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
}

// A curve holds the full point count, or is released (a single element) or
// was never sized (empty); the program writes no other length.
bool CurveLengthFits(const std::vector<float>& curve)
{
    return curve.size() <= 1 || curve.size() == static_cast<size_t>(kCurvePoints);
}

// Ok keeps the block; Dropped empties it but carries on; Broken ends the whole read.
enum class BlockRead { Ok, Dropped, Broken };

// Dropped: the block could be read past, but what it holds cannot be used.
// Broken: the reader cannot find the next block.
BlockRead ReadDeviceBlock(RecordReader& r, SessionDeviceBlock& d)
{
    // A record that reads but does not fit the tables does not stop reading. The image, work
    // record, imported responses and curves still have to be consumed to reach the next block.
    std::optional<DeviceRecord> record = ReadDeviceRecord(r);
    if (!record) {
        return BlockRead::Broken;
    }
    bool usable = DeviceRecordFitsTables(*record);
    d.record = std::move(*record);
    const std::optional<QByteArray> image = ReadEncodedBlock(r, kImageSizeMark);
    if (!image) {
        return BlockRead::Broken;
    }
    // The decoded image is copied over the fixed ImageBlock. This relies on the decoded block
    // having exactly kImageBlockSize bytes.
    std::copy(image->begin(), image->end(), d.image.begin());
    std::optional<DeviceWorkRecord> work = ReadWorkRecord(r);
    if (!work) {
        return BlockRead::Broken;
    }
    d.work = std::move(*work);
    if (!ReadExternalResponses(r, d.external)) {
        return BlockRead::Broken;
    }
    for (std::vector<float>& curve : d.curves) {
        if (!ReadFloatArray(r, curve)) {
            return BlockRead::Broken;
        }
        // One curve of a wrong length, say 500 points, spoils the whole device. Every later curve
        // is still read to keep the position.
        usable = usable && CurveLengthFits(curve);
    }
    if (!usable) {
        // A dropped slot comes back as a default block, so it loads as an empty slot.
        d = SessionDeviceBlock{};
        return BlockRead::Dropped;
    }
    return BlockRead::Ok;
}

} // namespace

QByteArray WriteSessionContent(const SessionContent& content)
{
    RecordWriter w;
    // The format number comes first; ReadSessionContent refuses anything other than
    // kSessionFormat.
    w.I16(kSessionFormat);
    for (const SessionDeviceBlock& d : content.devices) {
        WriteDeviceRecord(d.record, w);
        WriteEncodedBlock(w, QByteArray(reinterpret_cast<const char*>(d.image.data()), kImageBlockSize),
                          kImageSizeMark);
        WriteWorkRecord(d.work, w);
        WriteExternalResponses(w, d.external);
        for (const std::vector<float>& curve : d.curves) {
            WriteFloatArray(w, curve);
        }
    }
    for (const SessionGroupBlock& g : content.groups) {
        WriteGroupRecord(w, g.record);
        w.I32(g.windowTop);
        w.I32(g.windowLeft);
    }
    // The reserved blocks carry no data but keep the layout. One zero-filled block is written per
    // device slot, each with its own size mark.
    const QByteArray reserved(kReservedBlockSize, '\0');
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        WriteEncodedBlock(w, reserved, kReservedSizeMark);
    }
    return ToQByteArray(w.Data());
}

SessionRead ReadSessionContent(const QByteArray& bytes)
{
    RecordReader r = ReaderOf(bytes);
    int16_t format = 0;
    if (!r.I16(format) || format != kSessionFormat) {
        // Checked before anything else, so a file of another format is reported as WrongFormat,
        // not Damaged.
        return {std::nullopt, SessionReadError::WrongFormat, {}};
    }
    SessionContent content;
    std::vector<int> dropped;
    for (size_t i = 0; i < content.devices.size(); ++i) {
        const BlockRead result = ReadDeviceBlock(r, content.devices[i]);
        if (result == BlockRead::Broken) {
            return {std::nullopt, SessionReadError::Damaged, {}};
        }
        if (result == BlockRead::Dropped) {
            // Dropped slots are reported 1-based: a bad third block is reported as slot 3.
            dropped.push_back(static_cast<int>(i) + 1);
        }
    }
    for (SessionGroupBlock& g : content.groups) {
        // Group reads do not stop on failure. A short file is caught by the r.Ok() check after the
        // reserved blocks, since reads on a failed reader fail too.
        ReadGroupRecord(r, g.record);
        r.I32(g.windowTop);
        r.I32(g.windowLeft);
    }
    // The loop stops as soon as the reader has failed. The check below then reports the file as
    // Damaged.
    for (int slot = 1; slot <= kMaxDevices && r.Ok(); ++slot) {
        if (!ReadEncodedBlock(r, kReservedSizeMark)) {
            return {std::nullopt, SessionReadError::Damaged, {}};
        }
    }
    if (!r.Ok()) {
        return {std::nullopt, SessionReadError::Damaged, {}};
    }
    return {std::move(content), SessionReadError::None, std::move(dropped)};
}

QByteArray WriteLanguageIndex(int16_t languageIndex)
{
    RecordWriter w;
    w.I16(languageIndex);
    return ToQByteArray(w.Data());
}

int16_t ReadLanguageIndex(const QByteArray& bytes)
{
    RecordReader r = ReaderOf(bytes);
    int16_t v = 0;
    // A file shorter than two bytes gives 0; any other value passes through unchecked.
    return r.I16(v) ? v : 0;
}

QByteArray WriteViewFile(const std::array<OverviewViewState, kDeviceSlots>& views)
{
    RecordWriter w;
    for (const OverviewViewState& v : views) {
        // Each view is kViewWords Int16 words, written slot after slot with no header or count.
        for (int16_t word : v) {
            w.I16(word);
        }
    }
    return ToQByteArray(w.Data());
}

std::optional<std::array<OverviewViewState, kDeviceSlots>> ReadViewFile(const QByteArray& bytes)
{
    RecordReader r = ReaderOf(bytes);
    std::array<OverviewViewState, kDeviceSlots> views{};
    for (OverviewViewState& v : views) {
        // Every word is read without a check; a single r.Ok() afterwards rejects a short file as a
        // whole, so a partly read set of views is never returned.
        for (int16_t& word : v) {
            r.I16(word);
        }
    }
    if (!r.Ok()) {
        return std::nullopt;
    }
    return views;
}

} // namespace olvo
