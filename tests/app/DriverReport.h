/*
 * Writes and reads the wizard driver's report, one item per line: the verdict first, then lines
 * prefixed "fault: ", "box: ", "unwired: ", "= " (key and value), "taps:" and "bands:".
 * DriverReportText composes the text and ReadDriverReport splits it back into a DriverReport by
 * those prefixes, so the two must agree on every prefix and on the order of a band's fields.
 */
#pragma once
// The wizard driver's report, as the driver writes it and the e2e tests read
// it: the verdict ("ok" or the step that failed), the user's faults, the boxes
// shown, the hooks left unwired, what the run saw ("= key value"), then the
// design saved and stored ("taps:" and "bands:" as frequency,gain,Q code).
#include "support/DeviceDecoders.h"
#include "support/ScriptedUser.h"
#include "wizard/formats/CorrectionSource.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

namespace olvo::test {

inline std::string DriverReportText(const std::string& verdict, const ScriptedUser& user,
                                    const std::vector<std::string>& unwired,
                                    const std::map<std::string, std::string>& seen, const wizard::CorrectionSource& design)
{
    std::string text = verdict + "\n";
    for (const std::string& fault : user.Faults())
        text += "fault: " + fault + "\n";
    // simplified() folds newlines and runs of spaces, so a multi-line box stays on one report
    // line.
    for (const MessageRequest& box : user.shown)
        text += "box: " + box.text.simplified().toStdString() + "\n";
    for (const std::string& hook : unwired)
        text += "unwired: " + hook + "\n";
    for (const auto& [key, value] : seen)
        text += "= " + key + " " + value + "\n";
    text += "taps:";
    for (double t : design.taps)
        text += ' ' + QString::number(t, 'g', 17).toStdString();
    text += "\nbands:";
    // A band is written as freq,gain,q; at() throws if gain or q is shorter than freq.
    for (size_t b = 0; b < design.iir.freq.size(); ++b)
        text += ' ' + std::to_string(design.iir.freq[b]) + ',' + std::to_string(design.iir.gain.at(b)) + ',' +
                std::to_string(design.iir.q.at(b));
    text += "\n";
    return text;
}

struct DriverReport {
    QString verdict;
    QStringList faults, boxes, unwired;
    std::map<QString, QString> seen;
    std::vector<double> taps;
    std::vector<PeqRecord> bands;  // type 0: the wizard sends peaking bands

    QString Seen(const char* key) const
    {
        const auto it = seen.find(QLatin1String(key));
        // A key not in the report reads "(not seen)", so Number gives 0 for it.
        return it == seen.end() ? QStringLiteral("(not seen)") : it->second;
    }
    int Number(const char* key) const { return Seen(key).toInt(); }
};

inline DriverReport ReadDriverReport(const QString& path)
{
    DriverReport r;
    QFile file(path);
    // An unreadable file gives an empty report, with an empty verdict.
    if (!file.open(QIODevice::ReadOnly))
        return r;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    r.verdict = lines.value(0);
    for (const QString& line : lines) {
        // Faults keep their "fault: " prefix; boxes and unwired hooks lose theirs.
        if (line.startsWith(QStringLiteral("fault: ")))
            r.faults.push_back(line);
        if (line.startsWith(QStringLiteral("box: ")))
            r.boxes.push_back(line.mid(5));
        if (line.startsWith(QStringLiteral("unwired: ")))
            r.unwired.push_back(line.mid(9));
        if (line.startsWith(QStringLiteral("= ")))
            r.seen[line.section(QLatin1Char(' '), 1, 1)] = line.section(QLatin1Char(' '), 2);
        if (line.startsWith(QStringLiteral("taps:")))
            for (const QString& t : line.mid(5).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                r.taps.push_back(t.toDouble());
        if (line.startsWith(QStringLiteral("bands:")))
            for (const QString& b : line.mid(6).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QStringList f = b.split(QLatin1Char(','));
                // The written order is freq, gain, q; the record is filled as type 0, freq, q,
                // gain.
                r.bands.push_back({0, f.value(0).toInt(), f.value(2).toInt(), f.value(1).toInt()});
            }
    }
    return r;
}

} // namespace olvo::test
