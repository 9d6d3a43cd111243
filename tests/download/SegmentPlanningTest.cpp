// Resume planning: what the resume file says is on disk is counted, never read back.

#include <gtest/gtest.h>

#include "download/DLRSFileManager.h"
#include "download/DownloadGlobalData.h"
#include "download/Segment.h"
#include "download/SegmentPlanning.h"
#include "support/FileBytes.h"
#include "support/ScratchFolder.h"

namespace {

using download::DLRSFileManager;
using download::DownloadGlobalData;
using testing_support::ScratchFolder;
using testing_support::writeFileBytes;

// Three segments of this size make a file of 196608 bytes. The resume file records 1000 bytes for
// segment 0 and the full 65536 for segment 1, and nothing for segment 2.
constexpr uint32_t kSegment = 65536;

TEST(SegmentPlanningTest, ResumedSegmentsStartAfterTheirWrittenBytesWithoutReadingThem) {
    ScratchFolder folder;
    const std::wstring resumePath = folder.file("f.dlrs").wstring();
    writeFileBytes(folder.file("f.dlrs"), "");
    {
        // This writer goes out of scope before the planning opens the same path through its own
        // manager, so the records are taken from disk.
        DLRSFileManager writer;
        ASSERT_TRUE(writer.initialize(resumePath));
        ASSERT_TRUE(writer.writeDLRSMetaInfoString());
        ASSERT_TRUE(writer.writeSegmentRecord(0, 1000));
        ASSERT_TRUE(writer.writeSegmentRecord(1, kSegment));
    }
    // No output file is open: a planning that read the written bytes back would fail.
    DownloadGlobalData data(nullptr);
    data.preference().segmentSize = kSegment;
    data.setRemoteFileFacts(3 * kSegment, 0, 3 * kSegment);
    ASSERT_TRUE(data.resumeFile().initialize(resumePath));

    ASSERT_EQ(download::planResumedJobs(data), 0);
    // Segments 0 and 2 still need bytes.
    EXPECT_EQ(data.pendingSegments.load(), 2);
    // Only the whole segment 1 is in this total, 65536 and not 66536; the 1000 bytes of segment 0
    // show in its own count below.
    EXPECT_EQ(data.downloadedBytes.load(), kSegment);
    const download::Segment* partial = data.segmentPool().segmentAt(0);
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->downloaded(), 1000u);
    EXPECT_EQ(partial->firstChunk(), nullptr) << "the written bytes were held in memory";
    EXPECT_EQ(data.segmentPool().segmentAt(1), nullptr) << "a written segment needs no job";
    data.jobPool().clear();
}

}  // namespace
