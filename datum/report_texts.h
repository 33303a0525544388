/*
 * Supplies the fixed wording of the conversion report as compile-time constants, so there is no
 * state and no call order here. The entries come in two shapes. Title-block entries are complete
 * RTF paragraphs with live control words and a closing \par. Table titles, headings and date
 * pieces are bare text that the caller has to place in a paragraph or cell. Backslashes and braces
 * in an entry are RTF syntax and must reach the document unescaped. English stands first in each
 * pair, and a swapped pair would still compile.
 */
#pragma once
// The texts of the conversion report, in both languages: one table, every
// entry with its English and its Vietnamese form side by side, in plain
// UTF-8; the report writer escapes the letters once when it adds a line.

#include "platform/report/report_language.h"

namespace datum::report_text {

using platform::report::ReportText;

// ---- Title blocks ------------------------------------------------------------------
inline constexpr ReportText ProjectionTitle{uR"({\qc\wpparflg32\plain\fs26\b RESULT CALCULATES COorDINATES TRANSFER\par)",
                                            uR"({\qc\wpparflg32\plain\fs26\b KẾT QUẢ TÍNH CHUYỂN MÚI TỌA ĐỘ\par)"};
// The Reference entries carry no \qc and open no group. \plain resets character formatting but not
// paragraph formatting, so their alignment is whatever the preceding paragraph left in force.
inline constexpr ReportText ReferenceVN2000{uR"(\wpparflg32\plain\fs26\b Coordinate System: VN2000\par)",
                                            uR"(\wpparflg32\plain\fs26\b Hệ quy chiếu: VN2000 quốc gia\par)"};
inline constexpr ReportText ReferenceWGS84{uR"(\wpparflg32\plain\fs26\b Coordinate System: WGS-84 \par)",
                                           uR"(\wpparflg32\plain\fs26\b Hệ quy chiếu: WGS 84 toàn cầu\par)"};
// The letter ư of "trước" stands in font 3, as the report has always had it.
inline constexpr ReportText ReferenceUTM{uR"(\wpparflg32\plain\fs26\b Coordinate System: UTM\par)",
                                         uR"(\wpparflg32\plain\fs26\b Hệ quy chiếu: UTM tr\f3ư\f2ớc 1975\par)"};
inline constexpr ReportText ReferenceHN72{uR"(\wpparflg32\plain\fs26\b Coordinate System: HN72\par)",
                                          uR"(\wpparflg32\plain\fs26\b Hệ quy chiếu: HN72\par)"};
inline constexpr ReportText ReferenceConstruction{uR"(\wpparflg32\plain\fs26\b Coordinate System: CONSTRUCTION\par)",
                                                  uR"(\wpparflg32\plain\fs26\b Hệ quy chiếu: Hệ công trình\par)"};
inline constexpr ReportText ParametersCaption{uR"(\wpparflg32\plain\fs26\b\ul Table 1 \endash  Projection Parameters\par)",
                                              uR"(\wpparflg32\plain\fs26\b\ul Bảng 1 \endash  Các tham số\par)"};
// The opening brace has no partner in the entry, so whoever adds this line must also add the
// closing one after the title block, or the document's groups do not balance. \sb60 puts 60 twips,
// which is 3 pt, above the paragraph.
inline constexpr ReportText ResultTableTitle{
    uR"( {\sb60\qc\wpparflg64\plain\fs26\b RESULT TABLE CALCULATES COorDINATES TRANSFER\par)",
    uR"( {\sb60\qc\wpparflg64\plain\fs26\b BẢNG KẾT QUẢ TÍNH CHUYỂN HỆ TỌA ĐỘ\par)"};
// \par closes the paragraph within the entry, so text added afterwards starts on a new line and
// not behind the colon.
inline constexpr ReportText ProjectLine{uR"(\wpparflg64\plain\fs26\b Project: \par)",
                                        uR"(\wpparflg64\plain\fs26\b Công trình: \par)"};
// Opens a centred group and leaves it open, like ProjectionTitle. \qc therefore holds for the
// paragraphs that follow until the group is closed or the paragraph settings are reset.
inline constexpr ReportText MethodTitle{
    uR"({\qc\wpparflg64\plain\fs26\b RESULT TRANSFER OF THE METHOD GRID COorDINATES SYSTEM\par)",
    uR"({\qc\wpparflg64\plain\fs26\b KẾT QUẢ TÍNH CHUYỂN TỌA ĐỘ PHẲNG THEO PHƯƠNG PHÁP\par)"};

// ---- Table titles -------------------------------------------------------------------
inline constexpr ReportText Table2Results{u"Table 2 \\endash  Results of calculation transfer",
                                          u"Bảng 2 \\endash  Kết quả tọa độ tính chuyển"};
// Table numbers are part of the text and are not counted anywhere, so the titles used in one
// report must be chosen to agree. This entry, Table2Parameters and Table3Results run 1, 2, 3,
// while ParametersCaption and Table2Results run 1, 2. These are ordinary literals and not raw
// ones, hence the doubled backslash before endash.
inline constexpr ReportText Table1Common{u"Table 1 \\endash  Coordinates of Duplicate points",
                                         u"Bảng 1 \\endash  Tọa độ các điểm song trùng"};
inline constexpr ReportText Table2Parameters{u"Table 2 \\endash  Results of Parameters transfer",
                                             u"Bảng 2 \\endash  Kết quả các tham số tính chuyển"};
// Has no number, so it can stand between numbered tables without shifting them. The sign
// convention is spelled out in the English text alone: a fitted value of 10.02 against a given
// 10.00 is a residual of +0.02.
inline constexpr ReportText ResidualsTitle{u"Residuals of the duplicate points (fitted minus given)",
                                          u"Bảng số hiệu chỉnh tọa độ các điểm trùng"};
inline constexpr ReportText Table3Results{u"Table 3 \\endash  Result transfer of  Coordiantes",
                                          u"Bảng 3 \\endash  Kết quả tọa độ tính chuyển"};

// ---- Headings -----------------------------------------------------------------------
inline constexpr ReportText No{u"No", u"STT"};
inline constexpr ReportText PointName{u"Point name", u"Tên điểm"};
// X is the northing and Y the easting in the Vietnamese headings, the reverse of the usual
// mathematical axes. A column must be matched by direction and not by letter.
inline constexpr ReportText Northing{u"Northing(m)", u"X-Bắc(m)"};
inline constexpr ReportText Easting{u"Easting(m)", u"Y-Đông(m)"};
inline constexpr ReportText Elevation{u"Elevation(m)", u"H-Độ cao(m)"};
// Differs from Elevation in English only; the Vietnamese headings are identical, so a mix-up of
// the two shows up only in an English report.
inline constexpr ReportText Height{u"Height(m)", u"H-Độ cao(m)"};
inline constexpr ReportText HeightOfGeocentricTable{u"Height(m)", u"H-Độ cao(m)(m)"};
inline constexpr ReportText LatitudeDms{u"Lat(°  '  \")", u"B(°  '  \")"};
inline constexpr ReportText LongitudeDms{u"Lon(°  '  \")", u"L(°  '  \")"};
// The Narrow headings drop one blank after the degree sign and otherwise match LatitudeDms and
// LongitudeDms.
inline constexpr ReportText LatitudeDmsNarrow{u"Lat(° '  \")", u"B(° '  \")"};
inline constexpr ReportText LongitudeDmsNarrow{u"Lon(° '  \")", u"L(° '  \")"};
inline constexpr ReportText LatitudeDegrees{u"Lat( °  )", u"B( °  )"};
inline constexpr ReportText LongitudeDegrees{u"Lon( °  )", u"L( °  )"};
inline constexpr ReportText LatitudeRadians{u"Lat(Radian)", u"B(Radian)"};
inline constexpr ReportText LongitudeRadians{u"Lon(Radian)", u"L(Radian)"};

// The blank after the colon is the separator for a system name put behind it. Trimming it would
// run the two together.
inline constexpr ReportText GridSystemColon{u"Grid Coordinates system: ", u"Hệ tọa độ phẳng: "};
inline constexpr ReportText GeodeticSystemColon{u"Geodetic Coordinates system: ", u"Hệ tọa độ trắc địa: "};
inline constexpr ReportText GeocentricSystemColon{u"ECEF Coordinates system: ", u"Hệ tọa độ địa tâm: "};
inline constexpr ReportText OldName{u"Old", u"Cũ"};
inline constexpr ReportText NewName{u"New", u"Mới"};
inline constexpr ReportText CentralMeridian{u"Central meridian ", u"Kinh tuyến trục "};
inline constexpr ReportText ProjectionZone{u"  Projection zone ", u"  Múi chiếu "};

// GeodeticSystem and GridSystem end in a blank in Vietnamese but not in English, which is all that
// separates them from their Bare forms. Merging the pairs would change Vietnamese output only.
inline constexpr ReportText GeodeticSystem{u"Geodetic Coordinates system", u"Hệ tọa độ trắc địa "};
inline constexpr ReportText GridSystem{u"Grid Coordinates system", u"Hệ tọa độ phẳng "};
inline constexpr ReportText FirstZone{u"First projection zone", u"Múi thứ nhất"};
inline constexpr ReportText SecondZone{u"Second projection zone", u"Múi thứ hai"};
inline constexpr ReportText GeodeticSystemBare{u"Geodetic Coordinates system", u"Hệ tọa độ trắc địa"};
inline constexpr ReportText GeocentricSystemBare{u"ECEF Coordinates system", u"Hệ tọa độ địa tâm"};
inline constexpr ReportText GridSystemBare{u"Grid Coordinates system", u"Hệ tọa độ phẳng"};

inline constexpr ReportText ProjectionParameter{u"Projection Parameter", u"Tham số"};
inline constexpr ReportText ProjectionHeight{u"Projection Height", u"Độ cao mặt chiếu"};
inline constexpr ReportText ProjectionZoneRow{u"Projection zone", u"Múi chiếu"};
inline constexpr ReportText CentralMeridianRow{u"Central meridian", u"Kinh tuyến trục"};
inline constexpr ReportText Zone3{u"3 Degree", u"3 độ"};
inline constexpr ReportText Zone6{u"6 Degree", u"6 độ"};
inline constexpr ReportText SystemVN2000{u"Coordinates system: VN2000", u"Hệ tọa độ VN2000"};
inline constexpr ReportText SystemWGS84{u"Coordinates system: WGS 84", u"Hệ tọa độ WGS 84"};
inline constexpr ReportText SystemUTM{u"Coordinates system: UTM", u"Hệ tọa độ UTM"};
inline constexpr ReportText SystemHN72{u"Coordinates system: HN72", u"Hệ tọa độ HN72"};
inline constexpr ReportText SystemConstruction{u"Construction coordinates system", u"Hệ tọa độ công trình"};
// The numbered forms keep two construction systems apart in one report, where SystemConstruction
// would print the same words for both.
inline constexpr ReportText SystemConstruction1{u"Construction coordinates system 1", u"Hệ tọa độ công trình 1"};
inline constexpr ReportText SystemConstruction2{u"Construction coordinates system 2", u"Hệ tọa độ công trình 2"};
inline constexpr ReportText OriginPoint{u"origin point", u"Điểm gốc"};

inline constexpr ReportText GridVN2000{u"Grid Coordinates system: VN-2000", u"Hệ tọa độ phẳng: VN-2000"};
inline constexpr ReportText GridHN72{u"Grid Coordinates system: HN-72", u"Hệ tọa độ phẳng: HN-72"};
// Begins with a blank and has none after the colon, the opposite of CentralMeridian, so the two
// are not interchangeable in front of a value.
inline constexpr ReportText CentralMeridianColon{u" Central meridian :", u" Kinh tuyến trục :"};
// The four leading blanks set the zone off from text before it on the same line. Zone3 and Zone6
// have no such indent and write the unit as a word in Vietnamese instead of the degree sign.
inline constexpr ReportText ZoneLine3{u"    Projection zone 3 Degree", u"    Múi chiếu 3°"};
inline constexpr ReportText ZoneLine6{u"    Projection zone 6 Degree", u"    Múi chiếu 6°"};

inline constexpr ReportText OldGridSystem{u"Old Grid coordiantes system", u"Tọa độ trong hệ cũ"};
inline constexpr ReportText NewGridSystem{u"New Grid coordiantes system", u"Tọa độ trong hệ mới"};
inline constexpr ReportText Parameter{u"Parameter", u"Tham số"};
inline constexpr ReportText Value{u"Value", u"Giá trị"};
inline constexpr ReportText MeanSquareError{u"Mean square error", u"Sai số trung phương "};
// Ends in two blanks that separate the label from a number put behind it.
inline constexpr ReportText UnitWeightError{u"Root mean square weighting unit error:  ",
                                            u"Sai số trung phương trọng số đơn vị:  "};

// ---- Date and software lines ----------------------------------------------------------
inline constexpr ReportText DateDay{u"Date ", u"Ngày "};
inline constexpr ReportText DateMonth{u" Month ", u" tháng "};
inline constexpr ReportText DateYear{u" Year  ", u" năm  "};
inline constexpr ReportText Software{u"Calculate by software BRELKO 2019 ", u"Tính theo phần mềm BRELKO 2019 "};

} // namespace datum::report_text
