#pragma once
// The texts of the plane reports, in both languages: one table, every entry
// with its English and its Vietnamese form side by side, in plain UTF-8.
// An entry is what a writer puts between its own control words; where the
// two forms are laid out differently (their tab stops, a paragraph word one
// of them has), those control words belong to the entry.

#include "platform/report/report_language.h"

namespace plane_engine::reports::text {

using platform::report::ReportText;

// ---- Titles, the project line and the signatures --------------------------
inline constexpr ReportText AdjustmentTitle{u"ADJUSTMENT RESULT OF HORIZONAL NETWORK",
                                            u"THÀNH QUẢ TÍNH TOÁN BÌNH SAI LƯỚI MẶT BẰNG"};
inline constexpr ReportText ClosureTitle{u"RESULT ON HORIZONTAL MISCLOSURE", u"KẾT QUẢ KIỂM TRA KHÉP LƯỚI MẶT BẰNG"};
inline constexpr ReportText ProjectLabel{u"Project: ", u"Tên công trình: "};
inline constexpr ReportText MeasuredBy{u"Measured by    : ", u"Người đo đạc   : "};
inline constexpr ReportText CalculatedBy{u"Calculated by  : ", u"Người tính toán: "};
inline constexpr ReportText CheckedBy{u"Checked by     : ", u"Người kiểm tra : "};
inline constexpr ReportText ComputedWith{u"Results were calculated by software BRELKO 2019",
                                         u"Kết quả được tính toán bằng phần mềm BRELKO 2019"};
// The date line: "Date:" and the whole date, or day, month and year.
inline constexpr ReportText DateLabel{u"Date:", u"Ngày "};
inline constexpr ReportText MonthLabel{u"", u" Tháng "};
inline constexpr ReportText YearLabel{u"", u" Năm "};

// ---- Network parameters ----------------------------------------------------
inline constexpr ReportText ParametersHeading{u"Parameter of Control network", u"Chỉ tiêu kỹ thuật lưới"};
inline constexpr ReportText FixedPointCount{uR"(\wpparflg64\plain\fs24 Number of control points\tab\tab : )",
                                            uR"(\wpparflg64\plain\fs24 Số lượng điểm gốc\tab\tab\tab : )"};
inline constexpr ReportText NewPointCount{uR"(\plain\fs24 Number of new points\tab\tab\tab : )",
                                          uR"(\wpparflg64\plain\fs24 Số lượng điểm mới lập\tab\tab : )"};
inline constexpr ReportText AngleCount{uR"(\plain\fs24 Number of measurable angle\tab\tab : )",
                                       uR"(\wpparflg64\plain\fs24 Số lượng góc đo\tab\tab\tab : )"};
inline constexpr ReportText DistanceCount{uR"(\plain\fs24 Number of measurable distance\tab : )",
                                          uR"(\wpparflg64\plain\fs24 Số lượng cạnh đo \tab\tab\tab : )"};
inline constexpr ReportText AzimuthCount{uR"(\plain\fs24 Number of measurable azimuth\tab : )",
                                         uR"(\wpparflg64\plain\fs24 Số phương vị đo \tab\tab\tab : )"};
inline constexpr ReportText AngleError{uR"(\plain\fs24 RMSE of angle\tab\tab\tab : )",
                                       uR"(\wpparflg64\plain\fs24 Sai số trung phương đo góc\tab\tab : )"};
inline constexpr ReportText DistanceError{uR"(\plain\fs24 RMSE of distance\tab\tab\tab : )",
                                          uR"(\wpparflg64\plain\fs24 Sai số trung phương đo cạnh\tab\tab : )"};
inline constexpr ReportText AzimuthError{uR"(\plain\fs24 RMSE of azimuth\tab\tab\tab : )",
                                         uR"(\wpparflg64\plain\fs24 Sai số trung phương đo phương vị: )"};
inline constexpr ReportText ReductionHeight{uR"(\plain\fs24 Height of datum\tab\tab\tab : )",
                                            uR"(\wpparflg64\plain\fs24Độ cao mặt chiếu\tab\tab\tab : )"};
inline constexpr ReportText CoordinateSystemLead{uR"(\plain\fs24 )", uR"(\wpparflg64\plain\fs24 )"};
inline constexpr ReportText Hn72System{u"Coordinate system HN-72 (GAUSS) K = 1.000", u"Hệ tọa độ HN-72 (GAUSS) K = 1.000"};
inline constexpr ReportText Vn2000Zone3System{u"Coordinate system VN-2000 (UTM zone 3 deg) K = ",
                                              u"Hệ tọa độ VN-2000 (UTM múi chiếu 3°) K = "};
inline constexpr ReportText Vn2000Zone6System{u"Coordinate system VN-2000 (UTM zone 6 deg) K = ",
                                              u"Hệ tọa độ VN-2000 (UTM múi chiếu 6°) K = "};

// The free adjustment's iterations ended at their cap: before and after the count.
inline constexpr ReportText NotConvergedLead{u"Warning: the free adjustment did not converge after ",
                                             u"Cảnh báo: Bình sai tự do chưa hội tụ sau "};
inline constexpr ReportText NotConvergedTail{
    u" iterations (the last coordinate corrections exceed 0.00001 m); the coordinates are those of the last iteration",
    u" lần lặp (số hiệu chỉnh tọa độ lần lặp cuối còn lớn hơn 0.00001 m); tọa độ là kết quả của lần lặp cuối"};

// ---- Headings of the tables and lists --------------------------------------
inline constexpr ReportText KnownPointsHeading{u"Control points list", u"Số liệu tọa độ khởi tính"};
inline constexpr ReportText OrientationAzimuth{u"Original azimuth  ", u"Phương vị gốc  "};
inline constexpr ReportText DesignCoordinatesHeading{u"Table of design coordinate and position error",
                                                     u"Bảng tọa độ và sai số vị trí điểm thiết kế"};
inline constexpr ReportText AdjustedCoordinatesHeading{u"Table of adjustment coordinate",
                                                       u"Bảng thành quả tọa độ bình sai"};
inline constexpr ReportText StabilityHeading{u"Table of Result evaluate of stable control points",
                                             u"Bảng kết quả đánh giá độ ổn định của mốc cơ sở"};
inline constexpr ReportText ReciprocalHeading{u"Table of reciprocal position", u"Bảng tương hỗ vị trí điểm"};
inline constexpr ReportText AccuracyHeading{u"Results of assessment accuracy", u"Kết quả đánh giá độ chính xác lưới"};
inline constexpr ReportText AngleTableHeading{u"Table of Angles measurement and angles adjustment",
                                              u"Bảng trị đo, số hiệu chỉnh và trị bình sai góc"};
inline constexpr ReportText DistanceTableHeading{u"Table of distance measurement and distance adjustment",
                                                 u"Bảng trị đo, số hiệu chỉnh và trị bình sai cạnh"};
inline constexpr ReportText AzimuthTableHeading{u"Table of Azimuthal measurement and azimuthal adjustment",
                                                u"Bảng trị đo, số hiệu chỉnh và trị bình sai góc phương vị"};
inline constexpr ReportText TraverseClosureHeading{u"Closing tranvese checklist:", u"Kiểm tra sai số khép tuyến:"};
inline constexpr ReportText TriangleClosureHeading{u"Closing triangulation checklist:",
                                                   u"Kiểm tra sai số khép tam giác:"};
inline constexpr ReportText FixedAngleClosureHeading{u"Conts angle checklist:", u"Kiểm tra sai số khép góc cố định:"};
inline constexpr ReportText RoundPointClosureHeading{u"Round point closing checklist:", u"Kiểm tra sai số khép vòng:"};
inline constexpr ReportText Triangle{u". Triangulation:", u". Tam giác:"};

// ---- The accuracy summary: its seven lines ---------------------------------
inline constexpr ReportText AccuracyLines[7] = {
    {uR"(\sb120\wpparflg64\plain\fs24 1. Root mean square weighting unit error\tab : )",
     uR"(\sb120\wpparflg64\plain\fs24 1. Sai số trung phương trọng  số đơn vị\tab\tab : )"},
    {uR"(\wpparflg64\plain\fs24 2. Root mean square position error max\tab : )",
     uR"(\wpparflg64\plain\fs24 2. Sai số trung phương vị trí Điểm yếu nhất\tab\tab : )"},
    {uR"(\wpparflg64\plain\fs24 3. Root mean square position error min\tab : )",
     uR"(\wpparflg64\plain\fs24 3. Sai số trung phương vị trí Điểm nhỏ nhất\tab\tab : )"},
    {uR"(\wpparflg64\plain\fs24 4. Error covariant precision ratio max\tab : )",
     uR"(\wpparflg64\plain\fs24 4. Sai số trung phương tương đối Cạnh yếu nhất\tab : )"},
    {uR"(\wpparflg64\plain\fs24 5. Error covariant precision ratio min\tab\tab : )",
     uR"(\wpparflg64\plain\fs24 5. Sai số trung phương tương đối Cạnh nhỏ nhất\tab : )"},
    {uR"(\wpparflg64\plain\fs24 6. Root mean square error azimuth max\tab : )",
     uR"(\wpparflg64\plain\fs24 6. Sai số trung phương Phương vị yếu nhất\tab\tab : )"},
    {uR"(\wpparflg64\plain\fs24 7. Root mean square error azimuth min\tab : )",
     uR"(\wpparflg64\plain\fs24 7. Sai số trung phương Phương vị nhỏ nhất\tab\tab : )"},
};

// ---- The tests of the adjusted network (after the accuracy lines) --------------
// Line 8: the global test; its values follow, then the verdict.
inline constexpr ReportText GlobalTestLine{uR"(\wpparflg64\plain\fs24 8. Global test of the model (95 %)\tab\tab : )",
                                           uR"(\wpparflg64\plain\fs24 8. Kiểm định toàn cục mô hình (mức 95%)\tab : )"};
inline constexpr ReportText GlobalTestApriori{u" (a priori ", u" (Mo tiên nghiệm "};
inline constexpr ReportText GlobalTestRedundancy{u", redundancy ", u", số trị đo thừa "};
inline constexpr ReportText GlobalTestPassed{u"): passed", u"): Đạt"};
inline constexpr ReportText GlobalTestFailed{u"): FAILED", u"): KHÔNG ĐẠT"};
// Line 9: the observations whose standardised residual is beyond the limit.
inline constexpr ReportText FlaggedLine{uR"(\wpparflg64\plain\fs24 9. Standardised residuals beyond )",
                                        uR"(\wpparflg64\plain\fs24 9. Trị đo có số hiệu chỉnh chuẩn hóa vượt )"};
inline constexpr ReportText FlaggedNone{u"none", u"không có"};
inline constexpr ReportText FlaggedItemLead{uR"(\wpparflg64\plain\fs24\tab )", uR"(\wpparflg64\plain\fs24\tab )"};
inline constexpr ReportText FlaggedAngle{u"angle ", u"góc "};
inline constexpr ReportText FlaggedDistance{u"distance ", u"cạnh "};
inline constexpr ReportText FlaggedAzimuth{u"azimuth ", u"phương vị "};
// The closing line of a network that failed (after a bold lead, in red).
inline constexpr ReportText FailedConclusion{
    u"The adjusted network FAILED its tests: find the cause before the results are used",
    u"Lưới bình sai KHÔNG ĐẠT kiểm định: phải tìm ra nguyên nhân trước khi sử dụng kết quả"};

// ---- Column headings --------------------------------------------------------
inline constexpr ReportText Number{u"No.", u"Số"};
inline constexpr ReportText NumberLower{u"", u"TT"};
// The stability table by direction writes the number's heading lower in English.
inline constexpr ReportText NumberTopVietnamese{u"", u"Số"};
inline constexpr ReportText NumberBelow{u"No.", u"TT"};
inline constexpr ReportText PointName{u"Point name", u"Tên điểm"};
inline constexpr ReportText PointNameCapital{u"Point Name", u"Tên điểm"};
inline constexpr ReportText Coordinate{u"Coordinate", u"Tọa độ"};
inline constexpr ReportText CoordinateSpaced{u" Coordinate", u"Tọa độ"};
inline constexpr ReportText Remark{u"Remark", u"Ghi chú"};
inline constexpr ReportText North{u"North(m)", u"X(m)"};
inline constexpr ReportText East{u"East(m)", u"Y(m)"};
inline constexpr ReportText PositionError{u"Position Error", u"Sai số vị trí điểm"};
inline constexpr ReportText NorthError{u"N.err", u"Mx(m)"};
inline constexpr ReportText EastError{u"E.err", u"My(m)"};
inline constexpr ReportText PointError{u"P.err", u"Mp(m)"};
inline constexpr ReportText AxisDeviation{u"Dev. for axis", u"Độ lệch theo trục"};
inline constexpr ReportText ResultAnalysis{u"Result analysis", u"Kết quả phân tích"};
inline constexpr ReportText AngleOf{u"Angle of", u"Góc định"};
inline constexpr ReportText DeviationFor{u"De. for", u"Độ lệch"};
inline constexpr ReportText Result{u"Result", u"Kết quả"};
inline constexpr ReportText DirectionA{u"direction", u"hướng (a)"};
inline constexpr ReportText Deviation{u"Dev.", u"theo"};
inline constexpr ReportText Analysis{u"Analysis", u"phân tích"};
inline constexpr ReportText AOnly{u"(a)", u""};
inline constexpr ReportText ADirection{u"(a)", u"hướng(a)"};
inline constexpr ReportText ReciprocalSide{u"Name", u"Cạnh tương hỗ"};
inline constexpr ReportText Length{u"Distance", u"Chiều dài"};
inline constexpr ReportText Azimuth{u"Azimuth", u"Phương vị"};
inline constexpr ReportText StartPoint{u"Start point", u"Điểm đầu"};
inline constexpr ReportText StartPointPadded{u"Start point", u"Điểm đầu  "};
inline constexpr ReportText EndPoint{u"End point", u"Điểm cuối"};
inline constexpr ReportText DistanceName{u"Name", u"Tên đỉnh cạnh"};
inline constexpr ReportText MeasuredDistance{u"Mea. Dist", u"Cạnh đo"};
inline constexpr ReportText Corrections{u"De. Values", u"Số cải chính"};
inline constexpr ReportText Residual{u"Resi.", u"SHC"};
inline constexpr ReportText AdjustedDistance{u"Adj. Dist", u"Cạnh BS"};
inline constexpr ReportText Metres{u"(m)", u"(m)"};
inline constexpr ReportText Ellipsoid{u"Elip", u"Elip"};

// The angle and azimuth tables; the corrected ones (with the arc-to-chord
// column) pad some of their headings with a blank.
inline constexpr ReportText NumberPadded{u"No.", u"Số "};
inline constexpr ReportText NumberLowerPadded{u"", u"TT "};
inline constexpr ReportText AngleName{u"Angle Notation", u"Tên đỉnh góc"};
inline constexpr ReportText AngleNamePadded{u"Angle Notation", u"Tên đỉnh góc "};
inline constexpr ReportText MeasuredAngle{u"Mea. Angle", u"Góc đo"};
inline constexpr ReportText MeasuredAnglePadded{u"Mea. Angle", u"Góc đo "};
inline constexpr ReportText AdjustedAngle{u"Adj. Angle", u"Góc sau BS"};
inline constexpr ReportText LeftPoint{u"Left point", u"Đỉnh trái"};
inline constexpr ReportText MiddlePoint{u"Mid. point", u"Đỉnh giữa"};
inline constexpr ReportText RightPoint{u"Right point", u"Đỉnh phải"};
inline constexpr ReportText RightPointPadded{u"Right point", u"Đỉnh phải "};
inline constexpr ReportText AzimuthName{u"Name", u"Tên đỉnh phương vị"};
inline constexpr ReportText AzimuthNamePadded{u"Name", u"Tên đỉnh phương vị "};
inline constexpr ReportText MeasuredAzimuth{u"Mea. Value", u"Góc PV đo"};
inline constexpr ReportText MeasuredAzimuthShort{u"Mea. Value", u"PV đo "};
inline constexpr ReportText AdjustedAzimuth{u"Adj. Value", u"Góc PV BS"};
inline constexpr ReportText AdjustedAzimuthShort{u"Adj. Value", u"PV BS"};
inline constexpr ReportText Correction{u"Corr", u"SCC"};
inline constexpr ReportText ResidualPadded{u"Resi.", u"SHC "};
inline constexpr ReportText CorrectionError{u"Elip", u"mp(\")"};
// Units: degrees, minutes and seconds with the blanks that align them, and seconds.
inline constexpr ReportText Dms34{u"(°   '    \")", u"(°   '    \")"};
inline constexpr ReportText Dms34Padded{u"(°   '    \") ", u"(°   '    \") "};
inline constexpr ReportText Dms44{u"(°    '    \")", u"(°    '    \")"};
inline constexpr ReportText Dms44Padded{u"(°    '    \") ", u"(°    '    \") "};
inline constexpr ReportText Dms45{u"(°    '     \")", u"(°    '     \")"};
inline constexpr ReportText Seconds{u"(\")", u"(\")"};
inline constexpr ReportText SecondsPadded{u"(\") ", u"(\") "};

// ---- The adjusted-coordinate sheet ------------------------------------------
inline constexpr ReportText SheetTitle{u"TABLE OF COORDINATES, ELEVATIONS OF GPS AND BENCHMARKS",
                                       u"BẢNG TỔNG HỢP TỌA ĐỘ, ĐỘ CAO ĐIỂM GPS VÀ ĐCC2"};
// The dots and ellipses are left for the user to fill in with the meridian.
inline constexpr ReportText SheetSystem{u"(System VN-2000, meridial axis ….°…..', zone 3°)",
                                        u"(Hệ tọa độ VN-2000, kinh tuyến trục ….°…..', múi chiếu 3°)"};
inline constexpr ReportText SheetNumber{u"No.", u"STT"};
inline constexpr ReportText Elevation{u"elevation", u"Độ cao"};
inline constexpr ReportText Note{u"Note", u"Ghi chú"};

} // namespace plane_engine::reports::text
