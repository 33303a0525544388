#pragma once
// The matrix files of a network design, for inspection (nothing reads them
// back): the distance weights (".PC"), the normal matrix as formed (".R")
// and the weight coefficients after the inversion (".Q"), beside the data
// file, written only while "Lưu ma trận" is ticked.
//
// ".PC": per distance "from TAB to TAB weight" (10 decimals).
// ".R", ".Q": the symmetric matrix of order m = u+1 (u unknowns, then the
// absolute terms) as its upper triangle, one line per row r: every element
// with 9 decimals, padded on the left to the common width w (the longest
// element text), separated by one blank; line r starts with
// (r-1)(w+1) + 2 blanks, so column c starts 2 + (c-1)(w+1) characters from
// the line start in every line.

#include "network/plane_engine/normal_solver.h"

#include <functional>

namespace plane_engine {

// Two blanks for r = 1, (r-1)*w + r blanks for r >= 2 (the writer adds one
// more for r >= 2).
QString MatrixRowIndent(int r, int w);
// Blanks before `text` until it is w characters long; a longer text unchanged.
QString PadLeftToWidth(const QString& text, int w);

// Writes the upper triangle of the matrix of order u+1 whose element (r, c),
// 1 <= r <= c <= u+1, is element(r, c). Throws platform::Failure when the
// file cannot be written.
void DumpNormalMatrix(const QString& fileName, int u, const std::function<double(int r, int c)>& element);
// The same for the packed matrix PlaneAdjustmentState::NormalMatrix.
void DumpNormalMatrix(const QString& fileName, int u, const PlaneAdjustmentState& state);

// The distance weight list (".PC").
void WriteDistanceWeightList(const QString& fileName, const SharedAdjustmentData& data);

// The whole matrix of weight coefficients (u x u, row-major by unknown,
// 0-based) of a solved system, by u solutions; before its invert().
std::vector<double> FullWeightCoefficients(const NormalSystem& system);

} // namespace plane_engine
