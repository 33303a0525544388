/*
 * Ties project kinds and observation layouts to the fixed texts that identify them, and goes back
 * from text to kind or index. The captions serve as keys, so the reverse lookups compare against
 * the strings produced here rather than keep a second list. Nothing is stored: the functions
 * depend on their arguments alone.
 */
#include "coordinates/coordinate_kinds.h"

#include <QFileInfo>

namespace coordinates {

QString kindCaption(ProjectKind kind)
{
    switch (kind) {
    case ProjectKind::StaffPoints: return QStringLiteral("Tính tọa độ điểm mia");
    case ProjectKind::Apexes: return QStringLiteral("Tính tọa độ tim tuyến");
    case ProjectKind::Polar: return QStringLiteral("Tính tọa độ cưc");
    case ProjectKind::Traverse: return QStringLiteral("Tính chuyền tọa độ");
    case ProjectKind::SectionStakes: return QStringLiteral("Tính tọa độ trắc ngang");
    case ProjectKind::TwoSideStakes: return QStringLiteral("Tính tọa độ cọc hai bên");
    }
    // Reached only by a value cast from outside the enum, which then has an empty caption.
    return {};
}

// Relies on the kinds being numbered 0 to kKindCount - 1 without gaps. On no match *kind is left
// untouched, and a null kind just asks whether the caption is known.
bool kindFromCaption(const QString& caption, ProjectKind* kind)
{
    for (int i = 0; i < kKindCount; ++i)
        if (caption == kindCaption(ProjectKind(i))) {
            if (kind)
                *kind = ProjectKind(i);
            return true;
        }
    return false;
}

QString defaultDocumentName(ProjectKind kind)
{
    switch (kind) {
    case ProjectKind::StaffPoints: return QStringLiteral("Toado.slk");
    case ProjectKind::Apexes: return QStringLiteral("Toadodinh.tdd");
    case ProjectKind::Polar: return QStringLiteral("Toadocuc.xyh");
    case ProjectKind::Traverse: return QStringLiteral("Toadochuyen.slg");
    case ProjectKind::SectionStakes: return QStringLiteral("Toadotn.dcfx");
    case ProjectKind::TwoSideStakes: return QStringLiteral("Toado2b.opex");
    }
    return {};
}

// The folder and the letter case are ignored: for Apexes, "work/TOADODINH.TDD" counts as never
// saved. Polar accepts "Toadochuyen.slg" as well, since it shares default names with Traverse.
bool isNeverSaved(ProjectKind kind, const QString& name)
{
    if (name.trimmed().isEmpty())
        return true;
    const QString file = QFileInfo(name).fileName();
    const auto is = [&](ProjectKind k) { return file.compare(defaultDocumentName(k), Qt::CaseInsensitive) == 0; };
    switch (kind) {
    case ProjectKind::Polar:
    case ProjectKind::Traverse: return is(ProjectKind::Polar) || is(ProjectKind::Traverse);
    case ProjectKind::SectionStakes:
    case ProjectKind::TwoSideStakes: return is(ProjectKind::SectionStakes) || is(ProjectKind::TwoSideStakes);
    default: return is(kind);
    }
}

QString layoutCaption(ObservationLayout layout)
{
    switch (layout) {
    case ObservationLayout::DH7: return QStringLiteral("Định dạng (Pt,  Ha, Sd, Va, Ht, Desc)");
    case ObservationLayout::DH1: return QStringLiteral("Định dạng (Pt, Ht,  Sd, Ha, Va, Desc)");
    case ObservationLayout::DH2: return QStringLiteral("Định dạng (Ht, Sd , Ha, Va, Desc)     ");
    case ObservationLayout::DH3: return QStringLiteral("Định dạng (Ht, Hd, Ha, Va, Desc)      ");
    case ObservationLayout::DH4: return QStringLiteral("Định dạng (Ht, Hd,  Ha,  Vd, Desc)    ");
    case ObservationLayout::DH5: return QStringLiteral("Định dạng (Pt, Ha, Hd, Desc)             ");
    case ObservationLayout::DH6: return QStringLiteral("Định dạng tùy chọn khác                    ");
    }
    return {};
}

QString designedLayoutCaption()
{
    return layoutCaption(ObservationLayout::DH7) + QLatin1Char(' ');
}

// The result is not the enum value: DH1 is 1 in the enum but 0 here. DH7, DH6 and the designed
// caption fall through to 5, which layoutExtension turns into ".slk".
int layoutIndexOfCaption(const QString& caption)
{
    const ObservationLayout fixed[] = {ObservationLayout::DH1, ObservationLayout::DH2, ObservationLayout::DH3,
                                       ObservationLayout::DH4, ObservationLayout::DH5};
    for (int i = 0; i < 5; ++i)
        if (caption == layoutCaption(fixed[i]))
            return i;
    return 5;
}

QString layoutExtension(int layoutIndex)
{
    static const char* const ext[] = {".sla", ".slb", ".slc", ".sld", ".sle"};
    return layoutIndex >= 0 && layoutIndex < 5 ? QString::fromLatin1(ext[layoutIndex]) : QStringLiteral(".slk");
}

// The trailing blanks count, so the same text without them is not recognised.
bool isFourColumnLayout(const QString& caption)
{
    return caption == layoutCaption(ObservationLayout::DH5);
}

} // namespace coordinates
