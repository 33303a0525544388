#pragma once
// The value box's rules: what an entry typed under a prompt gives, and the
// program-wide values it routes by the prompt's wording. The box itself
// (drawing/ui) shows the prompt and the entry field; the rules stay here so
// tools and tests share them.
//
// An entry is taken on Enter or Space. Esc cancels: the tool that asked
// stops and nothing is routed. An empty or malformed entry asks again (under
// the section-scale prompt an empty entry is 200); under the prompts of a
// factor or a height a value of 0 or less is refused and asked again.

#include <QString>

namespace drawing {

// The values the box routes by its prompt; each keeps its last entry.
struct TypedValues {
    QString TypedText;
    double TypedValue = 0;
    double TypedTextHeight = 0;
    double TypedStartChainage = 0;
    double TypedRadius = 0;
    double TypedBisector = 0;
    double TypedHeightDifference = 0;
    double TypedScaleFactor = 1;
    double TypedSectionScale = 200;
    double TypedRotationAngle = 0;       // radians
    double TypedTransitionLength = 0;
    double TypedFirstCurveChainage = 0;
};

// The one set of the program.
TypedValues& typedValues();

// The default prompt of the box.
QString defaultValuePrompt();

enum class EntryOutcome {
    Accepted,     // routed; the box closes
    AskAgain,     // the box stays, with `message` shown
    Cancelled,    // Esc: the tool stops
};

struct EntryResult {
    EntryOutcome outcome = EntryOutcome::AskAgain;
    QString message;
};

// The prompt asks for a text (house kinds) rather than a number: any entry,
// empty included, is taken.
bool promptTakesText(const QString& prompt);

// Takes `entry` typed under `prompt` into `values`.
EntryResult acceptEntry(const QString& prompt, const QString& entry, TypedValues& values);

// Packed D.MMSS text to radians, read by its digits (45.3000 is exactly
// 45°30′); false when the text is no number.
bool packedDmsTextToRadians(const QString& text, double* radians);

} // namespace drawing
