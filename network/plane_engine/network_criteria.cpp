/*
 * Holds the accuracy limits of each network class and moves them through the text of nine boxes
 * into a Thongso1. ApplyNetworkClass fills the boxes from the table and sets only Check, and
 * Datthongsogioihan then reads the texts back as numbers, so edits made in between count. The
 * constructor runs both steps, which leaves the limits filled from the start.
 */
#include "network/plane_engine/network_criteria.h"

#include "platform/core/numtext.h"

namespace plane_engine {

namespace {

// Rows follow CriteriaBox and columns the classes 0 to 4, so a new box or a changed order has to
// be made in both places.
const double kClassValues[kCriteriaBoxCount][5] = {
    {5, 10, 5, 10, 5},                    // Mb
    {10000, 5000, 20000, 10000, 50000},   // MsY
    {120, 80, 1000, 500, 200},            // DsMin
    {10000, 5000, 10000, 20000, 25000},   // Msk
    {10, 20, 10, 20, 10},                 // GocCD
    {800, 350, 5000, 3000, 1400},         // DsMax
    {10, 20, 10, 20, 5},                  // KhGoc
    {20, 40, 20, 40, 10},                 // KhTg
    {5000, 3000, 15000, 10000, 8000},     // DsGocMax
};

double readBox(const QString& text) { return platform::parseDoubleOr(text.trimmed(), 0.0); }

} // namespace

QString NetworkClassText(int c)
{
    static const char* const texts[kNetworkClassCount] = {
        "Lưới đường chuyền cấp 1", "Lưới đường chuyền cấp 2", "Lưới giải tích cấp 1",
        "Lưới giải tích cấp 2", "Lưới địa chính - 25/2014/TT-BTNMT", "Không kiểm tra"};
    return c >= 0 && c < kNetworkClassCount ? QString::fromUtf8(texts[c]) : QString();
}

QString CriteriaItemText(int box, int c)
{
    if (box < 0 || box >= kCriteriaBoxCount || c < 0 || c > 4)
        return QString();
    return QString::number(kClassValues[box][c]);
}

NetworkCriteriaModel::NetworkCriteriaModel(Thongso1& limits)
{
    for (int b = 0; b < kCriteriaBoxCount; ++b)
        boxText[b] = CriteriaItemText(b, kTraverseGrade2);
    ApplyNetworkClass(limits);
    Datthongsogioihan(limits);
}

void NetworkCriteriaModel::ApplyNetworkClass(Thongso1& limits)
{
    // The texts stay as they were, so a later Datthongsogioihan still reads the last class shown;
    // only Check tells that the limits do not apply.
    if (networkClass >= kNoCheck) {
        boxesEnabled = false;
        limits.Check = false;
        return;
    }
    boxesEnabled = true;
    for (int b = 0; b < kCriteriaBoxCount; ++b)
        boxText[b] = CriteriaItemText(b, networkClass);
    limits.Check = true;
}

void NetworkCriteriaModel::Datthongsogioihan(Thongso1& limits) const
{
    limits.Mb = readBox(boxText[kSSTPGOC]);
    limits.Msk = readBox(boxText[kSSKhepTDDC]);
    limits.DsMin = readBox(boxText[kSSChieudaimin]);
    limits.DsMax = readBox(boxText[kSSChieudaiMax]);
    limits.KhTg = readBox(boxText[kSSKhepTG]);
    limits.KhGoc = readBox(boxText[kSSKhepgoc]);
    limits.MsY = readBox(boxText[kSSTDcanhyeu]);
    limits.Mp = readBox(pointErrorText);
    limits.GocCD = readBox(boxText[kChenhgocCD]);
    limits.DsGocMax = readBox(boxText[kSSChieudaiGocMax]);
    // Outside this class Mpv follows the angle error: Mb = 10 gives 15. MsM = 0 means that there
    // is no absolute side limit.
    if (networkClass == kCadastral) {
        limits.MsM = 0.012;
        limits.Mpv = 5.0;
        limits.Mpv1 = 10.0;
    } else {
        limits.MsM = 0;
        limits.Mpv = 1.5 * limits.Mb;
        limits.Mpv1 = 0;
    }
}

} // namespace plane_engine
