#pragma once
// The settings of route set-up: the texts of the dialog's numeric boxes (a
// number followed by its unit, "20m"), the choices, and the values the
// computations read, filled from the boxes by SetInFValue. Settings are not
// kept between runs: every start of the program begins with these defaults.

#include <QString>

namespace route_setup {

// The number in a box: every character other than a digit or "." is
// dropped, scanning from the end ("," counts as "."), so "20 m" gives 20 and
// "-5m" gives 5; nothing left, or a rest that is not a number ("1.2.3"),
// gives `fallback`.
double GetInFValue(const QString& text, double fallback);
// The text trimmed, with "m" appended when it does not end in "m" or "M";
// an empty text stays empty.
QString GetStrFValue(const QString& text);
// The text-height boxes: GetStrFValue, then one more "m" when the text is
// longer than one character and its next-to-last is not "m" ("3" gives
// "3mm", "3mm" stays).
QString GetStrFValueMm(const QString& text);

struct RouteSettings {
    // ---- box texts, as the dialog shows them ----
    QString EditKCCoc = QStringLiteral("20m");
    QString EditKCGhiLT = QStringLiteral("100m");
    QString EditKcTen = QStringLiteral("70m");
    QString EditCT = QStringLiteral("3m");
    QString EditKCT = QStringLiteral("50m");
    QString EditKCP = QStringLiteral("50m");
    QString EditKCTia = QStringLiteral("5m");
    QString EditCCTia = QStringLiteral("0.3m");
    QString EditDCXTD = QStringLiteral("0.1m");
    QString EditDCXTN = QStringLiteral("2m");
    QString EditYTC = QStringLiteral("0m");
    QString EditCochu = QStringLiteral("2mm");
    QString EditCCTN = QStringLiteral("1.5mm");

    // ---- choices ----
    int RGRkieuDL = 0;             // 0 terrain model, 1 surveyed points
    bool CBoxLoadTD = false;       // chainages from a file
    bool CheckBoxYTC = true;       // stakes at the curve main points
    bool sCheckBox8 = true;        // chainage labels across the route
    int ComboBoxDCXLT = 2;         // chainage label decimals
    int ComboBoxDC = 2;            // elevation label decimals
    bool CBoxName = true;          // stake names by chainage
    bool CheckBox3D = false;
    bool CheckBoxLayTN = false;
    bool sRadioButton2 = false;    // thin the section points
    bool CheckBoxNoidinhtuyen = true;
    int ComboBoxTLBV = 2;          // plan scale item ("1000")
    bool sCheckBox1 = true;
    int ComboBoxTD = 3;
    int ComboBoxTN = 2;
    int RGroupSaveTDT = 0;         // 0 northing first, 1 easting first

    // ---- values (metres; text heights in drawing units) ----
    double KCT = 50, KCP = 50;     // section half-widths
    double SectionReach = 70;
    double LargestHalfWidth = 50;
    double KCCoc = 20;             // stake interval
    double KCGhiLT = 100;          // chainage label interval
    double KCTia = 5, CCTia = 0.3;
    double Cochu = 2, CCTN = 1.5;
    double KcTen = 70;             // name offset
    double YTC = 0;                // curve label offset
    double DCXTN = 2, DCXTD = 0.2;
    long double CT = 3;            // polyline split length

    // Fills the values from the box texts.
    void SetInFValue();
    // True when `other` places the stakes differently (interval, half-widths,
    // name offset, main points, source): the stakes must be computed again.
    bool stakesDiffer(const RouteSettings& other) const;
};

} // namespace route_setup
