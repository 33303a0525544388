#pragma once
// The six project kinds of the coordinate page, their captions, the names a
// document has while it was never saved, and the observation layouts of the
// staff-point kind. The kind is known by its caption (the kind button shows
// it) and stored by its index in the side settings file.

#include <QString>
#include <QStringList>

namespace coordinates {

enum class ProjectKind { StaffPoints = 0, Apexes = 1, Polar = 2, Traverse = 3, SectionStakes = 4, TwoSideStakes = 5 };
inline constexpr int kKindCount = 6;

// "Tính tọa độ điểm mia", ... in index order.
QString kindCaption(ProjectKind kind);
// The kind whose caption equals `caption` (compared whole); false when none.
bool kindFromCaption(const QString& caption, ProjectKind* kind);
// "Toado.slk", "Toadodinh.tdd", "Toadocuc.xyh", "Toadochuyen.slg", "Toadotn.dcfx", "Toado2b.opex".
QString defaultDocumentName(ProjectKind kind);
// Empty, or the file part of a default name of the kind's data group (the
// polar and traverse kinds share one, so do both stake kinds).
bool isNeverSaved(ProjectKind kind, const QString& name);

// Observation layouts, in menu order: ItemDH7, ItemDH1 .. ItemDH6. The
// captions are compared whole, trailing blanks included.
enum class ObservationLayout { DH7, DH1, DH2, DH3, DH4, DH5, DH6 };
QString layoutCaption(ObservationLayout layout);
// The caption the layout tab is designed with (one blank more than ItemDH7's).
QString designedLayoutCaption();
// 0..4 for the captions of ItemDH1..ItemDH5, 5 for any other caption.
int layoutIndexOfCaption(const QString& caption);
// ".sla" .. ".sle" for indices 0..4, ".slk" otherwise.
QString layoutExtension(int layoutIndex);
// True when the caption is that of ItemDH5 (Pt, Ha, Hd, Desc).
bool isFourColumnLayout(const QString& caption);

} // namespace coordinates
