#pragma once
// Angle text forms and angle arithmetic. Angles are held in radians; users
// type and read them as
//   packed numbers DDDMMSS.s  (1234530.5 = 123°45'30.5"; any number of degree
//                              digits, two-digit minutes and seconds),
//   dotted numbers D.MMSS     (123.45305 = 123°45'30.5"),
//   vertical-angle numbers    (above 18000 packed, above 180 DDDMM, else degrees),
//   mark text                 (5°07'03.25" : seconds padded to two integer digits),
//   spaced text               ("123 45 30.5") and separate D, M, S texts.
// Rounding is to the nearest with halves to even; "." is the decimal point.
// Carry rules differ by function on purpose: they are part of the file
// formats and reports that use them. Boxes are error boxes "BRELKO".

#include <QString>
#include <QStringView>

// ---- Packed and vertical-angle numbers to radians, by arithmetic.

// Packed DDDMMSS.s -> radians. Seconds that round to 100 or to 60..99, and
// minutes 60..100, carry; 360° or more loses 360 once. Negative in, negative out.
double PackedDmsToRad(double packed);
// Above 360 packed; above 2π up to 360 decimal degrees; else radians unchanged.
double PackedOrDegToRad(double value);
// Vertical-angle number (a zenith angle, 0 to 180 degrees, as the slope
// tables hold it) -> radians. The size of the value alone picks the form:
//   above 18000          packed DDDMMSS.s (only the seconds-of-100 carry);
//   above 180 to 18000   DDDMM (D·100 + M, M may have a fraction);
//   180 or less          whole degrees: the fraction is dropped (45.7 -> 45°).
// So every negative value is read as whole degrees (-53030 -> -53030°, not
// -5°30'30", -45.7 -> -45°), and a value just above 180 as DDDMM (180.5 ->
// 1° 80.5' -> 2°20'30"). Then seconds above 59.9999 -> 0 and M + 1, minutes
// above 59 -> M − 60 and D + 1; no wrap at 360. This is the file formats'
// rule and is kept; check typed values with VerticalAngleToRad, whose boxes
// catch 180° or more but not a negative value.
double AngleNumberToRad(double value);
// The same reading, showing a box for each fault (seconds above 59.9999,
// minutes of 60 or more, degrees of 180 or more); the angle is returned anyway.
// Degrees an int cannot hold give D = M = 0 and S = NaN, as for the parts below.
double VerticalAngleToRad(double value, int* D = nullptr, int* M = nullptr, double* S = nullptr);
// (D + M/60 + S/3600) in radians.
double DmsToRad(double D, double M, double S);
// Strict D.MMSS text -> radians; a text that is not a number raises
// platform::Failure.
double DotDmsTextToRad(QStringView text);

// ---- Packed values to radians by their digits: a number's by arithmetic
// (SplitPackedNumber), a text's as it is typed (SplitPackedDigits).
// Carries: seconds exactly 60, minutes exactly 60, degrees exactly 360.

// Negative: the angle of the magnitude with D, M, S and the result negated.
double PackedDmsToRadSigned(double packed, int* D = nullptr, int* M = nullptr, double* S = nullptr);
// Negative: 2π minus the angle of the magnitude; D, M, S recomputed from it.
double PackedDmsToRadFromNorth(double packed, int* D = nullptr, int* M = nullptr, double* S = nullptr);
// As PackedDmsToRadSigned on a text; a text that is not a number gives 0 and
// leaves D, M, S as they were.
double PackedDmsTextToRad(QStringView text, int* D = nullptr, int* M = nullptr, double* S = nullptr);
// No carries; a box for each part out of range ("Góc nhập vào phần độ = ..."),
// counted in `faults`. Negative: 2π minus the angle of the magnitude.
double PackedDmsToRadChecked(double packed, int* D, int* M, double* S, int* faults);
// Carries as above; negative: 360° minus the angle. `text` is D, MM and the
// seconds with the decimals of the value's own text, padded to two digits.
void NormalizePackedDms(double packed, int* D, int* M, double* S, QString* text);
// As NormalizePackedDms without carries, with the boxes of PackedDmsToRadChecked.
void CheckPackedDms(double packed, int* D, int* M, double* S, QString* text, int* faults);

// ---- Radians or degrees to parts.
// An angle whose whole degrees an int cannot hold (|degrees| >= 2^31 - 1, an
// infinity or NaN: a cell holding 1e12, say) gives D = 0, M = 0 and S = NaN;
// callers test S with std::isnan. The texts below then show "NAN" seconds.

// Decimal degrees -> D, M (trunc), S; S >= 59.995 carries (its absolute value
// kept), then M >= 60, then D >= 360.
void DegToDms(double degrees, int* D, int* M, double* S);
// Signed degrees -> parts of the magnitude (negated for a negative input) and
// radians; S is 0 when the minutes' fraction is within 1e-14. The radians
// are degrees·π/180 even when the parts cannot be had.
void DegToDmsSigned(double degrees, int* D, int* M, double* S, double* radians);
void RadToDms(double radians, int* D, int* M, double* S);
// Carries when round(S) reaches 60.
void RadToDmsRounded(double radians, int* D, int* M, double* S);

