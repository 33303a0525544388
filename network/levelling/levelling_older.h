#pragma once
// The older layouts of the levelling document: the "version 3.22" ".dc"
// (title, a header whose width and kind tell the form, then data lines told
// apart by their width), its positional settings line in an old
// <name>_dc.ini, and the DPSurvey levelling file it may hold instead.
//
// Header forms (c the closure criterion in millimetres):
//   n c 1      single line, constrained adjustment (difference, weight, name)
//   p F c      design in the general layout, F base points: the last F known
//              heights (from, to, weight; or from, to, difference, weight)
//   F n c k    general adjustment, k 2 constrained or 3 free; other k: design
//   a b        a DPSurvey file
// Known heights are two-field lines (name, height) in every form.

#include "network/levelling/levelling_document.h"

#include <QString>

class aStringList;

namespace levelling {

// LoadFileOld: a new document of the current layout, the side file, then
// the file; doc.OpenId := 1. A three-field header of kind 1 with as many
// known heights as differences is told by its first difference line: a
// point name in its third field is a single line, a number a design.
void LoadFileOld(LevellingDocument& doc, const QString& file);
// The same over the file's lines as read already (the side file is still
// read beside it).
void LoadFileOld(LevellingDocument& doc, const QString& file, aStringList& lines);
// SaveFile322: the document in the form its kind reads back as: a design
// writes a design header with its base points last (the reader takes the
// last F known heights as base points), a free adjustment the kind 3. The
// criterion in its shortest exact form. False with `error` when the file
// could not be written; a document without fixed heights is written too.
bool SaveFile322(const LevellingDocument& doc, const QString& file, QString* error);
// LoadIniFOld: the first line of an old side file as the settings row.
void LoadIniFOld(LevellingDocument& doc, const QString& iniFile);
// The DPSurvey levelling file: title, "F n", F known heights, n differences
// (from, to, difference, weight), then the closure routes.
void LoadFileDPSurvey(LevellingDocument& doc, const QString& file);
void LoadFileDPSurvey(LevellingDocument& doc, aStringList& lines);
// SaveDPSurvey: the same layout, fields separated by blanks, in the legacy
// code page. False with `error` when the file could not be written.
bool SaveDPSurvey(const LevellingDocument& doc, const QString& file, QString* error);

} // namespace levelling
