#pragma once

// Small value types shared by the program's controls (grids, edits, buttons).

namespace varnex {

// Horizontal text alignment of a control or a column.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// The state of a check box.
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

} // namespace varnex
