#include "device/ParameterRecord.h"

#include <gtest/gtest.h>

namespace olvo {
namespace {

TEST(ParameterRecord, FieldTableCoversImageAndRecordWithoutGaps)
{
    int record = 0;
    int image = 0;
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
    rec.Cell(param::InputNames, 4, 5) = 1; // the spare fifth row exists in the record
    EXPECT_EQ(rec[46], 1);
    EXPECT_THROW(rec.Cell(param::InputNames, 5, 0), std::out_of_range);
    EXPECT_THROW(rec.Elem(param::InputGainHigh, 4), std::out_of_range);
    EXPECT_THROW(rec.Cell(param::OutputLabels, 0, 17), std::out_of_range);
}

} // namespace
} // namespace olvo
