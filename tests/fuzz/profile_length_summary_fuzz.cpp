// The lengths summary "chieudai" over any bytes: loaded for a draw, a draw
// line and its stake lines appended and the file written back.
#include "fuzz_support.h"

#include "profile/drawing/drawing_settings.h"
#include "profile/drawing/profile_drawing.h"
#include "profile/drawing/profile_sheet.h"

#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::ensureApplication();
    const QString path = fuzz_support::inputFile(data, size, QStringLiteral("chieudai"));
    profile_drawing::readLengthSummaryLines(fuzz_support::bytes(data, size));
    profile_drawing::runHost().summaryFolder = QFileInfo(path).absolutePath();
    profile_drawing::TSTDTN().CheckBox5 = true;
    profile_drawing::ProfileDrawing run;
    run.StartLengthSummary();
    run.ProfileLengthTotal = 1234.5678;
    run.SectionLengthList.emplace();
    run.SectionLengthList->push_back({QStringLiteral("C1"), 5, 6});
    run.WriteLengthSummary(QStringLiteral("tuyen.dcf"));
    return 0;
}
