#pragma once
// The two feature panels the tool bar opens.

namespace dialogs {

// Tool "ID_MATHSET": shows the math panel modally (through ShowDialog) and
// returns when it has closed.
void ShowMathForm();
// Tool "ID_WGENSET": opens the generator panel without blocking the main
// window, or brings the open one back to the user (WgenFormOpen).
void ShowWgenForm();

}  // namespace dialogs
