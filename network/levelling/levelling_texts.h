/*
 * Supplies the fixed bilingual pieces from which closure lines and the free adjustment's accuracy
 * lines are put together. A pair holds the English form first and the Vietnamese second, and the
 * code that uses it picks one by language. A label that stops at its equals sign or colon still
 * needs its value and a closing \par, while an entry that already ends in \par is complete and
 * must not get a second one. The constants hold no state, so they can be used in any order.
 */
#pragma once
// The texts of the paragraphs the levelling engine prepares for its reports
// (the closure lines and the accuracy summary), in both languages, plain
// UTF-8 with the RTF control words each form needs; the report writer
// escapes the letters once, when it adds the line (platform/report).

#include "platform/report/report_language.h"

namespace levelling::text {

using platform::report::ReportText;

// The arrow that joins two point names.
inline constexpr char16_t kArrow[] = u" → ";

// ---- Closure lines -------------------------------------------------------
inline constexpr char16_t kLineHeader[] = uR"(\fi142\sb60\wpparflg96\plain\fs24 )";
// \cf0 takes the first entry of the document's colour table and \cf1 the next. The two route
// headers are otherwise identical, so a route turns red without its indent or spacing changing;
// edit both together.
inline constexpr char16_t kRouteHeaderBlack[] = uR"(\fi142\sb60\wpparflg96\plain\fs24\cf0 )";
inline constexpr char16_t kRouteHeaderRed[] = uR"(\fi142\sb60\wpparflg96\plain\fs24\cf1 )";
inline constexpr ReportText LineTitle{u"Tranvese: ", u"Tuyến: "};
// \sb0 drops the 60 twips (3 pt) of space that the route headers put above themselves. No space is
// needed after \fs16, because an underscore cannot continue the number and so ends the control
// word.
inline constexpr char16_t kRouteSeparator[] =
    uR"(\sb0\wpparflg96\plain\fs16_____________________________________________________________________________\par)";

// Route headers: one route / several routes ("%1." before the text), by
// which known end is missing.
inline constexpr ReportText RouteBoth{u" Tranvese: ", u"Tuyến: "};
// %1 has to stay in both languages, or the route number would be lost in one of them. These header
// texts hold neither paragraph settings nor \par, so both must come from the code around them.
inline constexpr ReportText RoutesBoth{u"%1. Tranvese: ", u"%1. Tuyến: "};
inline constexpr ReportText RouteNoStart{u"Tranvese:  (Error -> original first point not found)",
                                         u"Tuyến:  (Lỗi -> không có điểm gốc đầu)"};
inline constexpr ReportText RoutesNoStart{u"%1. Tranvese:  (Error -> original first point not found)",
                                          u"%1. Tuyến:  (Lỗi -> không có điểm gốc đầu)"};
inline constexpr ReportText RouteNoEnd{u"Tranvese:  (Error -> original end point not found)",
                                       u"Tuyến:  (Lỗi -> không có điểm gốc cuối)"};
inline constexpr ReportText RoutesNoEnd{u"                 %1. Tranvese:  (Error -> original end point not found)",
                                        u"%1. Tuyến:  (Lỗi -> không có điểm gốc cuối)"};
inline constexpr ReportText RouteNoEnds{u"Tranvese:  (Error -> original first and end points not found)",
                                        u"Tuyến:  (Lỗi -> không có điểm gốc đầu và cuối)"};
inline constexpr ReportText RoutesNoEnds{u"%1. Tranvese:  (Error -> original first and end points not found)",
                                         u"%1.Tuyến:  (Lỗi -> không có điểm gốc đầu và cuối)"};

inline constexpr ReportText SectionCount{uR"(\wpparflg96\plain\fs24 a. Number of segment\tab\tab :  N\tab\tab = )",
                                         uR"(\wpparflg96\plain\fs24 a. Số đoạn đo\tab\tab :  N\tab\tab = )"};
inline constexpr ReportText RouteLength{uR"(\wpparflg96\plain\fs24 b. Total length of segments\tab :  [S]\tab\tab = )",
                                        uR"(\wpparflg96\plain\fs24 b. Chiều dài đoạn tuyến\tab :  [S]\tab\tab = )"};
// Carries the same letter b as RouteLength, so a list running from a to d has room for only one of
// the two.
inline constexpr ReportText RouteSetups{uR"(\wpparflg96\plain\fs24 b. Total sưrvey stations\tab\tab :  [N]\tab\tab = )",
                                        uR"(\wpparflg96\plain\fs24 b. Tổng số trạm đo\tab\tab :  [N]\tab\tab = )"};
// The English form takes two \tab before the colon and the Vietnamese form one, because their
// labels differ in width. A reworded label may need another count to keep the colons in line.
inline constexpr ReportText Misclosure{uR"(\wpparflg96\plain\fs24 c. Vertical misclosure\tab\tab :  Wh\tab\tab = )",
                                       uR"(\wpparflg96\plain\fs24 c. Sai số khép độ cao\tab :  Wh\tab\tab = )"};
// The ± belongs to the label, so the limit that follows is a plain magnitude.
inline constexpr ReportText MisclosureLimit{
    uR"(\wpparflg96\plain\fs24 d. Vertical Limitary misclosure\tab :  Wh(lm)\tab = ±)",
    uR"(\wpparflg96\plain\fs24 d. Sai số khép giới hạn\tab :  Wh(gh)\tab = ±)"};

inline constexpr char16_t kSuspectRule[] =
    uR"(\plain\fs24\cf1 ....................................................\par)";
inline constexpr ReportText SuspectHeading{uR"(\plain\fs24\cf1 CHECK THE SECTION FOLLOWING:\par)",
                                           uR"(\plain\fs24\cf1 KIỂM TRA CÁC ĐOẠN ĐO SAU:\par)"};
// In the Vietnamese form no space follows the first \cf1: its number ends at the first character
// that is not a digit, so the Đ is not swallowed.
inline constexpr ReportText SuspectSection{uR"(\plain\fs24\cf1 Section: \cf1 )", uR"(\plain\fs24\cf1Đoạn: \cf1 )"};
// Carries on the paragraph begun by SuspectSection: neither text ends in \par, so the section's
// names go between them and the count comes last, before the \par.
inline constexpr ReportText SuspectCount{uR"(\cf1 , number occurrences: )", uR"(\cf1 , lần xuất hiện: )"};

// ---- The accuracy summary of the free adjustment: whole paragraphs ---------
inline constexpr ReportText FreeUnitError{
    uR"(\sb120\wpparflg96\plain\fs24 1. Root mean square weighting unit error\tab\tab : Mo = )",
    uR"(\sb120\wpparflg96\plain\fs24 1. Sai số trung phương trọng số đơn vị\tab: Mo = )"};
// The text ends in an open parenthesis. In a raw string only the ) directly before the quote is
// the terminator, so the value that follows has to bring its own closing parenthesis.
inline constexpr ReportText FreeLargestHeight{
    uR"(\wpparflg96\plain\fs24 2. Maximum missquare of heigh\tab\tab\tab : ()",
    uR"(\wpparflg96\plain\fs24 2. Sai số trung phương độ cao lớn nhất\tab : ()"};
inline constexpr ReportText FreeSmallestHeight{
    uR"(\wpparflg96\plain\fs24 3. Minimum missquare of heigh\tab\tab\tab : ()",
    uR"(\wpparflg96\plain\fs24 3. Sai số trung phương độ cao nhỏ nhất\tab : ()"};
inline constexpr ReportText FreeLargestDifference{
    uR"(\wpparflg96\plain\fs24 4. Maximum missquare of measurement value\tab : ()",
    uR"(\wpparflg96\plain\fs24 4. Sai số trị đo chênh cao lớn nhất\tab\tab : ()"};
inline constexpr ReportText FreeSmallestDifference{
    uR"(\wpparflg96\plain\fs24 5. Minimum missquare of measurement value\tab : ()",
    uR"(\wpparflg96\plain\fs24 5. Sai số trị đo chênh cao nhỏ nhất\tab\tab : ()"};
// Four spaces follow \fs24: the first only ends the control word and the other three print, which
// indents this unnumbered line below the numbered ones.
inline constexpr ReportText StableCount{uR"(\wpparflg96\plain\fs24    Number of stable control points\tab\tab : )",
                                        uR"(\wpparflg96\plain\fs24    Số điểm cơ sở ổn định\tab\tab : )"};
inline constexpr ReportText UnstableCount{uR"(\wpparflg96\plain\fs24    Number of unstable control points\tab : )",
                                          uR"(\wpparflg96\plain\fs24    Số điểm cơ sở không ổn định\tab : )"};
inline constexpr ReportText StabilityStandard{
    uR"(\wpparflg96\plain\fs24 The standard to evaluate of stable control points: Smax = )",
    uR"(\wpparflg96\plain\fs24 Tiêu chuẩn đánh giá độ ổn định: Smax = )"};
// The three verdicts hold no control words, so they can go into a table cell whose text is
// escaped; a backslash added here would then print as a letter.
inline constexpr ReportText Stable{u"Stable", u"Ổn định"};
inline constexpr ReportText Rising{u"To surface", u"Trồi"};
inline constexpr ReportText Sinking{u"Subsidence", u"Lún"};

// An accuracy without redundant observations.
inline constexpr ReportText Undefined{u"undefined (no redundant observation)",
                                      u"không xác định (không có trị đo thừa)"};

} // namespace levelling::text
