#pragma once
// The kind of one dialog button; it chooses the button's picture. Any value above 5
// means no button stands in that place (callers pass TipsNone, 6).
enum TipsType : int {
    TipsOK = 0,      // "OK.png"
    TipsNO = 1,      // "NO.png"
    TipsCancel = 2,  // "Cancel.png"
    TipsQuit = 3,    // "Quit.png"
    TipsOpen = 4,    // "Open.png"
    TipsBuy = 5,     // "Buy.png"
    TipsNone = 6,
};
