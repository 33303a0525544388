#pragma once
// The file rules of a drawing frame that go beyond writing: which DXF version
// a save writes when the drawing holds what the asked version cannot, and
// which file keys the frame keeps for itself.

#include <QKeySequence>

#include <optional>

class QWidget;

namespace platform::cad {
class CadDocument;
enum class DxfVersion;
} // namespace platform::cad

namespace drawing {

// The version a save of `doc` as `version` writes, after asking when R12 has
// no place for some of its entities: Yes writes R2000 and keeps them, No
// writes R12 without them, Cancel (none) writes nothing. `asked` tells
// whether the question was put (the user then knows what is left out).
std::optional<platform::cad::DxfVersion> confirmSaveVersion(const platform::cad::CadDocument& doc,
                                                            platform::cad::DxfVersion version, bool* asked = nullptr);

// The window of `frame` binds `key` itself (its own New, Open, Save): the
// frame then leaves the key to it, so one key runs one command.
bool windowOwnsKey(const QWidget* frame, const QKeySequence& key);

} // namespace drawing
