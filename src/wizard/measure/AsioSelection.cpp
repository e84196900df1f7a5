/*
 * Keeps the one sound-card choice that both pages' combo triples show, and the small state file it
 * is kept in between runs. LoadAsioTmp and SaveAsioTmp read and write a check number, then driver,
 * input and output, each as a 16-bit value. A missing file, a short file or another check number
 * gives no choice at all. Restore must come before InitAsioLists, because InitAsioLists opens the
 * restored driver before FillChannels reads its inputs and outputs. Every caption and enable
 * change goes through SetPair or EnablePair, so combo k and combo k + 3 never differ, and each
 * change path ends in the changed callback.
 */
#include "wizard/measure/AsioSelection.h"

#include "common/AtomicFile.h"
#include "device/RecordStream.h"

#include <QFile>

namespace olvo::wizard {

namespace {

QStringList ToQt(const std::vector<std::string>& names)
{
    QStringList list;
    for (const std::string& n : names)
        list << QString::fromStdString(n);
    return list;
}

// Turns a combo index into an array index; callers pass 0..2, plus 3 for the mirror combo.
size_t At(int i) { return static_cast<size_t>(i); }

} // namespace

QString AsioStatePath(const QString& aeqFolder) { return aeqFolder + QStringLiteral("/Tmp/Asio.tmp"); }

std::optional<AsioChoice> LoadAsioTmp(const QString& aeqFolder)
{
    QFile file(AsioStatePath(aeqFolder));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads at most 64 bytes, though the record needs only its first eight (four 16-bit fields).
    const QByteArray bytes = file.read(64);
    RecordReader r(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    int16_t check = 0;
    AsioChoice c;
    // A read that runs short at any field, or a check other than kAsioStateCheck, returns nullopt,
    // so a partly read file never leaves a half-set choice.
    if (!r.I16(check) || check != kAsioStateCheck || !r.I16(c.driver) || !r.I16(c.input) || !r.I16(c.output))
        return std::nullopt;
    return c;
}

bool SaveAsioTmp(const QString& aeqFolder, const AsioChoice& c)
{
    // Writes the same four fields in the same order that LoadAsioTmp reads them; the return is the
    // file write's result.
    RecordWriter w;
    w.I16(kAsioStateCheck);
    w.I16(c.driver);
    w.I16(c.input);
    w.I16(c.output);
    return WriteFileAtomically(AsioStatePath(aeqFolder),
                               QByteArray(reinterpret_cast<const char*>(w.Data().data()),
                                          static_cast<qsizetype>(w.Data().size())));
}

AsioSelection::AsioSelection(AsioDriverObject& drivers, QString placeholder, std::function<void()> changed)
    : changed_(std::move(changed)), drivers_(drivers), placeholder_(std::move(placeholder))
{
    // Only the two driver combos start with the placeholder; the channel combos stay blank and
    // disabled until a driver opens.
    combos_[0].caption = combos_[3].caption = placeholder_;
}

// first is 0 for the driver, 1 for the input and 2 for the output; the combo at first + 3 gets the
// same caption, so the listen page matches the measure page.
void AsioSelection::SetPair(int first, const QString& caption)
{
    combos_[At(first)].caption = caption;
    combos_[At(first + 3)].caption = caption;
}

void AsioSelection::EnablePair(int first, bool enabled)
{
    combos_[At(first)].enabled = enabled;
    combos_[At(first + 3)].enabled = enabled;
}

void AsioSelection::Changed()
{
    changed_();
}

void AsioSelection::InitAsioLists()
{
    driverNames_ = ToQt(drivers_.DriverNames());
    // The stored driver index counts only if it lies inside the freshly read list and that driver
    // opens. For example, a saved driver 2 with two cards present (0 and 1) takes the reset path
    // and all three become -1.
    const int d = choice_.driver;
    if (d >= 0 && d < driverNames_.size() && drivers_.OpenDriver(d)) {
        SetPair(0, driverNames_.at(d));
        EnablePair(1, true);
        EnablePair(2, true);
        // Both fill calls end in Changed, so this path needs no call of its own.
        FillAsioInputList();
        FillAsioOutputList();
        return;
    }
    // When there is no usable driver, all three are reset; the channel combos go blank but keep
    // whatever enabled state they had.
    choice_ = AsioChoice{};
    SetPair(0, placeholder_);
    SetPair(1, QString());
    SetPair(2, QString());
    Changed();
}

void AsioSelection::FillAsioInputList() { FillChannels(true); }
void AsioSelection::FillAsioOutputList() { FillChannels(false); }

void AsioSelection::FillChannels(bool input)
{
    // One body serves inputs (pair 1) and outputs (pair 2), using references to the matching name
    // list and choice field.
    const int pair = input ? 1 : 2;
    QStringList& names = input ? inputNames_ : outputNames_;
    int16_t& index = input ? choice_.input : choice_.output;
    const int d = choice_.driver;
    const int count = input ? drivers_.InputCount(d) : drivers_.OutputCount(d);
    // The names are fetched only for a positive count.
    names = count > 0 ? ToQt(input ? drivers_.InputNames(d) : drivers_.OutputNames(d)) : QStringList();
    // A count that the names do not bear out is a driver without such channels.
    if (count <= 0 || names.size() != count) {
        names.clear();
        EnablePair(pair, false);
        SetPair(pair, QString());
        index = -1;
        Changed();
        return;
    }
    EnablePair(pair, true);
    // A restored index inside the list is shown; any other becomes -1 with the placeholder. For
    // example, a saved input 5 on a card with 4 inputs gives the placeholder and input -1.
    if (index >= 0 && index < names.size()) {
        SetPair(pair, names.at(index));
    } else {
        SetPair(pair, placeholder_);
        index = -1;
    }
    Changed();
}

std::optional<AsioSelection::MenuContent> AsioSelection::MenuFor(int combo) const
{
    if (combo < 0 || combo >= kAsioCombos)
        return std::nullopt;
    // combo % 3 maps both triples onto the same lists: combo 4 and combo 1 both list the inputs.
    const int pair = combo % 3;
    const QStringList& list = pair == 0 ? driverNames_ : pair == 1 ? inputNames_ : outputNames_;
    if (list.isEmpty())
        return std::nullopt;
    const int current = pair == 0 ? choice_.driver : pair == 1 ? choice_.input : choice_.output;
    // The checked entry is -1 when the current index is unset or outside the list.
    return MenuContent{list, current >= 0 && current < list.size() ? current : -1};
}

void AsioSelection::MenuAsioItemClick(int owner, int item)
{
    if (owner < 0 || owner >= kAsioCombos)
        return;
    const int pair = owner % 3;
    const QStringList& list = pair == 0 ? driverNames_ : pair == 1 ? inputNames_ : outputNames_;
    if (item < 0 || item >= list.size())
        return;
    int16_t& index = pair == 0 ? choice_.driver : pair == 1 ? choice_.input : choice_.output;
    // Picking the current item again does nothing: no reload and no callback.
    if (item == index)
        return;
    index = static_cast<int16_t>(item);
    if (pair == 0) {
        // Another card: its channels are chosen anew, even when they bear
        // the same names; a card that does not open has none to choose.
        choice_.input = -1;
        choice_.output = -1;
        if (drivers_.OpenDriver(item)) {
            FillAsioInputList();
            FillAsioOutputList();
        } else {
            inputNames_.clear();
            outputNames_.clear();
            for (int channelPair : {1, 2}) {
                EnablePair(channelPair, false);
                SetPair(channelPair, QString());
            }
        }
    }
    // For pair 0, list refers to driverNames_, which the driver branch leaves untouched, so item
    // still indexes it.
    SetPair(pair, list.at(item));
    Changed();
}

void AsioSelection::ControlPanel()
{
    // This does nothing without a driver list or a chosen driver; the driver is opened again
    // before its panel is asked for.
    if (driverNames_.isEmpty() || choice_.driver < 0)
        return;
    if (drivers_.OpenDriver(choice_.driver))
        drivers_.ShowControlPanel(choice_.driver);
}

bool AsioSelection::AsioChoiceComplete() const
{
    // Checks only that none of the three is -1, not that each lies within its list.
    return choice_.driver != -1 && choice_.input != -1 && choice_.output != -1;
}

} // namespace olvo::wizard
