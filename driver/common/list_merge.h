// The merge of a list the user keeps (each entry known by a name of its own) that a sheet saved
// from a copy of the store read earlier, with what the store holds now.
#pragma once

#include <algorithm>
#include <vector>

// The list to store when a sheet that read `atOpen` saves `saved` and the store holds `now`: an
// entry saved or deleted in the sheet is saved or deleted; one the sheet left as it was takes the
// store's, changed or deleted since; an entry saved in the store meanwhile follows the sheet's.
// `same` tells whether two entries are one entry (by name); `equal` whether they hold the same.
template <typename Entry, typename Same, typename Equal>
std::vector<Entry> Lst_MergeEntries(const std::vector<Entry>& atOpen, const std::vector<Entry>& saved,
                                    const std::vector<Entry>& now, Same same, Equal equal)
{
    auto find = [&](const std::vector<Entry>& list, const Entry& entry) -> const Entry* {
        auto found = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return same(e, entry); });
        return found == list.end() ? nullptr : &*found;
    };
    std::vector<Entry> merged;
    for (const Entry& entry : saved) {
        const Entry* before = find(atOpen, entry);
        const Entry* current = find(now, entry);
        const bool untouched = before && equal(*before, entry);
        if (untouched && !current) continue;
        merged.push_back(untouched ? *current : entry);
    }
    for (const Entry& entry : now)
        if (!find(atOpen, entry) && !find(saved, entry)) merged.push_back(entry);
    return merged;
}
