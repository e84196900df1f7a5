/*
 * Copies a program between its device image and its per-slot record by walking the field table in
 * order, and range-checks element access to the record.
 */
#include "device/ParameterRecord.h"

#include <stdexcept>

namespace olvo {

int ParameterRecord::CheckedIndex(const ParamField& f, int i, int j)
{
    // Checks against recordRows, not rows, so the record's spare fifth input-name row (i = 4) is
    // reachable through Cell although the image never carries it.
    if (i < 0 || i >= f.recordRows || j < 0 || j >= f.cols) {
        throw std::out_of_range("parameter field element");
    }
    return f.RecordIndex(i, j);
}

void UnpackParameterImage(const uint8_t* image, ParameterRecord& target)
{
    for (const ParamField& f : kParameterFields) {
        for (int i = 0; i < f.rows; ++i) {
            for (int j = 0; j < f.cols; ++j) {
                target.bytes[static_cast<size_t>(f.RecordIndex(i, j))] = image[f.ImageIndex(i, j)];
            }
        }
    }
}

void PackParameterImage(const ParameterRecord& source, uint8_t* image)
{
    for (const ParamField& f : kParameterFields) {
        for (int i = 0; i < f.rows; ++i) {
            for (int j = 0; j < f.cols; ++j) {
                image[f.ImageIndex(i, j)] = source.bytes[static_cast<size_t>(f.RecordIndex(i, j))];
            }
        }
    }
}

} // namespace olvo
