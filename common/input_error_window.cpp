#include "input_error_window.h"

namespace {
InputErrorWindow* installed = nullptr;
}

InputErrorWindow* inputErrorWindow() { return installed; }

InputErrorWindow* installInputErrorWindow(InputErrorWindow* window)
{
    InputErrorWindow* previous = installed;
    installed = window;
    return previous;
}
