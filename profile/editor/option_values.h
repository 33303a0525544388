#pragma once
// What the conversion values dialog "Đặt các giá trị" (TDTSSDK) stores from
// its texts when OK is pressed, without the widgets.

#include "profile/editor/foreign_files.h"

#include <QString>

namespace profile {

struct DTSSDKTexts {
    bool thin = true;            // RB2 chosen
    QString Edit1, Edit2, Edit3, Edit5;
    bool showCurves = false;
};
// Stores the texts into `v`: a thinning height or distance that is no number
// keeps its value, 0 becomes 0.3 and 5; the first vertex number, when typed,
// must be a whole number. On a bad first vertex number the values before it
// stay stored and the message is given (the dialog stays open); empty when
// all was stored.
QString ApplyDTSSDK(const DTSSDKTexts& t, TDTSSDKValues& v);

} // namespace profile
