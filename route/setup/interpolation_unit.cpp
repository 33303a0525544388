/*
 * Carries out a whole interpolation run on the route held in RouteSetup. Stakes come from a
 * chainage file, from surveyed profile points or from the route's own stake settings; then their
 * sections are filled, either from surveyed section points or by sampling the terrain model.
 * Naming follows, and the finished stakes go to BuildInterpolationOutput and
 * WriteInterpolationFiles. The run works on the lists of `u` itself, so new stakes, heights and
 * names remain there afterwards.
 */
#include "interpolation_unit.h"

#include "route/setup/aline_file.h"
#include "route/setup/section_stakes.h"
#include "route/setup/stake_naming.h"
#include "route/setup/survey_stakes.h"

#include "terrain/dtm.h"
#include "terrain/surface_limits.h"

#include <QDir>
#include <QFileInfo>

namespace route_setup {

QString InterpolationBase(const RouteSetup& u, const QString* sectionDrawingFile)
{
    if (sectionDrawingFile) {
        // The extension ".x" is a placeholder of two characters, cut off again by chop(2) to leave
        // the bare base name.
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
    const RouteSettings& s = u.settings;
    const bool points = s.RGRkieuDL == 1;
    bool heightsLoaded = false;
    if (hadRoute && s.CBoxLoadTD) {
        StakeList read;
        // An empty file name stops the run before loading is tried; the stakes in `u` are still
        // unchanged at that point.
        if (chainageFile.isEmpty() || !LoadChainageStakes(chainageFile, &read, &heightsLoaded)) {
            r.message = QStringLiteral("Không đọc được tệp lý trình (*.dpf; *.sta) ") + chainageFile;
            return r;
        }
        u.ListTD = TinhtoadochitietLoadiem(u.ListAline, StakeGeometry::from(s), std::move(read), &r.outside);
        u.ListYTC.clear();
        u.StakesComputed = !u.ListTD.empty();
    } else if (hadRoute && points) {
        if (u.ListPDatTD.empty()) {
            r.message = QStringLiteral("Không nhận được dữ liệu trắc dọc, vào thiết lập tuyến và đặt lại dữ liệu điểm trắc "
                                       "dọc (Block, text) hợp lý Hoặc mở tệp trắc dọc định dạng DPF!");
            return r;
        }
        // every run starts from untaken points
        for (TPDat& p : u.ListPDatTD)
            p.Lay = false;
        u.ListTD = TinhtoadochitietDLDiem(u.ListAline, StakeGeometry::from(s), u.ListPDatTD, s.DCXTD);
        u.ListYTC.clear();
        u.StakesComputed = !u.ListTD.empty();
    } else if (hadRoute) {
        u.ensureStakes();
    }
    // Without a route the run ends here with an empty message, unless `u` already holds stakes, in
    // which case it goes on with those.
    if (u.ListTD.empty()) {
        if (hadRoute)
            r.message = QStringLiteral("Không có dữ liệu trắc dọc, trắc ngang, Làm lại từ bước chọn tuyến!");
        return r;
    }
    if (points) {
        for (TTD& st : u.ListTD) {
            // Heights read from the chainage file count as known, even where no surveyed point
            // gave the stake one.
            st.CheckTD = st.CheckTD || heightsLoaded;
            // The section lists are emptied first, so no points of an earlier run remain among the
            // new ones.
            for (auto* v : {&st.sec().xt, &st.sec().yt, &st.sec().st, &st.sec().dst, &st.sec().ht, &st.sec().xp, &st.sec().yp, &st.sec().sp, &st.sec().dsp, &st.sec().hp, &st.sec().xdot,
                            &st.sec().ydot, &st.sec().xdop, &st.sec().ydop})
                v->clear();
            st.sec().ct.clear(), st.sec().cp.clear();
            st.CheckTN = false;
        }
        for (TPDat& p : u.ListPDatTN)
            p.Lay = false;
        SectionPointOptions o;
        o.DCXTN = s.DCXTN, o.DCXTD = s.DCXTD, o.reach = s.SectionReach, o.largestHalfWidth = s.LargestHalfWidth;
        TinhdocaoTNDLDiem(u.ListTD, u.ListPDatTN, o);
        u.ListYTC = Ganten(u.ListTD, s.CBoxName, true);
    } else {
        // half-widths changed since the stakes were made: the stakes again
        const TTD& first = u.ListTD.front();
        // The first stake stands for all. If it was made 20 wide and KCT is now 25, the difference
        // of 5 exceeds 0.1 and the stakes are remade. Stakes from a chainage file are not remade.
        // `first` must not be used after ensureStakes, which may replace the list.
        if (!s.CBoxLoadTD && (std::abs(PlaneDistance(first.x, first.y, first.Xct(), first.Yct()) - s.KCT) > 0.1
                              || std::abs(PlaneDistance(first.x, first.y, first.Xcp(), first.Ycp()) - s.KCP) > 0.1)) {
            u.StakesComputed = false;
            u.ensureStakes();
        }
        SectionHeightOptions o;
        o.wL = s.KCT, o.wR = s.KCP;
        o.CheckBox3D = s.CheckBox3D;
        o.ProfileHeightsLoaded = heightsLoaded;
        o.CheckBoxLayTN = s.CheckBoxLayTN && !s.CheckBox3D;
        // With no model every stake loses CheckTD, heights from a file included, so the profile
        // and section tables get no stakes.
        if (dtm) {
            SampleStakes(u.ListTD, *dtm, lines, terrain::SurfaceBoundaryList, terrain::SurfaceHoleList, o, &r.shortSides);
        } else {
            for (TTD& st : u.ListTD)
                st.CheckTD = false;
        }
        // Names have to be set before the output is built, since the tables store them as text.
        u.nameStakes();
    }
    InterpolationOutput out = BuildInterpolationOutput(u.ListTD, u.ListYTC, s);
    r.profileStakes = out.profileStakes;
    r.sectionStakes = out.sectionStakes;
    // Counts all stakes, also those without a height that profileStakes leaves out.
    r.stakes = int(u.ListTD.size());
    WriteInterpolationFiles(out, base, s.sCheckBox1, chainageList, &r.written, &r.errors);
    return r;
}

} // namespace route_setup
