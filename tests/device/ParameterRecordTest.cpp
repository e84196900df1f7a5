/*
 * Checks the parameter field table's offsets, the bounds checks of Cell and Elem, and how 16-bit
 * words are split over a high field and a low field.
 */
#include "device/ParameterRecord.h"

#include <gtest/gtest.h>

namespace olvo {
namespace {

TEST(ParameterRecord, FieldTableCoversImageAndRecordWithoutGaps)
{
    int record = 0;
    int image = 0;
    // Each field must start where the previous one ended. Record offsets advance by recordRows,
    // which may include spare rows, and image offsets by rows.
    for (const ParamField& f : kParameterFields) {
        EXPECT_EQ(f.record, record);
        EXPECT_EQ(f.image, image);
        record += f.recordRows * f.cols;
        image += f.rows * f.cols;
    }
    EXPECT_EQ(record, kParameterRecordCarried);
    EXPECT_EQ(image, kParameterImageSize);
}

TEST(ParameterRecord, CellRefusesElementsOutsideTheField)
{
    ParameterRecord rec;
    // Row 4 lies past the image rows but inside the record rows, and this cell lands at record
    // byte 46.
    rec.Cell(param::InputNames, 4, 5) = 1; // the spare fifth row exists in the record
    EXPECT_EQ(rec[46], 1);
    EXPECT_THROW(rec.Cell(param::InputNames, 5, 0), std::out_of_range);
    EXPECT_THROW(rec.Elem(param::InputGainHigh, 4), std::out_of_range);
    EXPECT_THROW(rec.Cell(param::OutputLabels, 0, 17), std::out_of_range);
}

TEST(ParameterRecord, WordsSpanTheirHighAndLowFields)
{
    ParameterRecord rec;
    // 180 plus the offset is stored as 600, which is 2 * 256 + 88, so the high field gets 2 and
    // the low field 88.
    rec.SetWord(param::OutputGainHigh, param::OutputGainLow, 0, 6, 180 + kGainValueOffset);
    EXPECT_EQ(rec.Elem(param::OutputGainHigh, 6), 2);
    EXPECT_EQ(rec.Elem(param::OutputGainLow, 6), 88);
    EXPECT_EQ(rec.Word(param::OutputGainHigh, param::OutputGainLow, 0, 6), 600);
    // 12125 is 47 * 256 + 93. Element 3, 29 sits 3 + 4 * 29 bytes past each field's start, 210 for
    // the high field and 334 for the low.
    rec.SetWord(param::InputPeqFreqHigh, param::InputPeqFreqLow, 3, 29, 12125);
    EXPECT_EQ(rec[210 + 3 + 4 * 29], 47);
    EXPECT_EQ(rec[334 + 3 + 4 * 29], 93);
}

} // namespace
} // namespace olvo
