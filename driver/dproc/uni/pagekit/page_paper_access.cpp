// The pages' reads of the sheet's paper lists and of its copy of the custom papers, built by the
// paper-list code once per sheet into the work area.
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "papers/paper_lists.h"
#include "custom_paper_units.h"

namespace {
const PaperListEntry* List(const PageContext* context, bool output, int* count)
{
    *count = 0;
    const BYTE* area = Mdl_GetPageWorkArea(context);
    if (!area) return nullptr;
    const PaperListEntry* list = output ? Prn_SheetOutputPaperList(area, count) : Prn_SheetPaperList(area, count);
    if (!list) *count = 0;
    return list;
}
}  // namespace

int Page_PaperCount(const PageContext* context, bool output)
{
    int count = 0;
    List(context, output, &count);
    return count;
}

const OptionListItem* Page_PaperItem(const PageContext* context, bool output, int index)
{
    int count = 0;
    const PaperListEntry* list = List(context, output, &count);
    return list && index >= 0 && index < count ? &list[index].item : nullptr;
}

BOOL Page_PaperExtent(const PageContext* context, bool output, int index, LONG* width, LONG* length)
{
    int count = 0;
    const PaperListEntry* list = List(context, output, &count);
    if (!list || index < 0 || index >= count) return FALSE;
    *width = list[index].width;
    *length = list[index].length;
    return TRUE;
}

BOOL Page_CustomPaperExtent(const PageContext* context, LONG id, BOOL withDevice, LONG* width, LONG* length)
{
    const CustomPaperData* papers = Prn_SheetCustomPaperData(Mdl_GetPageWorkArea(context));
    if (!papers) return FALSE;
    int count = papers->count + (withDevice ? papers->deviceCount : 0);
    if (count > kCustomPaperEntries) count = kCustomPaperEntries;
    for (int i = 0; i < count; ++i)
        if (papers->entry[i].paperCode == id) {
            *width = CustomPaperTenths(papers->entry[i].width);
            *length = CustomPaperTenths(papers->entry[i].length);
            return TRUE;
        }
    return FALSE;
}
