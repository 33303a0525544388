#pragma once
// HP-GL/2 plot files (".plt") read into a drawing and written from one.
//
// Plotter units are 0.025 mm. A drawing is written with an X scale of 40
// plotter units per drawing unit (one drawing unit plots as 1 mm), and read
// back with the same factor, so a drawing saved as ".plt" and opened again
// keeps its coordinates. Read: IN, SP, PU, PD, PA, PR, CI, AA, AR, EA, ER,
// RA, RR, LB, DT, SI, DI; a pen is a colour index, everything lands on layer
// "0". Other instructions (and PCL escapes around the plot) are passed over.
// Scaling (SC/IP) is not applied: coordinates are taken as plotter units.

#include "platform/cad/document.h"

#include <QByteArray>
#include <QString>

namespace platform::cad {

inline constexpr double kHpglXScale = 40;

// Replaces `doc`'s content with the plot; on failure (with the reason) `doc`
// is left as it was. `name` names the file in messages.
bool readHpgl(const QByteArray& bytes, CadDocument& doc, QString* error = nullptr, const QString& name = {});
bool readHpglFile(const QString& path, CadDocument& doc, QString* error = nullptr);

// The visible entities of `doc` as a plot: circles and arcs as CI/AA, texts
// as labels, everything else divided into pen strokes; one pen per colour.
QByteArray writeHpgl(const CadDocument& doc, double xScale = kHpglXScale);
// Written through a temporary file; false with the reason.
bool writeHpglFile(const QString& path, const CadDocument& doc, QString* error = nullptr,
                   double xScale = kHpglXScale);

} // namespace platform::cad
