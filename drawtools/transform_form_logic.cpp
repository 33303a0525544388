/*
 * Works out which controls of the transformation form are shown and enabled, and with which
 * meridian, from the two chosen systems. Each side gets its own group state; the limit and origin
 * controls are shared, so they are settled by going through both sides in turn. Nothing is kept
 * between calls.
 */
#include "drawtools/transform_form_logic.h"

#include "datum/drawing_transform.h"
#include "datum/zones.h"

namespace drawtools {

namespace {

TSystemGroupState group(int system, const QString& province)
{
    TSystemGroupState g;
    // Relies on the national systems having consecutive values from kDrawVN2000 to kDrawUTM1975.
    const bool national = system >= datum::kDrawVN2000 && system <= datum::kDrawUTM1975;
    std::optional<datum::TProvinceMeridian> m;
    if (system == datum::kDrawVN2000)
        m = datum::GetkinhtuyenVN2000(province);
    else if (system == datum::kDrawHN72)
        m = datum::GetkinhtuyenHN72(province);
    g.provinceEnabled = system == datum::kDrawVN2000 || system == datum::kDrawHN72;
    if (m) {
        g.degrees = m->degreesText();
        g.minutes = m->minutesText();
    }
    g.meridianEnabled = national;
    g.zoneVisible = national;
    g.zoneEnabled = national && system != datum::kDrawHN72;
    g.heightVisible = !national;
    return g;
}

} // namespace

TTransformFormState RefreshSystemControls(int oldSystem, const QString& oldProvince, int newSystem,
                                          const QString& newProvince, int originChoice)
{
    TTransformFormState s;
    s.oldGroup = group(oldSystem, oldProvince);
    s.newGroup = group(newSystem, newProvince);
    const bool oldNational = oldSystem != datum::kDrawConstruction;
    // ShowLimitAndOrigin for the old group, then for the new one.
    for (const bool national : {oldNational, newSystem != datum::kDrawConstruction}) {
        if (national) {
            s.originValuesVisible = false;
            if (oldNational) {
                s.limitVisible = true;
                s.originVisible = false;
            }
        } else {
            s.limitVisible = false;
            s.originVisible = true;
            s.originValuesVisible = originChoice == 2;
        }
    }
    const bool construction = oldSystem == datum::kDrawConstruction || newSystem == datum::kDrawConstruction;
    s.formWidth = construction ? 552 : 452;
    s.buttonLeft = construction ? 460 : 345;
    s.labelLeft = s.buttonLeft - 5;
    return s;
}

QString fixProvinceBoxText(const QString& text) { return datum::fixProvinceText(text); }

const QStringList& transformProvinces() { return datum::provinceNames(); }

} // namespace drawtools
