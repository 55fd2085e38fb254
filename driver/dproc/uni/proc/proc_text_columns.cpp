// Column titles of the list views that take them from the text-only rows of their dialog's
// control-text table (per-page list, tab-paper preview, overlay forms, profiles, tray media list),
// and the columns of the per-page list with the value list each one shows.
#include <iterator>

#include "model.h"
#include "proc/proc_text_lists.h"
#include "proc/proc_texts.h"
#include "win/wstr.h"
#include "xpd.h"

namespace {

struct TitleDef {
    const char* key;
    const char16_t* title;  // built-in title
};

constexpr TitleDef kTabPaperView[] = {{"TabPaperViewTopSpace", u"TopSpace"},
                                      {"TabPaperViewBtmSpace", u"BottomSpace"},
                                      {"TabPaperViewGap", u"Gap"},
                                      {"TabPaperViewTextPos", u"TextPostion"}};
constexpr TitleDef kOverlayForms[] = {{"OvlForm_FileNameList", u"File Name"},
                                      {"OvlForm_FormNameList", u"Overlay Name"},
                                      {"OvlForm_LocationList", u"Location"}};
constexpr TitleDef kProfileKinds[] = {
    {"Prof_RGBColor", u"RGB Source"}, {"Prof_Simulation", u"Simulation"}, {"Prof_Destination", u"Destination"}};
constexpr TitleDef kProfileFiles[] = {
    {"Prof_FileNameList", u"File Name"}, {"Prof_ProfNameList", u"Profile Name"}, {"Prof_LocationList", u"Location"}};
constexpr TitleDef kMediaList[] = {{"MediaTypeList_Tray", u"Tray"},          {"MediaTypeList_Size", u"Size"},
                                   {"MediaTypeList_Orient", u"Orientation"}, {"MediaTypeList_EPN", u"EntryPaperName"},
                                   {"MediaTypeList_Type", u"Type"},          {"MediaTypeList_Weight", u"Weight"},
                                   {"MediaTypeList_Color", u"Color"},        {"MediaTypeList_Hole", u"Hole"}};

struct ColumnTableDef {
    const TitleDef* defs;
    size_t count;
};
// The order has to follow the values of ColumnTable: Txt_TakeColumnTitles and Ui_ColumnTitles cast
// that enum to an index into g_columnTitles, whose rows Txt_ResetColumns fills from the entry at
// the same index here.
constexpr ColumnTableDef kColumnTables[] = {
    {kTabPaperView, std::size(kTabPaperView)}, {kOverlayForms, std::size(kOverlayForms)},
    {kProfileKinds, std::size(kProfileKinds)}, {kProfileFiles, std::size(kProfileFiles)},
    {kMediaList, std::size(kMediaList)},
};
// Taken from the media list because its eight titles make it the longest table. A longer table
// would have to take its place here, or Txt_ResetColumns would write past the end of its rows.
constexpr size_t kMostColumns = std::size(kMediaList);

// Each table has nine rows, one more than the longest needs, so a row with an empty key always
// follows the titles and stops the walks. The tab-paper preview, for example, uses rows 0 to 3 and
// leaves 4 to 8 blank.
ColumnTitleRow g_columnTitles[std::size(kColumnTables)][kMostColumns + 1];

// The per-page list: every column it may show, in display order, with its kind.
struct PerPageTitleDef {
    const char* key;
    const char16_t* title;
    LONG kind;
};
constexpr PerPageTitleDef kPerPageTitles[] = {
    {"PerPageListNum", u"No.", -1},
    {"PerPageListPrintType", u"Print Type", 1},
    {"PerPageListTabPaper", u"Tab Paper", 6},
    {"PerPageListPaperSrc", u"Paper Source", 2},
    {"PPSListEntryPaperName", u"Paper Name", 10},
    {"PerPageListStaple", u"Staple", 3},
    {"PerPageListStapleEnd", u"Stapling End", 4},
    {"PerPageListHolePunch", u"Punch", 5},
    {"PerPageListCaption", u"Caption", 7},
    {"PerPageListCapPos", u"Tab Position", 8},
    {"PPSListInsertPage", u"Insert Page", 9},
};
PerPageColumnTitle g_perPageTitles[std::size(kPerPageTitles) + 1];

// The columns that show values, with their column ids.
struct PerPageColumnDef {
    const char* key;
    LONG id;
};
constexpr PerPageColumnDef kPerPageColumns[] = {
    {"PerPageListPrintType", 1},   {"PerPageListTabPaper", 6}, {"PerPageListPaperSrc", 2},
    {"PPSListEntryPaperName", 10}, {"PerPageListStaple", 3},   {"PerPageListStapleEnd", 4},
    {"PerPageListHolePunch", 5},   {"PerPageListCaption", 8},  {"PPSListInsertPage", 9},
};
PerPageColumn g_perPageColumns[std::size(kPerPageColumns) + 1];

// Finds a column by its id, not its position: id 6 is the second record. The keys are empty until
// Txt_ResetColumns has run, so the search then gives nullptr, which Txt_BindPerPageColumnValues
// does not test for.
PerPageColumn* FindPerPageColumn(LONG id)
{
    for (PerPageColumn* column = g_perPageColumns; column->item.key[0]; ++column)
        if (column->item.id == id) return column;
    return nullptr;
}

// Calls `take` with the key and text of every text-only row whose text is not empty.
template <typename Take>
void ForEachTextOnlyRow(const DlgDispStringRow* table, Take take)
{
    // A null table yields no rows, and the first empty key ends the walk. Rows whose first id is
    // not kTextOnlyRow belong to real controls and are passed over, as are blank texts, so a
    // built-in title is never replaced by nothing.
    for (const DlgDispStringRow* row = table; row && row->key[0]; ++row)
        if (row->ids[0] == kTextOnlyRow && row->text[0]) take(row->key, row->text);
}

}  // namespace

