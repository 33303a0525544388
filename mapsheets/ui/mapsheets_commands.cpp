/*
 * Registers one handler under two command keys; it creates the sheet dialog when there is none,
 * then shows that instance against its parent window or, failing that, the active one.
 */
#include "mapsheets/ui/mapsheets_commands.h"

#include "mapsheets/ui/taokhung_form.h"

#include <QApplication>

namespace mapsheets_ui {

void AddSheetCommands(std::map<QString, std::function<void()>>& commands)
{
    const auto open = [] {
        QWidget* main = QApplication::activeWindow();
        if (!FTaokhungBando)
            CreateFTaokhungBando(main);
        FTaokhungBando->Shows(FTaokhungBando->parentWidget() ? FTaokhungBando->parentWidget() : main);
    };
    commands[QStringLiteral("T8")] = open;
    commands[QStringLiteral("MenuItem45")] = open;
}

} // namespace mapsheets_ui
