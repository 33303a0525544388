#pragma once
// The options of one compile or check run, read from the compiler form when
// the run starts (the form's controls in brackets).

#include "platform/report/report_language.h"

#include <QString>

namespace gnss_report {

struct TGnssOptions {
    QString PMBientap;            // package tag: "TBC" ... "SOUTH", "XYH"
    int Tieuchuan = 0;            // standard 0..3 [Tieuchuan]
    int ParameterSet = 0;         // seven-parameter set [RadioGroup2]: 0 QĐ05/2007, 1 GeoTools 1.2
    int RadioGroupBT = 1;         // Table 2 of repeated baselines: 0 the first, 1 all
    int RadioGroupKT = 0;         // check report: 0 failing loops, 1 all
    platform::report::ReportLanguage language = platform::report::ReportLanguage::Vietnamese; // [RadioGroup1]
    bool shiftColumn = true;      // [CheckBoxCado] visible and ticked
    bool sortByShift = true;      // [CheckBoxSXcado]
    bool anomalyConversion = true; // [CBTinhchuyenDT]
    int GnssDecimalsLength = 3;   // [sComboBox1]
    int GnssDecimalsXyz = 4;      // [sComboBox2]
    int GnssDecimalsAzimuth = 2;  // [sComboBox3]
    int GnssDecimalsLatLon = 6;   // [sComboBox4]
    QString EFileKQ;              // the report file
    QString Efolder;              // the report folder
    QString FileName;             // the one report file of COMPS and SOUTH

    bool english() const { return language == platform::report::ReportLanguage::English; }
};

} // namespace gnss_report
