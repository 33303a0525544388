/*
 * Holds the bilingual wording that the levelling report writers combine with values, table cells
 * and paragraph settings. The writers choose a form through the run's language and add the run's
 * figures behind it. Column headings are stored as an upper and a lower part because the tables
 * have two header rows, so an empty form means a blank cell in that language. Entries starting
 * with a backslash bring their own formatting; the plain ones rely on the control words the writer
 * puts before them.
 */
#pragma once
// The texts of the levelling reports, in both languages: one table, every
// entry with its English and its Vietnamese form side by side, plain UTF-8
// (the report writer escapes the letters when it adds a line). An entry is
// what a writer puts between its own control words; where the two forms are
// laid out differently, those control words belong to the entry.

#include "platform/report/report_language.h"

namespace levelling::reports::text {

using platform::report::ReportText;

// ---- Titles and the project line --------------------------------------------
inline constexpr ReportText AdjustmentTitle{u"ADJUSTMENT RESULT OF VERTICAL NETWORK",
                                            u"THÀNH QUẢ TÍNH TOÁN BÌNH SAI LƯỚI ĐỘ CAO"};
inline constexpr ReportText DesignTitle{u"RESULT ON ESTIMATIVE AND APPRECIATE ACCURACY OF VERTICAL NETWORK",
                                        u"KẾT QUẢ ƯỚC TÍNH ĐỘ CHÍNH XÁC LƯỚI ĐỘ CAO"};
// The trailing space separates the label from the project name, which is appended directly behind
// it.
inline constexpr ReportText ProjectLabel{u"Project: ", u"Tên công trình: "};

// ---- Network parameters -------------------------------------------------------
inline constexpr ReportText ParametersHeading{u"Parameter of Control network", u"Chỉ tiêu kỹ thuật lưới"};
// \plain at the start of these list labels switches off the bold underline left on by the
// heading's spacer. Of the two spaces after the last \f0 in the English form, one ends the control
// word and one prints.
inline constexpr ReportText FixedPointCount{uR"(\wpparflg64\plain\f0\fs24 Number of control points\f0\tab\tab :\f0  )",
                                            uR"(\wpparflg64\plain\fs24 Số lượng điểm gốc \tab\tab  : )"};
inline constexpr ReportText NewPointCount{uR"(\plain\fs24 Number of new points\tab\tab\tab : )",
                                          uR"(\wpparflg64\plain\fs24 Số lượng điểm mới lập\tab  : )"};
inline constexpr ReportText SegmentCount{uR"(\plain\fs24 Number of levelling measurement\tab : )",
                                         uR"(\plain\fs24 Số chênh cao đo\tab\tab  : )"};
// Followed by the criterion and then by " x SQRT(L) mm" or " x SQRT(N) mm", so the limit is
// printed as a formula and not as a computed figure.
inline constexpr ReportText ClosureLimit{uR"(\wpparid0\plain\fs24 Limited closure error\tab\tab\tab : )",
                                         uR"(\plain\fs24 Sai số khép giới hạn\tab\tab  : )"};
// Unlike the labels around it, this entry ends in \par. It is therefore added as it stands and not
// through the helper that appends a value and \par, which would leave an empty line.
inline constexpr ReportText MethodConstrained{
    uR"(\wpparid0\plain\fs24 Method adjustment\tab\tab\tab : Dependence network\par)",
    uR"(\plain\fs24 Phương pháp bình sai\tab\tab  : Phụ thuộc\par)"};
inline constexpr ReportText MethodFree{
    uR"(\wpparid0\plain\fs24 Method adjustment\tab\tab\tab : Independence network\par)",
    uR"(\plain\fs24 Phương pháp bình sai\tab\tab  : Tự do\par)"};
// Used only when the run weights by length; the value behind it is in kilometres.
inline constexpr ReportText TotalLength{uR"(\plain\fs24 Total length of all segments\tab\tab : )",
                                        uR"(\wpparflg64\plain\fs24 Chiều dài toàn bộ lưới\tab\tab  : )"};

// ---- Tables ---------------------------------------------------------------------
inline constexpr ReportText KnownPointsHeading{u"Control points list", u"Số liệu độ cao khởi tính"};
// Takes the place of AdjustedHeightsHeading when the run's task is design; the table below has the
// same columns in both cases.
inline constexpr ReportText DesignHeightsHeading{u"Table of elevation design and elevation error",
                                                 u"Bảng độ cao thiết kế và sai số tp độ cao"};
inline constexpr ReportText AdjustedHeightsHeading{u"Table of relative difference in level",
                                                   u"Bảng thành quả độ cao sau bình sai"};
inline constexpr ReportText ObservationsHeading{u"Table of measured value and adjustment value",
                                                u"Bảng trị đo, số hiệu chỉnh trị bình sai chênh cao"};
inline constexpr ReportText DesignObservationsHeading{u"Table of measured design and error",
                                                      u"Bảng trị đo thiết kế và sai số"};
inline constexpr ReportText StabilityHeading{u"Table of stable analysis control points after adjustment",
                                             u"Bảng phân tích độ ổn định mốc cơ sở sau bình sai"};
inline constexpr ReportText Number{u"No.", u"Số"};
// The Vietnamese heading is stacked as "Số" over "TT", while the English "No." is complete in the
// upper row and leaves this one blank.
inline constexpr ReportText NumberLower{u"", u"TT"};
inline constexpr ReportText PointName{u"Point name", u"Tên điểm"};
inline constexpr ReportText Elevation{u"Elevation", u"Độ cao"};
inline constexpr ReportText Remark{u"Remark", u"Ghi chú"};
inline constexpr ReportText HeightError{u"R.M.S", u"Sai số TP"};
// Stands above StartPoint and EndPoint as one wide cell, so its width must equal the sum of
// theirs.
inline constexpr ReportText Strip{u"Strip", u"Đoạn đo"};
inline constexpr ReportText StartPoint{u"Start point", u"Điểm đầu"};
inline constexpr ReportText EndPoint{u"End point", u"Điểm cuối"};
inline constexpr ReportText DesignStartPoint{u"Start point ", u"Điểm đầu "};
inline constexpr ReportText Measured{u"Obs.", u"Trị đo"};
inline constexpr ReportText Residual{u"Res.", u"SHC"};
inline constexpr ReportText Adjusted{u"Adj.", u"Trị BS"};
// Kept apart from DesignError although the English is the same: the Vietnamese form is abbreviated
// here, where the column is 1037 wide, against 2115 in the design table.
inline constexpr ReportText DifferenceError{u"RMS", u"SSTP"};
// Upper half of a heading completed by SetupsLower, giving "No. sta." or "Trạm đo". Both are
// replaced by "S" and "(km)" when the run weights by length.
inline constexpr ReportText SetupsUpper{u"No. ", u"Trạm"};
inline constexpr ReportText SetupsLower{u"sta.", u"đo"};
inline constexpr ReportText DesignDifference{u"Obs.", u"Chênh cao"};
inline constexpr ReportText DesignError{u"RMS", u"Sai số"};
inline constexpr ReportText Deviation{u"Dev.", u"Độ lệch"};
inline constexpr ReportText DeviationError{u"R.M.S", u"Sai số"};
// Reads on into Analysis in the row below, so the two must be translated as one phrase.
inline constexpr ReportText Result{u"Result", u"Kết quả"};
inline constexpr ReportText Analysis{u"analysis", u"phân tích"};

// ---- Accuracy and closures --------------------------------------------------------
inline constexpr ReportText AccuracyHeading{u"Results of assessment accuracy", u"Kết quả đánh giá độ chính xác lưới"};
// Entry k is printed in front of accuracy text k, so the order has to match the order in which
// those texts are stored. The writer's loop also counts to 5 by itself: a further label would stay
// unprinted until that bound is raised. \sb120 puts 120 twips, or 6 pt, above each line.
inline constexpr ReportText AccuracyLabels[5] = {
    {uR"(\fi142\sb120\wpparflg64\plain\fs24 1. Root mean square weighting unit error\tab\tab :)",
     uR"(\fi142\sb120\wpparflg64\plain\fs24 1. Sai số trung phương trọng số đơn vị\tab :)"},
    {uR"(\fi142\sb120\wpparflg64\plain\fs24 2. Maximum missquare of heigh\tab\tab\tab :)",
     uR"(\fi142\sb120\wpparflg64\plain\fs24 2. Sai số trung phương Độ cao lớn nhất\tab :)"},
    {uR"(\fi142\sb120\wpparflg64\plain\fs24 3. Minimum missquare of heigh\tab\tab\tab :)",
     uR"(\fi142\sb120\wpparflg64\plain\fs24 3. Sai số trung phương Độ cao nhỏ nhất\tab :)"},
    {uR"(\fi142\sb120\wpparflg64\plain\fs24 4. Maximum missquare of measurement value\tab :)",
     uR"(\fi142\sb120\wpparflg64\plain\fs24 4. Sai số trị đo chênh cao lớn nhất\tab\tab :)"},
    {uR"(\fi142\sb120\wpparflg64\plain\fs24 5. Minimum missquare of measurement value\tab :)",
     uR"(\fi142\sb120\wpparflg64\plain\fs24 5. Sai số trị đo chênh cao nhỏ nhất\tab\tab :)"},
};
inline constexpr ReportText ClosuresHeading{u"Result on misclosure", u"Kết quả kiểm tra sai số khép"};

// ---- Signatures ----------------------------------------------------------------------
inline constexpr ReportText DateLabel{u"Date:", u"Ngày "};
// Empty in English because the date is printed there in one piece; the Vietnamese form splits it
// into day, month and year. The spaces on both sides part the word from the digits.
inline constexpr ReportText MonthLabel{u"", u" Tháng "};
inline constexpr ReportText YearLabel{u"", u" Năm "};
// In both languages the three signature labels are padded to 15 characters before the colon, so a
// changed wording needs its padding adjusted too.
inline constexpr ReportText MeasuredBy{u"Measured by    : ", u"Người đo đạc   : "};
inline constexpr ReportText CalculatedBy{u"Calculated by  : ", u"Người tính toán: "};
inline constexpr ReportText CheckedBy{u"Checked by     : ", u"Người kiểm tra : "};
inline constexpr ReportText ComputedWith{u"Results were calculated by software BRELKO 2019",
                                         u"Kết quả được tính toán bằng phần mềm BRELKO 2019"};

} // namespace levelling::reports::text
