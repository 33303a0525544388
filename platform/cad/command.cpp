/*
 * Connects a command to its controller and builds commands by number. A command holds none of the
 * points, snap modes or prompts itself: the helpers reach them in the controller through c_, so
 * attach() must come before any of them. By default a click stores its point and passes on the new
 * count, while a right click completes and then finishes.
 */
#include "command.h"

#include "platform/cad/controller.h"
#include "platform/core/numtext.h"

#include <algorithm>

namespace platform::cad {

QString CadCommand::num3(double v) { return platform::formatFixed(v, 3); }

void CadCommand::clicked(const Point3& p)
{
    pts().push_back(p);
    pointGiven(p, pts().size());
}

void CadCommand::rightClicked()
{
    // finish() may end this command, so its result is made first.
    complete();
    finish();
}

void CadCommand::escaped() { finish(); }

CadDocument& CadCommand::doc() const { return *c_->doc_; }
CadViewport& CadCommand::view() const { return c_->view_; }
std::vector<Point3>& CadCommand::pts() const { return c_->pts_; }
void CadCommand::ask(const QString& prompt) const { c_->setPrompt(prompt); }
void CadCommand::say(const QString& text) const { c_->message(text); }
void CadCommand::created(EntityId id) const { Q_EMIT c_->OnEntCreate(id); }
double CadCommand::pickTolerance() const { return c_->pickTolerance(); }
Point3 CadCommand::cursor() const { return c_->cursor_; }
void CadCommand::setPicked(EntityId id) const { c_->picked_ = id; }
void CadCommand::pushView() const { c_->pushView(); }
void CadCommand::viewChanged() const { Q_EMIT c_->viewChanged(); }
void CadCommand::requestDialog(int command) const { Q_EMIT c_->dialogRequested(command); }

void CadCommand::finish() const
{
    // An event handler may have ended this command and started another: that one goes on.
    if (c_->active_.get() == this)
        c_->finish();
}

void CadCommand::toggleSnap(int bit) const
{
    // XOR flips one bit: mode 5 with bit 4 gives 1, and the same call again gives 5. Clearing the
    // last bit turns snapping off.
    c_->snapMode_ ^= bit;
    c_->snapOn_ = c_->snapMode_ != 0;
    say(QStringLiteral("Chế độ bắt điểm: %1").arg(c_->snapMode_));
}

void CadCommand::snapOff() const
{
    // snapMode_ keeps its bits, so the next toggle starts from them.
    c_->snapOn_ = false;
    say(QStringLiteral("Tắt bắt điểm."));
}

// ---- the table ----

void CommandTable::add(int number, CommandFactory make)
{
    entries_.emplace_back(number, std::move(make));
}

bool CommandTable::contains(int number) const
{
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == number; });
}

std::unique_ptr<CadCommand> CommandTable::make(int number) const
{
    // The first entry with the number wins; a later duplicate is not reached.
    for (const auto& [n, make] : entries_)
        if (n == number)
            return make(number);
    return nullptr;
}

const CommandTable& commandTable()
{
    static const CommandTable table = [] {
        CommandTable t;
        addViewCommands(t);
        addDrawCommands(t);
        addEditCommands(t);
        addModifyCommands(t);
        addToolCommands(t);
        return t;
    }();
    return table;
}

} // namespace platform::cad
