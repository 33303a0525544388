#pragma once
// The printer the program prints on. The choice is the program's own (kept
// in brelko.ini, key "Printer" of section "brelko"): it never changes the
// system's default printer. The PDF printer is always there, so printing
// works on a machine without printers.

#include <QString>
#include <QStringList>

class QPrinter;

namespace editor_printing {

// The name the PDF printer goes by in the lists.
QString pdfPrinterName();
// The installed printers, the system default first, then the PDF printer.
QStringList printerNames();
// The program's printer: the chosen one while it is installed, else the
// system default, else the PDF printer.
QString programPrinterName();
// Makes `name` the program's printer (and stores the choice). False when no
// such printer exists.
bool setProgramPrinterName(const QString& name);
bool isPdfPrinter(const QString& name);
// Points `printer` at the program's printer; true when that is the PDF printer.
bool configurePrinter(QPrinter* printer);
// Tests keep the choice in memory only.
void setStoreChoice(bool store);

} // namespace editor_printing
