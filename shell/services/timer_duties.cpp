#include "timer_duties.h"

#include <map>
#include <vector>

namespace shell {
namespace {
std::map<int, std::function<void()>> timerDuties;
int nextDutyId = 1;
} // namespace

int addTimerDuty(std::function<void()> duty)
{
    const int id = nextDutyId++;
    timerDuties[id] = std::move(duty);
    return id;
}

void removeTimerDuty(int id) { timerDuties.erase(id); }

void runTimerDuties()
{
    // Copies: a duty may add or remove duties while it runs.
    std::vector<std::function<void()>> duties;
    for (const auto& [id, duty] : timerDuties)
        duties.push_back(duty);
    for (const auto& duty : duties)
        duty();
}

} // namespace shell
