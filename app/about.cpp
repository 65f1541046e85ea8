#include "app/shell.h"

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    switch (message) {
    case WM_INITDIALOG:
        // TRUE lets the dialog manager focus the first tab stop, the OK button.
        return TRUE;
    case WM_COMMAND: {
        // Esc and the caption's close box arrive as IDCANCEL.
        WORD id = LOWORD(wParam);
        if (id == IDOK || id == IDCANCEL) {
            EndDialog(dialog, id);
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}
