#pragma once
// One interactive command of the drawing engine: a small state machine that
// the controller feeds with the clicks, typed lines and ends of the user's
// input, after it has raised the command events (OnCmdStart, OnCmdLBDown).
// The controller keeps what the view and the tools read (the command's
// number, the step, the points clicked so far); a command keeps only its
// own state and reaches the drawing through the helpers below.
//
// Commands are made by number from one table (commandTable()); a number
// missing from it is not built. "Instant" commands (zooms, snap toggles) run
// at once and leave a running command alone; the others end the running one
// first and then hold the input until they finish.

#include "platform/cad/commands.h"
#include "platform/cad/document.h"
#include "platform/cad/viewport.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace platform::cad {

class CadController;

class CadCommand {
public:
    explicit CadCommand(int number) : number_(number) {}
    virtual ~CadCommand() = default;
    CadCommand(const CadCommand&) = delete;
    CadCommand& operator=(const CadCommand&) = delete;

    int number() const { return number_; }
    // Runs at once without ending a running command, and never becomes current.
    virtual bool instant() const { return false; }
    // Clicks the command expects (OnCmdStart's nSteps); 0 when open-ended.
    virtual int steps() const { return 0; }
    // The prompt shown as the command starts; empty: none.
    virtual QString firstPrompt() const { return {}; }

    void attach(CadController* controller) { c_ = controller; }

    // ---- the input, in the order the controller gives it ----
    // After OnCmdStart (an instant command: all it does).
    virtual void started() {}
    // At a click, before OnCmdLBDown: what the tools expect to find at that event.
    virtual void pressed(const Point3&) {}
    // At a click (or a typed point), after OnCmdLBDown with the values its handlers left.
    // The default keeps the point and hands the count on to pointGiven.
    virtual void clicked(const Point3& p);
    virtual void pointGiven(const Point3&, size_t /*count*/) {}
    // A typed line the command takes as its own ("C" closing a polyline, the
    // text of a text command); false hands it to the controller.
    virtual bool typed(const QString& /*raw*/, const QString& /*trimmed*/) { return false; }
    // A number typed while one point is held stands for a second point; false
    // when this step waits for a point.
    virtual bool pointFromNumber(double /*v*/, const Point3& /*first*/, Point3* /*second*/) const { return false; }
    virtual bool takesNonPositiveNumbers() const { return false; }
    // Right click (or an empty line): by default the command completes and ends.
    virtual void rightClicked();
    // Esc: by default the command ends, keeping what it made.
    virtual void escaped();

protected:
    static constexpr double kPi = 3.14159265358979323846;
    // Lengths, heights and areas as the command window shows them.
    static QString num3(double v);

    // What the command leaves when it completes (right click).
    virtual void complete() {}

    CadController& controller() const { return *c_; }
    CadDocument& doc() const;
    CadViewport& view() const;
    std::vector<Point3>& pts() const;
    void ask(const QString& prompt) const;       // the prompt of the next step
    void say(const QString& text) const;         // a line in the command window
    void created(EntityId id) const;             // OnEntCreate
    void finish() const;                         // ends the command (OnCmdFinish)
    double pickTolerance() const;
    Point3 cursor() const;                       // the last cursor position
    void setPicked(EntityId id) const;           // what pickedEntity() gives
    void pushView() const;                       // the view, for zoom previous
    void viewChanged() const;
    void requestDialog(int command) const;       // dialogRequested
    void toggleSnap(int bit) const;              // one snap mode on or off, with its message
    void snapOff() const;

private:
    int number_;
    CadController* c_ = nullptr;
};

// A command two points make: after the first it asks for the second, then
// makes what they give (and ends, unless it goes on for more).
class TwoPointCommand : public CadCommand {
public:
    using CadCommand::CadCommand;
    int steps() const override { return 2; }
    void pointGiven(const Point3&, size_t count) override
    {
        if (count != 2) {
            ask(secondPrompt());
            return;
        }
        made(pts()[0], pts()[1]);
    }

protected:
    virtual QString secondPrompt() const = 0;
    virtual void made(const Point3& a, const Point3& b) = 0;
};

using CommandFactory = std::function<std::unique_ptr<CadCommand>(int number)>;

// The built commands by number.
class CommandTable {
public:
    void add(int number, CommandFactory make);
    template <class T>
    void add(std::initializer_list<int> numbers)
    {
        for (int n : numbers)
            add(n, [](int k) -> std::unique_ptr<CadCommand> { return std::make_unique<T>(k); });
    }
    bool contains(int number) const;
    std::unique_ptr<CadCommand> make(int number) const;   // nullptr when not built

private:
    std::vector<std::pair<int, CommandFactory>> entries_;
};

const CommandTable& commandTable();

// The groups of the table, each in its own source file.
void addDrawCommands(CommandTable& table);
void addEditCommands(CommandTable& table);
void addViewCommands(CommandTable& table);
void addModifyCommands(CommandTable& table);
void addToolCommands(CommandTable& table);     // commands_tools.cpp

} // namespace platform::cad