// ---- Radians or degrees to text. The radian functions carry seconds that
// reach 60 when rounded to the asked decimals.

// Degrees; minutes "07"; seconds with n decimals, "03.5".
void RadToDmsTexts(double radians, int n, QString* D, QString* M, QString* S);
// Packed text: degrees, two-digit minutes, seconds with 2 (n) decimals padded
// to two integer digits ("1234530.50").
QString RadToPackedDmsText(double radians);
QString RadToPackedDmsTextDec(double radians, int n);
// The same from texts; a text that is not a number comes back unchanged.
QString RadTextToPackedDmsText(QStringView radians, int n);
// Mark text with n decimals.
QString RadTextToDmsSignText(QStringView radians, int n);
// Decimal degrees with n decimals.
QString RadTextToDegText(QStringView radians, int n);
// Radians with n decimals; a text that is not a number comes back unchanged.
QString DegTextToRadText(QStringView degrees, int n);
// Packed text and mark text from decimal degrees, n decimals.
QString DegTextToPackedDmsText(QStringView degrees, int n);
QString DegTextToDmsSignText(QStringView degrees, int n);

// ---- Packed text to other text.

// Radians with n decimals, sign kept; not a number: unchanged.
QString PackedDmsTextToRadText(QStringView packed, int n);
// Marks " ' E N ° removed first; decimal degrees with n decimals, at least 3
// characters; not a number: empty. The ring U+02DA counts as the degree sign
// (the conversion page marks its angles with it), and a marked text
// d°m's" is read by its marks, so minutes and seconds without a zero in
// front ("21˚2'3.50\"N") read as 21°02'03.50".
QString PackedDmsTextToDegText(QStringView packed, int n);
// Mark text, cut by position, seconds with n decimals.
QString PackedDmsTextToSignText(QStringView packed, int n);
// "1234530.5" -> "123 45 30.5", "530" -> "00 05 30"; not a number: empty.
QString PackedDmsToSpacedText(QStringView packed);
// "12 5 3.5" -> "120503.5", "12 30" -> "1230"; one column: unchanged.
QString SpacedDmsToPacked(QStringView spaced);
// D, M and S texts -> packed text; S is read strictly (platform::Failure).
QString JoinDmsParts(QStringView D, QStringView M, QStringView S);
// A negative D.MMSS text -> 360° minus its angle as D.MMSSs ("-10.3015" ->
// "349.29450"); other texts unchanged. Degrees an int cannot hold give "NAN".
QString DotDmsComplementText(QStringView dotted);
// D.MMSS text -> packed text padded to 6 characters; not a number (nor its
// complement): empty.
QString DotDmsToPackedText(QStringView dotted);
// A number text with its decimal point moved `places` digits to the right,
// as typed ("45.3000" by 4 -> "453000", "-1.5" by 2 -> "-150"); a number in
// another form ("4.53e1") is multiplied and written plain. A text that is
// no number comes back trimmed.
QString ShiftDecimalPoint(QStringView text, int places);

// ---- Directions from coordinate differences: atan(dY/dX), plus π for
// dX < 0, π/2 for dX = 0; not brought into [0, 2π). A NaN difference gives
// NaN (and "NAN" seconds), never π/2.

double DeltaToDmsTexts(double dX, double dY, int n, QString* D, QString* M, QString* S);
QString DeltaToDegText(double dX, double dY, int width, int decimals);

// The parts of a packed magnitude, DDDMMSS.s: D, M as whole numbers, S as a
// real, not carried (M and S may reach 99), and their texts as the packed
// text shows them (D at least two digits, M two, S two before the point).
struct PackedDigits {
    QString dText, mText, sText;
    int D = 0;
    int M = 0;
    double S = 0.0;
};
// Of a number, by arithmetic on its value (never on a text of it, whose
// shortest form "9e+05" holds no digits in their places): D the whole ten
// thousands of |packed|, M the whole hundreds of the rest, S what is left,
// rounded to the decimals the value holds at 15 significant digits, so
// 895959.99 gives S = 59.99 and not 59.98999999999069. Degrees an int cannot
// hold (and NaN) give D = M = 0 and S = NaN.
PackedDigits SplitPackedNumber(double packed);
// Of a typed text ("1234530.5", "530", "-900000.0"): a plain decimal is cut
// where its digits stand, after zeros in front up to six whole digits, so its
// seconds keep the decimals typed; the sign is dropped. Any other number text
// ("9e5") is split as its number; a text that is no number gives zeros.
PackedDigits SplitPackedDigits(QStringView magnitudeText);
// The same split of |magnitude| as reals, exact on its binary value: no
// rounding, no carries, and degrees of any size (for checks that name parts
// an int cannot hold).
void SplitPackedMagnitude(double magnitude, double* D, double* M, double* S);
