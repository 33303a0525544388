/*
 * Reads and swaps the window host's error-window pointer, handing the replaced one back for later
 * restoring.
 */
#include "input_error_window.h"

InputErrorWindow* inputErrorWindow() { return platform::windowHost().errors; }

InputErrorWindow* installInputErrorWindow(InputErrorWindow* window)
{
    InputErrorWindow* previous = platform::windowHost().errors;
    platform::windowHost().errors = window;
    return previous;
}
