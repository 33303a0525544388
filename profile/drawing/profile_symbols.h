#pragma once
// Symbols of the longitudinal profile chosen from a stake's description: a
// round or box culvert, a crossing road, a three- or four-way junction or a
// power line gets a block of the Support folder above its ground point,
// labelled with the stake name, the chainage and the rest of the description.
// Any other description may be written as an upright note instead.

#include <QString>

#include <optional>

namespace profile_drawing {

// The description as the codes are looked for in it: every "*" a blank,
// trimmed.
QString PrepareDescription(const QString& desc);

// The symbol family a prepared description names ("cong", "cong1",
// "Duonggiao", "Nutgiao3", "Nutgiao4", "Giaodien") and the text after the
// code ("KT"); none when it names no object.
struct DescriptionSymbol {
    QString family;
    QString rest;
};
std::optional<DescriptionSymbol> DescriptionCode(const QString& prepared);

// The family's file for a stake name: "a" for 1-2 characters, "b" for 3-4,
// none for 5 or more ("congb.dwg").
QString SymbolFileName(const QString& family, const QString& stakeName);
// "TC": the stake name with one leading blank when its length is odd (1, 3, 5).
QString SymbolStakeText(const QString& stakeName);
// "LT": "Km 1+250.50" (metres past the kilometre at least 2 characters wide);
// the chainage rounded to the decimals first, a negative one "Km -0+20.00".
QString SymbolChainageText(double lt, int decimals);

} // namespace profile_drawing
