// The control's search members, over the instance's own search state.
#include "control/tunebrix_player.h"
#include "search/get_all_files.h"

namespace tunebrix {

CollectionRef TunebrixPlayer::MP3GetAllFiles(WideString& startDirectory) {
    search::SearchContext context{state_.SearchState, state_.CancelRequested, state_.DriveRoots,
                                  [this] { container_.ProcessPendingMessages(); }};
    return search::GetAllFiles(context, startDirectory);
}

void TunebrixPlayer::MP3CancelSearch() {
    state_.CancelRequested = VariantBool::True;
}

}  // namespace tunebrix
