#include "interpolation_unit.h"

#include "route/setup/aline_file.h"
#include "route/setup/section_stakes.h"

#include "terrain/dtm.h"
#include "terrain/surface_limits.h"

#include <QDir>
#include <QFileInfo>

namespace route_setup {

QString InterpolationBase(const RouteSetup& u, const QString* sectionDrawingFile)
{
    if (sectionDrawingFile) {
        QString side = SideFileName(*sectionDrawingFile, QStringLiteral(".x"), u.dataFolder);
        side.chop(2);
        return side;
    }
    const QString folder = u.drawingFile.trimmed().isEmpty() ? u.dataFolder : QFileInfo(u.drawingFile).absolutePath();
    return QDir(folder).filePath(QStringLiteral("Tracdoctracngang"));
}

InterpolationResult Ghitep(RouteSetup& u, const terrain::TDTM* dtm, const BreaklineList3D& lines, const QString& base,
                           bool chainageList, const QString& chainageFile)
{
    InterpolationResult r;
    const bool hadRoute = u.ensureAlignment();
    bool heightsLoaded = false;
    if (hadRoute && u.settings.CBoxLoadTD) {
        std::vector<ChainageStake> read;
        if (chainageFile.isEmpty() || !LoadChainageFile(chainageFile, &read, &heightsLoaded)) {
            r.message = QStringLiteral("Không đọc được tệp lý trình (*.dpf; *.sta) ") + chainageFile;
            return r;
        }
        u.ListTD = TinhtoadochitietLoadiem(u.ListAline, StakeGeometry::from(u.settings), std::move(read), &r.outside);
        u.ListYTC.clear();
        u.StakesComputed = !u.ListTD.empty();
    } else if (hadRoute) {
        u.ensureStakes();
    }
    if (u.ListTD.empty()) {
        if (hadRoute)
            r.message = QStringLiteral("Không có dữ liệu trắc dọc, trắc ngang, Làm lại từ bước chọn tuyến!");
        return r;
    }
    const RouteSettings& s = u.settings;
    if (s.RGRkieuDL != 0) {
        r.message = QStringLiteral("Nội suy theo điểm đo trên tim tuyến, MCN chưa có: chọn \"Bề mặt mô hình tam giác\"");
        return r;
    }
    // half-widths changed since the stakes were made: the stakes again
    const TTD& first = u.ListTD.front();
    if (!s.CBoxLoadTD && (std::abs(PlaneDistance(first.x, first.y, first.Xct, first.Yct) - s.KCT) > 0.1
                          || std::abs(PlaneDistance(first.x, first.y, first.Xcp, first.Ycp) - s.KCP) > 0.1)) {
        u.StakesComputed = false;
        u.ensureStakes();
    }
    SectionHeightOptions o;
    o.wL = s.KCT, o.wR = s.KCP;
    o.CheckBox3D = s.CheckBox3D;
    o.ProfileHeightsLoaded = heightsLoaded;
    o.CheckBoxLayTN = s.CheckBoxLayTN && !s.CheckBox3D;
    if (dtm) {
        SampleStakes(u.ListTD, *dtm, lines, terrain::SurfaceBoundaryList, terrain::SurfaceHoleList, o);
    } else {
        for (TTD& st : u.ListTD)
            st.CheckTD = false;
    }
    u.nameStakes();
    InterpolationOutput out = BuildInterpolationOutput(u.ListTD, u.ListYTC, s);
    r.profileStakes = out.profileStakes;
    r.sectionStakes = out.sectionStakes;
    r.stakes = int(u.ListTD.size());
    WriteInterpolationFiles(out, base, s.sCheckBox1, chainageList, &r.written, &r.errors);
    return r;
}

} // namespace route_setup
