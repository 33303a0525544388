#pragma once
// The plane page's document as the angle book reads it: the table checks
// of the page (their marks and messages), then the angles and distances of
// the general layout, or the traverse of the single-traverse layout.

#include "network/levelling/fieldbook/angle_book.h"
#include "network/plane/table_checks.h"

namespace fieldbook {

struct AngleBookInput {
    bool singleTraverse = false;
    std::vector<AngleObservation> angles;
    std::vector<DistanceObservation> distances;
    double aprioriA = 0.3, aprioriB = 0.2; // cm, cm per km
};

// A table with faults raises its platform::Failure after the checks marked
// it. The single-traverse layout loses its empty angle rows.
AngleBookInput Docsolieusodo(plane::PlaneDocument& doc, const plane::CheckView& view);

// The generation: stations, rounds and the book written to
// fieldBookPath(doc.FileName). Returns the path written, or an empty text
// when the document has no station (nothing is written then). A write that
// fails raises platform::Failure.
QString Taosodo(plane::PlaneDocument& doc, const plane::CheckView& view, const AngleBookSettings& s,
                BookRandom& random);

} // namespace fieldbook
