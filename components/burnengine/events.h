// The two events of the engine and their status codes.
#pragma once

#include <cstdint>

namespace morvane::burnengine {

// OnWriteStatus status codes.
enum WriteStatusCode : int {
    kWriteProgress = 3,
    kWriteFinished = 9, // the whole image was written and verified as complete
    kWriteEnded = 10,   // the write was cancelled on request
    kWriteFailed = 11,
};

// OnEraseStatus status codes.
enum EraseStatusCode : int {
    kEraseProgress = 1,
    kEraseComplete = 2,
    kEraseFailed = 3,
};

struct WriteStatusEvent {
    int32_t lImageID = 0;
    int nImageProgress = 0; // percent of the image written
    int32_t lImageBlocksWritten = 0;
    int32_t lImageTotalBlocks = 0;
    int nCurrentTrack = 1;
    int nTrackCount = 1;
    int nTrackProgress = 0;
    int32_t lTrackBlocksWritten = 0;
    int32_t lTrackTotalBlocks = 0;
    int status = kWriteProgress;
    bool bCancel = false; // the write was asked to stop
};

struct EraseStatusEvent {
    int nDeviceIndex = 0;
    int status = kEraseProgress;
    int nProgress = 0; // percent
};

} // namespace morvane::burnengine
