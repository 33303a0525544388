#pragma once
// The seven-parameter sets the program knows, as published and with their
// stored reverses. Every value is the decimal text the parameter boxes show;
// numbers are read from those texts, so a reverse is exactly the published
// reverse (shifts and rotations negated, scale 2 - K), never recomputed.
// Rotations are in arc seconds here; toRadians() prepares a set for use.

#include "datum/geodesy.h"

#include <QString>
#include <QStringList>
#include <array>

namespace datum {

// The two VN2000 <-> WGS-84 sets, in the order of the radio groups that choose them.
enum class Vn2000Set {
    QD05_2007 = 0,  // "QĐ05/ 2007/ BTNMT" (EPSG:6960 "VN-2000 to WGS 84 (2)")
    GeoTools = 1,   // "GeoTools (TCĐC)" (EPSG:5194 is this set rounded)
};

// The seven texts of a set in box order: DX, DY, DZ, RX, RY, RZ, K.
using ParameterTexts = std::array<QString, 7>;

// Texts of the VN2000 -> WGS-84 set as published, and of its stored reverse (WGS-84 -> VN2000).
ParameterTexts vn2000ToWgs84Texts(Vn2000Set set);
ParameterTexts wgs84ToVn2000Texts(Vn2000Set set);
// Texts of the shift of "UTM before 1975" (Indian 1960) towards WGS-84 and back,
// as the UTM box shows them ("198.00", ..., "1.0").
ParameterTexts utm75ToWgs84Texts();
ParameterTexts wgs84ToUtm75Texts();

// The same sets as numbers (rotations in arc seconds).
TThamso7 vn2000ToWgs84(Vn2000Set set);
TThamso7 wgs84ToVn2000(Vn2000Set set);
TThamso7 utm75ToWgs84();
TThamso7 wgs84ToUtm75();

// A set read from seven texts. Used for the published texts and for what the
// user typed: a text that does not read as a number keeps that parameter of
// `base`; `badIndexes` (may be null) receives the box indexes 0..6 that did not parse.
TThamso7 fromTexts(const ParameterTexts& texts, const TThamso7& base = TThamso7{}, QList<int>* badIndexes = nullptr);
// A set as its seven texts, shortest exact form.
ParameterTexts toTexts(const TThamso7& set);

// Names of the two VN2000 sets as the radio groups list them.
QString vn2000SetName(Vn2000Set set);

// Titles of the VN2000 <-> WGS-84 box for the two directions.
inline const QString kTitleVn2000ToWgs84 = QStringLiteral("Chọn 7 tham số tính chuyển VN2000 → WGS-84");
inline const QString kTitleWgs84ToVn2000 = QStringLiteral("Chọn 7 tham số tính chuyển WGS-84 → VN2000");

} // namespace datum
