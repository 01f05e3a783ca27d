#include "search/get_all_files.h"

#include <string>

#include "platform/automation/code_page.h"
#include "platform/kernel/drives.h"
#include "search/drive_list.h"
#include "search/search_directory.h"
#include "search/search_text.h"

namespace tunebrix::search {

namespace {

constexpr std::uint32_t kDriveListLength = 255;

// The platform's drive list as a 255-character string, NULs and trailing
// spaces included.
WideString read_drive_list() {
    std::string buffer = to_ansi(WideString(kDriveListLength, u' '));
    kernel::GetLogicalDriveStringsA(kDriveListLength, buffer.data());
    return from_ansi(buffer);
}

CollectionRef search_all_drives(SearchContext& context) {
    WideString list = read_drive_list();
    // The list is in letter order, so A: and B: can only be its first entries.
    if (UpperCase(list).find(u"A:\\") != WideString::npos) list.erase(0, 4);
    if (UpperCase(list).find(u"B:\\") != WideString::npos) list.erase(0, 4);
    WideString consumed = list;
    const std::size_t root_count = SplitDriveList(context.drive_roots, consumed);
    for (WideString& root : context.drive_roots) {
        if (UpperCase(root).find(u'C') != WideString::npos) root = u"c:\\";
        StripLeadingNonLetter(root);
    }

    CollectionRef results = Collection::make();
    // With no drive left the roots of an earlier search stay in drive_roots,
    // but are not searched again.
    for (std::size_t i = 0; i < root_count && i < context.drive_roots.size(); ++i) {
        WideString root = context.drive_roots[i];
        const CollectionRef found = SearchDirectory(context, root);
        for (const Variant& item : *found) results->Add(item);
    }
    context.cancel_requested = VariantBool::False;
    return results;
}

}  // namespace

CollectionRef GetAllFiles(SearchContext& context, WideString& start_directory) {
    if (!start_directory.empty()) {
        CollectionRef results = SearchDirectory(context, start_directory);
        // Depth 0 again: this was the host's search, not a level of one.
        if (context.state.Depth == 0) context.cancel_requested = VariantBool::False;
        return results;
    }
    if (context.state.Depth > 0) return Collection::make();
    return search_all_drives(context);
}

void CancelSearch(SearchContext& context) {
    context.cancel_requested = VariantBool::True;
}

}  // namespace tunebrix::search
