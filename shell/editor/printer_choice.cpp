/*
 * Works out which printer to use and points a QPrinter at it. The choice is kept in file-wide
 * state filled on demand, so the functions that use it call load() first. The remembered name is
 * checked against the present printer list at each use, and that list ends with the PDF entry, so
 * it is never empty.
 */
#include "printer_choice.h"

#include "platform/core/settings.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace editor_printing {

namespace {
bool storeChoice = true;
bool loaded = false;
QString loadedFrom; // the settings file the choice was read from
QString chosen;

void load()
{
    // The choice is read again when the program's settings file changed.
    if (loaded && (!storeChoice || loadedFrom == platform::settingsFile()))
        return;
    loaded = true;
    if (!storeChoice)
        return;
    const platform::Settings settings;
    loadedFrom = settings.path();
    chosen = settings.text(platform::settings::Printer);
}
} // namespace

void setStoreChoice(bool store)
{
    storeChoice = store;
    // Without storing, the choice counts as loaded, so the settings are not read; storing again
    // makes the next load() overwrite the name in memory.
    loaded = !store;
}

QString pdfPrinterName() { return QStringLiteral("Máy in PDF"); }

bool isPdfPrinter(const QString& name) { return name == pdfPrinterName(); }

QStringList printerNames()
{
    QStringList names;
    const QString def = QPrinterInfo::defaultPrinterName();
    if (!def.isEmpty())
        names << def;
    for (const QString& n : QPrinterInfo::availablePrinterNames()) {
        if (!names.contains(n))
            names << n;
    }
    names << pdfPrinterName();
    return names;
}

QString programPrinterName()
{
    load();
    const QStringList names = printerNames();
    if (!chosen.isEmpty() && names.contains(chosen))
        return chosen;
    // A chosen printer that is missing is not forgotten: it is used again once it is back in the
    // list.
    return names.front();
}

bool setProgramPrinterName(const QString& name)
{
    load();
    if (!printerNames().contains(name))
        return false;
    chosen = name;
    if (storeChoice) {
        platform::Settings settings;
        settings.setText(platform::settings::Printer, name);
        settings.save();
    }
    return true;
}

bool configurePrinter(QPrinter* printer)
{
    const QString name = programPrinterName();
    if (isPdfPrinter(name)) {
        // The output file name is left to the caller, which learns of the PDF case from the
        // result.
        printer->setOutputFormat(QPrinter::PdfFormat);
        return true;
    }
    printer->setOutputFormat(QPrinter::NativeFormat);
    printer->setPrinterName(name);
    return false;
}

} // namespace editor_printing
