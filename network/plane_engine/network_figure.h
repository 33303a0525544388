#pragma once
// The network figure file ".vel": what a drawing of a plane network needs,
// written by every adjustment beside its data file and read back to draw.
//
//   N F                    new and fixed points
//   name X Y H             N + F lines, new points first (metres, X north)
//   d                      direction pairs (network lines)
//   i j                    d lines of point numbers, 1-based
//   a                      angles
//   back station fore      a lines of point numbers
//
// One blank between fields, CR LF after every line, the legacy code page
// (UTF-8 with a byte-order mark when a name needs it). Reals in the general
// form of 15 significant digits ("2345678.123", "0", "-12.5", "1E-5").
// Names are one run of column characters; a name with a blank cannot be
// written. The compressed files of the older version cannot be read.

#include "network/plane_engine/shared_adjustment_data.h"

#include <QString>
#include <QStringList>
#include <array>
#include <utility>
#include <vector>

class aLineText;

namespace plane_engine {

struct NetworkFigure {
    int newCount = 0;   // the network's own new points (FigureNewCount)
    int fixedCount = 0;
    // Points 1..newCount + fixedCount at [i - 1].
    std::vector<QString> names;
    std::vector<double> x, y, h; // m
    std::vector<std::pair<int, int>> directions; // point numbers
    std::vector<std::array<int, 3>> angles;      // back, station, fore
    int pointCount() const { return newCount + fixedCount; }
};

// The figure of a finished run: its points (FigureNewCount new ones, then the
// fixed ones), the engine's direction pairs and the angles' point numbers.
NetworkFigure FigureOfRun(const SharedAdjustmentData& data, const PlaneAdjustmentState& state);

// A real as the figure file writes it.
QString FigureNumber(double value);

// The file's lines; false with `error` naming the point whose name is empty
// or holds a character that would split it.
bool FigureLines(const NetworkFigure& figure, QStringList* lines, QString* error);

// WriteNetworkDrawingData: the figure beside `dataFileName` (its extension
// replaced by ".vel"), written whole or not at all. False with `error`.
bool WriteNetworkDrawingData(const NetworkFigure& figure, const QString& dataFileName, QString* error);

// ReadNetworkDrawingFile: reads a figure file. Counts and point numbers are
// checked against the file: a count beyond its lines, a point number outside
// 1..N+F or a field that is missing gives false with `error` naming the line;
// an older compressed figure gives false with its message. A field that is
// not a number asks the column list's question (Yes abandons the read with
// platform::Failure, after the file was shown at its line).
bool ReadNetworkDrawingFile(const QString& fileName, NetworkFigure* figure, QString* error);
// The same over a file's lines, as a line list or as the file's text (the
// fuzz target's entry).
bool ReadNetworkDrawingText(const QStringList& lines, NetworkFigure* figure, QString* error);
bool ReadNetworkDrawingText(aLineText& lines, NetworkFigure* figure, QString* error);

// The figure into the shared data as a drawing reads it (point table, counts,
// direction pairs, angle triples).
void FigureToShared(const NetworkFigure& figure, SharedAdjustmentData& data, PlaneAdjustmentState& state);

} // namespace plane_engine
