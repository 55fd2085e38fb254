// The constraint engine's state objects: the library's engine, the engines of the sheets and the
// choice of the one served. The library's load step builds the table and bindings of its engine
// and the release step frees them (cst_load.cpp); a sheet's engine frees its copies when the sheet
// releases it.
#include "cst/cst_engine.h"

#include <cstring>
#include <new>

#include "sheet_context.h"
#include "win/kernel32.h"

namespace {

CstEngine g_library;
// The engine of the sheet being served, or last served (UI thread); null serves the library's.
CstEngine* g_served = nullptr;

void FreeTable(CstEngine& engine)
{
    if (engine.table) GlobalFree(static_cast<HGLOBAL>(static_cast<void*>(engine.table)));
    engine.table = nullptr;
    engine.bindingEdgeRow = -1;
    engine.rowsByFeature.clear();
    engine.indexValid = false;
    engine.layout = CstEngine::LayoutItems{};
}

void FreeBindings(CstEngine& engine)
{
    if (engine.bindings) {
        for (int i = 0; i < engine.bindingCount; ++i)
            if (engine.bindings[i].conditionRows) LocalFree(engine.bindings[i].conditionRows);
        LocalFree(engine.bindings);
    }
    engine.bindings = nullptr;
    engine.bindingCount = 0;
}

// The table rows and rule bindings of the library's engine, copied into `to`; false without memory.
bool CopyLoadedTables(CstEngine& to)
{
    const CstEngine& from = g_library;
    to.loadGeneration = from.loadGeneration;
    if (from.table) {
        int rows = 0;
        while (from.table[rows].feature[0]) ++rows;
        const size_t bytes = static_cast<size_t>(rows + 1) * sizeof(FeatureControlRow);
        HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes);
        if (!block) return false;
        to.table = static_cast<FeatureControlRow*>(static_cast<void*>(block));
        std::memcpy(to.table, from.table, bytes);
    }
    std::memcpy(to.remembered, from.remembered, sizeof to.remembered);
    to.paperSizeTwice = from.paperSizeTwice;
    to.groups = from.groups;
    if (!from.bindings || from.bindingCount <= 0) return true;
    to.bindings =
        static_cast<RuleBinding*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, sizeof(RuleBinding) * from.bindingCount));
    if (!to.bindings) return false;
    to.bindingCount = from.bindingCount;
    for (int r = 0; r < from.bindingCount; ++r) {
        to.bindings[r] = from.bindings[r];
        to.bindings[r].conditionRows = nullptr;
        if (!from.bindings[r].conditionRows) continue;
        const LONG conditions = from.bindings[r].conditionCount ? from.bindings[r].conditionCount : 1;
        auto* rows = static_cast<LONG*>(LocalAlloc(LMEM_FIXED, sizeof(LONG) * conditions));
        if (!rows) return false;
        std::memcpy(rows, from.bindings[r].conditionRows, sizeof(LONG) * conditions);
        to.bindings[r].conditionRows = rows;
    }
    return true;
}

void ReleaseSheetEngine(void* object)
{
    auto* engine = static_cast<CstEngine*>(object);
    if (g_served == engine) g_served = nullptr;
    FreeTable(*engine);
    FreeBindings(*engine);
    delete engine;
}

}  // namespace

CstEngine& Cst_Engine() { return g_served ? *g_served : g_library; }

CstEngine* Cst_SheetEngine(const PageContext* context)
{
    // A window without a sheet answers the empty context, whose sheet has no settings: it owns
    // nothing.
    BYTE* area = context && context->lParam && Mdl_GetOEMDev(context) ? Mdl_GetPageWorkArea(context) : nullptr;
    if (!area) return nullptr;
    sheet_context::SheetOwnedObject owned;
    std::memcpy(&owned, area + sheet_context::kWorkAreaConstraintEngine, sizeof owned);
    if (owned.object && owned.release == ReleaseSheetEngine) {
        auto* engine = static_cast<CstEngine*>(owned.object);
        if (engine->loadGeneration != g_library.loadGeneration) {
            FreeTable(*engine);
            FreeBindings(*engine);
            if (!CopyLoadedTables(*engine)) {
                FreeTable(*engine);
                FreeBindings(*engine);
            }
        }
        return engine;
    }
    auto* engine = new (std::nothrow) CstEngine;
    if (!engine) return nullptr;
    if (!CopyLoadedTables(*engine)) {
        ReleaseSheetEngine(engine);
        return nullptr;
    }
    owned = {engine, ReleaseSheetEngine};
    std::memcpy(area + sheet_context::kWorkAreaConstraintEngine, &owned, sizeof owned);
    return engine;
}

CstSheetScope::CstSheetScope(const PageContext* context) : previous_(g_served) { g_served = Cst_SheetEngine(context); }

CstSheetScope::CstSheetScope(HWND dialog)
    : CstSheetScope(dialog ? reinterpret_cast<const PageContext*>(GetWindowLongPtrW(dialog, DWLP_USER)) : nullptr)
{}

CstSheetScope::~CstSheetScope()
{
    if (previous_) g_served = previous_;
}

CstLibraryScope::CstLibraryScope() : previous_(g_served) { g_served = nullptr; }

CstLibraryScope::~CstLibraryScope()
{
    ++g_library.loadGeneration;
    g_served = previous_;
}
