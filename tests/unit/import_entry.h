#pragma once
// Pointing one of this test program's import-table entries elsewhere. The
// code under test calls a DLL's function through its entry in the import
// table, so a test can put a recorder there that passes every call on, or
// answers some itself, without changing a line of that code.
#include <windows.h>

namespace testing_support {

// Points the entry at `target` and returns what it held. The table is
// written once at load and may be read-only afterwards.
template <typename Function>
Function PointImportAt(Function* pEntry, Function target) {
    DWORD protection = 0;
    VirtualProtect(pEntry, sizeof(*pEntry), PAGE_READWRITE, &protection);
    const Function previous = *pEntry;
    *pEntry = target;
    VirtualProtect(pEntry, sizeof(*pEntry), protection, &protection);
    return previous;
}

}  // namespace testing_support
