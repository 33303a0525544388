#pragma once
// The chainage-offset exports of the height document, five text files beside
// it (fixed-width fields: chainage 12, offset and height 11 characters, the
// drawing's decimals, then two blanks and the name or code):
//   ".dpc"   named stakes: chainage, 0, height, name
//   ".dpo"   named stakes: chainage, the name's offset (right, left, ...), name
//   ".cng"   section points without the edges, then every stake's left and
//            right edge lines and outermost left and right lines
//   ".tia"   section points thinned to the set spacing, then the edge lines
//   ".cdcn"  every section point, each section led by its centre point
// A side without points has the centre point (offset 0, the stake's height)
// as its innermost point.

#include "profile/editor/profile_document.h"

namespace profile {

// Values of the "TSDPC" dialog.
struct TSDPCValues {
    double KcTenCoc = 50; // "Khoảng cách tên cọc cách tim:"
    double KcTiaTN = 5;   // "Khoảng cách tỉa cắt ngang:"
};
TSDPCValues& TSDPC();

// The five targets: the height document's base + ".dpc", ".dpo", ".cng",
// ".tia", ".cdcn".
QStringList DPCTargets(const ProfileDocument& d);
// The left and right edge (offset, height, code) of a section sequence
// (entry 0 a placeholder; nL left points, outermost first).
struct SectionEdge {
    double x = 0, h = 0;
    QString code;
};
void GetMepTN(const std::vector<double>& X, const std::vector<double>& H, const QStringList& C, int nL, SectionEdge* left,
              SectionEdge* right);
// Writes the two stake files and the three section files, `decimals` the
// drawing's. platform::Failure when a section file cannot be written.
void SaveDPFToDPC(ProfileDocument& d, const QString& s, const QString& s1, int decimals);
void SaveDCFToCNG(ProfileDocument& d, const QString& s, const QString& s1, const QString& s2, int decimals);

} // namespace profile
