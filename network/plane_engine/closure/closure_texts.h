/*
 * Holds the wording of the closure check, split into fragments that the callers join with numbers
 * and point names. A fragment without a closing \par leaves its paragraph open, and the caller has
 * to end it. Paragraph settings carry over from one line to the next in RTF, so the order in which
 * the fragments are written matters. The ReportText pairs are picked by report language with in(),
 * whereas the status line and the questions exist in Vietnamese only.
 */
#pragma once
// The lines of the closure checklist, the fixed-angle and round-point lines
// and the questions of the closure check, in both report languages. Lines
// are RTF (letters in plain UTF-8, escaped when the report adds them); the
// questions are plain text.

#include "platform/report/report_language.h"

#include <QString>

namespace plane_engine::closure::text {

using platform::report::ReportText;

// ---- One route's block ------------------------------------------------------
inline const QString kRouteSeparator =
    QStringLiteral("\\sb0\\wpparflg96\\plain\\fs16") + QString(102, QLatin1Char('_')) + QStringLiteral("\\par");
// Left open: CheckClosureRoutes appends the point names and then \par. This form serves a run with
// fewer than two routes.
inline constexpr ReportText RouteTitleSingle{uR"(\fi0\fi0\sb60\wpparflg96\plain\fs24 Tranvese:)",
                                             uR"(\fi0\fi0\sb60\wpparflg96\plain\fs24 Tuyến:)"};
// Followed by the route number and ":".
inline constexpr ReportText RouteTitleNumbered{uR"(\fi0\fi0\sb60\wpparflg96\plain\fs24 Tranvese no.)",
                                               uR"(\fi0\fi0\sb60\wpparflg96\plain\fs24 Tuyến thứ )"};
// A complete paragraph, unlike the two missing-observation leads below. The \cf1 selects entry 1
// of the document's colour table.
inline constexpr ReportText AutoClosed{uR"(\wpparid0\plain\fs24\cf1 Unclosed travese. Automatic closing...\par)",
                                       uR"(\wpparid0\plain\fs24\cf1Đường chuyền treo. Tự động khép vòng...\par)"};
// A route too short to close (fewer than three positions after shaping).
inline constexpr ReportText TooShortRoute{
    uR"(\wpparid0\plain\fs24\cf1 Traverse of fewer than 3 points: no closure computed.\par)",
    uR"(\wpparid0\plain\fs24\cf1 Tuyến có ít hơn 3 điểm: không tính khép.\par)"};
// The point names and the closing \par have to follow.
inline constexpr ReportText MissingAngle{uR"(\wpparid0\plain\fs24\cf1 No found angle: )",
                                         uR"(\wpparid0\plain\fs24\cf1 Không tìm thấy góc: )"};
inline constexpr ReportText MissingDistance{uR"(\wpparid0\plain\fs24\cf1 No found distance: )",
                                            uR"(\wpparid0\plain\fs24\cf1 Không tim thấy cạnh: )"};
inline constexpr ReportText LengthLine{uR"(\wpparflg96\plain\fs24 1. Total length of Segments [S]= )",
                                       uR"(\wpparflg96\plain\fs24 1. Tổng chiều dài tuyến  [S]= )"};
// Has no control words of its own, so it continues the paragraph and the font of LengthLine; its
// leading blanks are the only gap.
inline constexpr ReportText SideCount{u"     Number of line N= ", u"     Số cạnh N= "};
inline constexpr ReportText LengthLimit{u"    [S](lim)=", u"    [S](g/h)="};
inline constexpr ReportText CoordinateLine{uR"(\wpparflg96\plain\fs24 2. Coodinate misclosure:\par)",
                                           uR"(\wpparflg96\plain\fs24 2. Sai số khép tọa độ:\par)"};
// Numbered 1 because the chain block has no length line; ChainAngleLine follows on as 2.
inline constexpr ReportText CoordinateLineChain{uR"(\wpparflg96\plain\fs24 1. Coodinate misclosure:\par)",
                                                uR"(\wpparflg96\plain\fs24 1. Sai số khép tọa độ:\par)"};
// Indents the first line by 2160 twips, or 1.5 inches. The Fy and Fs leads set no indent and rely
// on inheriting this one, so Fx has to come first.
inline const QString kFxLead = QStringLiteral("\\fi2160\\wpparflg96\\plain\\fs24 a. Fx(m)=");
inline const QString kFyLead = QStringLiteral("\\wpparflg96\\plain\\fs24 b. Fy(m)=");
inline const QString kFsLead = QStringLiteral("\\wpparflg96\\plain\\fs24 c. Fs(m)=");
// The \fi0 ends the indent begun at Fx. The text stops after "1/", so the caller appends the
// denominator T and not the ratio: T = 8500 reads 1/8500.
inline constexpr ReportText RelativeLine{uR"(\fi0\wpparflg96\plain\fs24 3. Relative misclosure Fs/[s]= 1/)",
                                         uR"(\fi0\wpparflg96\plain\fs24 3. Sai số khép tương đối Fs/[s]= 1/)"};
inline constexpr ReportText RelativeLimit{u"    Fs/[s](lim)=1/", u"    Fs/[s](g/h)=1/"};
inline constexpr ReportText AzimuthLine{uR"(\fi0\wpparflg96\plain\fs24 4. Azimuthal misclosure: Wa = )",
                                        uR"(\fi0\wpparflg96\plain\fs24 4. Sai số khép phương vị: Wa = )"};
// Bears the same number 4 as AzimuthLine, so the two are alternatives within one block.
inline constexpr ReportText LoopAngleLine{uR"(\fi0\wpparflg96\plain\fs24 4. Closing angle misclosure: Wg = )",
                                          uR"(\fi0\wpparflg96\plain\fs24 4. Sai số khép góc: Wg = )"};
inline constexpr ReportText ChainAngleLine{uR"(\fi0\wpparflg96\plain\fs24 2. Closing angle misclosure: Wg = )",
                                           uR"(\fi0\wpparflg96\plain\fs24 2. Sai số khép góc: Wg = )"};
// The tab keeps the limit on the line of the misclosure, and \cf0 returns to the default colour in
// case the value before it was coloured.
inline constexpr ReportText AngleLimit{uR"(\tab\cf0 W(lim) = )", uR"(\tab\cf0 W(g/h) = )"};
inline constexpr ReportText ChainAngleLimit{uR"(\tab\cf0 W(lim) =  )", uR"(\tab\cf0 W(g/h) =  )"};

// ---- Suspect observations -------------------------------------------------------
inline const QString kSuspectSeparator =
    QStringLiteral("\\wpparflg96\\plain\\fs24\\cf1 ") + QString(53, QLatin1Char('-')) + QStringLiteral("\\par");
inline constexpr ReportText SuspectHeading{uR"(\wpparflg96\plain\fs24\cf1 CHECK THE MEASUREMENTS FOLLOWING:\par)",
                                           uR"(\wpparflg96\plain\fs24\cf1 KIỂM TRA CÁC TRỊ ĐO SAU:\par)"};
// Followed by three point names in the order left, station, right, then Occurrences, the count and
// \par.
inline constexpr ReportText SuspectAngle{uR"(\wpparflg96\plain\fs24\cf1 Angle: \cf1 )",
                                         uR"(\wpparflg96\plain\fs24\cf1 Góc: \cf1 )"};
inline constexpr ReportText SuspectSide{uR"(\wpparflg96\plain\fs24\cf1 Distance: \cf1 )",
                                        uR"(\wpparflg96\plain\fs24\cf1 Cạnh: \cf1 )"};
// The number that follows counts the uses in other failing routes plus one for the route being
// listed.
inline constexpr ReportText Occurrences{uR"(\cf1 , number occurrences: )", uR"(\cf1 , lần xuất hiện: )"};

// ---- Fixed angles and round points ------------------------------------------------
inline const QString kFixedAngleLead = QStringLiteral("\\fi142\\wpparid0\\plain\\fs24 ");
inline constexpr ReportText FixedAngle{u"Fixed angle:", u"Góc cố định:"};
inline const QString kRoundLead = QStringLiteral("\\wpparid0\\plain\\fs24 ");
inline constexpr ReportText RoundPoint{u"Round point cloing:", u"Khép vòng điểm:"};

// ---- Status and questions ----------------------------------------------------------
inline const QString kClosureStatus = QStringLiteral("Tính kiểm tra sai số khép...");
// The tails of the questions of a route's walk.
inline const QString kStopComputingTail = QStringLiteral(" \" Dừng tính toán \"?");
// A Yes to this tail means carry on, while a Yes to kStopComputingTail means stop. Swapping them
// turns the user's answer round.
inline const QString kGoOnComputingTail = QStringLiteral(" \" Có tiếp tục tính toán\"?");
// Has the same sense as kGoOnComputingTail: a Yes carries on.
inline const QString kContinueRunTail = QStringLiteral(" \"Tiếp tục chạy\"?");

// i and j are positions in the shaped route, counted from 1.
QString RepeatedPointQuestion(int routeNo, int i, int j);
QString MissingAngleQuestion(int routeNo, const QString& left, const QString& at, const QString& right);
QString MissingDistanceQuestion(int routeNo, const QString& from, const QString& to);
// The first route and position are those being checked; the other pair is where the same name was
// met before.
QString DuplicateNameQuestion(int routeNo, int position, const QString& name, int otherRoute, int otherPosition);
QString NoBaseAzimuthQuestion(int routeNo);
// Gives the route as a grid row and the place as a column, and asks nothing.
QString ChainMissingSideText(const QString& b, const QString& c, int routeNo, int column);
// The ".xy" file could not be written.
QString ApproxFileWriteFailure(const QString& path, const QString& reason);
// The ".xy" file the run read could not be kept as "<name>.xy.bak".
QString ApproxFileBackupFailure(const QString& path, const QString& reason);

} // namespace plane_engine::closure::text