// Has to run before the other functions here, because they find their rows by the keys it writes
// and stop at the first empty one. Running it again discards titles taken from a dialog.
void Txt_ResetColumns()
{
    for (size_t t = 0; t < std::size(kColumnTables); ++t) {
        ColumnTitleRow* rows = g_columnTitles[t];
        // The bound is inclusive so that the end row is cleared too.
        for (size_t i = 0; i <= kMostColumns; ++i) rows[i] = ColumnTitleRow{};
        for (size_t i = 0; i < kColumnTables[t].count; ++i) {
            wstr::Copy(rows[i].title, kDisplayTextChars, kColumnTables[t].defs[i].title);
            CopyAscii(rows[i].key, sizeof rows[i].key, kColumnTables[t].defs[i].key);
        }
    }
    for (PerPageColumnTitle& row : g_perPageTitles) row = PerPageColumnTitle{};
    for (size_t i = 0; i < std::size(kPerPageTitles); ++i) {
        wstr::Copy(g_perPageTitles[i].title, kDisplayTextChars, kPerPageTitles[i].title);
        CopyAscii(g_perPageTitles[i].key, sizeof g_perPageTitles[i].key, kPerPageTitles[i].key);
        g_perPageTitles[i].kind = kPerPageTitles[i].kind;
    }
    // Replacing the whole record also drops its `values` pointer, so no column keeps pointing at a
    // list that may since have been freed.
    for (PerPageColumn& column : g_perPageColumns) column = PerPageColumn{};
    for (size_t i = 0; i < std::size(kPerPageColumns); ++i) {
        OptionListItem& item = g_perPageColumns[i].item;
        item.size = sizeof(OptionListItem);
        CopyAscii(item.key, sizeof item.key, kPerPageColumns[i].key);
        item.id = kPerPageColumns[i].id;
        // The column names come from the titles written just above, so g_perPageTitles has to be
        // filled first. The loop also reaches the blank end row, hence the test for an empty key.
        // The column with key "PerPageListStaple" is thus named "Staple".
        for (const PerPageColumnTitle& title : g_perPageTitles)
            if (title.key[0] && Xpd_NameEquals(title.key, item.key))
                wstr::Copy(item.name, kOptionNameChars, title.title);
    }
}

// Overwrites the titles of one table in place; a title whose key the dialog does not give keeps
// its present text. If the dialog repeats a key, the later row wins.
void Txt_TakeColumnTitles(const DlgDispStringRow* table, ColumnTable which)
{
    ColumnTitleRow* rows = g_columnTitles[static_cast<int>(which)];
    ForEachTextOnlyRow(table, [&](const char* key, const WCHAR* text) {
        for (ColumnTitleRow* row = rows; row->key[0]; ++row)
            if (Xpd_NameEquals(row->key, key)) wstr::Copy(row->title, kDisplayTextChars, text);
    });
}

// A text can land in two places, the title row and the column record of the same key, each with
// its own capacity. "PerPageListNum" and "PerPageListCapPos" have no column record, so their texts
// change the title alone.
void Txt_TakePerPageColumnTitles(const DlgDispStringRow* table)
{
    ForEachTextOnlyRow(table, [&](const char* key, const WCHAR* text) {
        for (PerPageColumnTitle* row = g_perPageTitles; row->key[0]; ++row)
            if (Xpd_NameEquals(row->key, key)) wstr::Copy(row->title, kDisplayTextChars, text);
        for (PerPageColumn* column = g_perPageColumns; column->item.key[0]; ++column)
            if (Xpd_NameEquals(column->item.key, key)) wstr::Copy(column->item.name, kOptionNameChars, text);
    });
}

// Needs Txt_ResetColumns to have run, since the lookups are dereferenced directly. The columns
// borrow these lists and do not copy them, so the pointers must be dropped by another reset once
// the lists or the model are gone.
void Txt_BindPerPageColumnValues(const ModelRecord* model)
{
    // The switches of an entry show the built-in lists, the other columns the model's tables.
    FindPerPageColumn(6)->values = Mdl_FindFeatureList("PerPageListTabPaper");
    FindPerPageColumn(4)->values = Mdl_FindFeatureList("PerPageListStapleEnd");
    FindPerPageColumn(5)->values = Mdl_FindFeatureList("PerPageListHolePunch");
    // Without a model the columns of print type, paper source and staple keep the values they had,
    // while the three above are bound already.
    if (!model) return;
    FindPerPageColumn(1)->values = model->PerPageListPrintTypeTable;
    FindPerPageColumn(2)->values = model->PerPageListPaperSrcTable;
    FindPerPageColumn(3)->values = model->PerPageListStapleTable;
}

// Hands out the live rows, ended by an empty key; a later reset or title load changes them in
// place under the caller.
const ColumnTitleRow* Ui_ColumnTitles(ColumnTable table) { return g_columnTitles[static_cast<int>(table)]; }
const PerPageColumnTitle* Ui_PerPageColumnTitles() { return g_perPageTitles; }
PerPageColumn* Ui_PerPageColumns() { return g_perPageColumns; }
