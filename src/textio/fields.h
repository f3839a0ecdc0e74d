// The fields of a record: a binary32 value in the F form or the E form, a
// 32-bit integer in its column count. They decide the digits every report
// line shows; the record writer (record_writer.h) places them.
#pragma once

#include <cstdint>

namespace nestanova {

/// The width of the integer field and of the E form.
constexpr int IntegerFieldWidth = 11;
constexpr int ExponentFieldWidth = 14;

/// The F form of x in `width` columns with `decimals` decimals, written to
/// out[0, width). An infinity or not-a-number gives question marks.
///   x            w  d   field
///   0.5          9  3   '    0.500'
///   -1.25        9  3   '   -1.250'
///   12345.678    9  3   '12345.679'    (12345.677734375 + 0.0005 rounds up)
///   9999.999     8  3   '********'     (+ 0.0005 is 10000.0: nine columns)
///   -999.9994    8  3   '-999.999'
///   -0.0004      9  3   '    0.000'    (rounds to zero: no minus sign)
///   -0.0005      9  3   '   -0.001'
///   12.5         10 6   ' 12.500001'   (+ 0.0000005 is one unit up)
///   inf          9  3   '?????????'
void renderFixedField(float x, int width, int decimals, char* out);

/// The 14-column E form of x (list-directed records), written to out[0, 14).
///   0.0          ' 0.0000000E+00'
///   0.001        ' 1.0000000E-03'
///   0.1249999    ' 1.2499991E-01'
///   33554432.0   ' 3.3554431E+07'
///   -1.0e20      '-1.0000000E+20'
///   nan          '??????????????'
void renderExponentField(float x, char* out);

/// The 11-column integer field, written to out[0, 11).
///   1            '          1'
///   -5           '         -5'
///   2147483647   ' 2147483647'
///   -2147483648  '***********'
void renderIntegerField(int32_t value, char* out);

}  // namespace nestanova
