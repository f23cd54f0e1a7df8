#pragma once

// Answers of message boxes and modal dialogs; the values are stored and passed
// around as plain integers (callers pass 7 as a default button).
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrYes = 6,
    mrNo = 7,
};
