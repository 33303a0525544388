/*
 * Keeps the one shared command table, built on first use.
 */
#include "document_commands.h"

namespace shell {

DocumentCommands& documentCommands()
{
    static DocumentCommands commands;
    return commands;
}

} // namespace shell
