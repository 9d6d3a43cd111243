/*
 * Runs one write job twice over the same shared data, first with the output file closed and then
 * with it open. The resume file, the segment pool and the output file all hang off one
 * DownloadGlobalData, so the test can read the segment's record between the two runs and see
 * whether it moved before the data did.
 */
#include "download/FileSerializerJob.h"

#include <gtest/gtest.h>

#include <cstring>

#include "download/DownloadGlobalData.h"
#include "download/Segment.h"
#include "support/FileBytes.h"
#include "support/ScratchFolder.h"

namespace download {
namespace {

using testing_support::readFileBytes;
using testing_support::ScratchFolder;
using testing_support::writeFileBytes;

// A failed write leaves the segment's resume record where it was; the retry writes data, then record.
TEST(FileSerializerJobTest, ResumeRecordNeverRunsAheadOfTheData) {
    ScratchFolder folder;
    const std::wstring resumePath = folder.file("copy.dlrs").wstring();
    const std::wstring outputPath = folder.file("copy.part").wstring();
    writeFileBytes(folder.file("copy.dlrs"), "");
    // The 64 zero bytes are the background for the last check: after the job, 40 of them have
    // become x and the other 24 must still be zero.
    writeFileBytes(folder.file("copy.part"), std::string(64, '\0'));

    DownloadGlobalData data(nullptr);
    data.preference().writeResumeRecords = true;
    data.preference().segmentSize = 64;
    ASSERT_TRUE(data.resumeFile().initialize(resumePath));
    ASSERT_TRUE(data.resumeFile().writeDLRSMetaInfoString());
    ASSERT_TRUE(data.resumeFile().writeDLRSMetaInfoString(DLRSHeaders{}, 1));
    ASSERT_TRUE(data.segmentPool().initialize(1));
    Segment* segment = nullptr;
    ASSERT_TRUE(data.segmentPool().createAndGetSegmentFromPool(0, &segment));
    segment->setRange(0, 64, 0);
    ASSERT_TRUE(segment->allocateBuffer());
    ASSERT_NE(segment->writableAt(0), nullptr);
    std::memset(segment->writableAt(0), 'x', 64);

    FileSerializerJob job(0, nullptr);
    ASSERT_TRUE(job.initialize(&data, segment, 0, 40, 0, false));
    // The output file is not open yet: the write fails.
    EXPECT_EQ(job.execute(0), JobResult::TryAgain);
    // Starting at 99 proves that the 0 expected below was read from the record and is not just the
    // variable's initial value.
    uint32_t recorded = 99;
    ASSERT_TRUE(data.resumeFile().readSegmentRecord(0, recorded));
    EXPECT_EQ(recorded, 0u) << "a record for data that is not on disk";

    ASSERT_TRUE(data.outputFile().open(outputPath));
    EXPECT_EQ(job.execute(0), JobResult::Finished);
    ASSERT_TRUE(data.resumeFile().readSegmentRecord(0, recorded));
    EXPECT_EQ(recorded, 40u);
    data.outputFile().close();
    EXPECT_EQ(readFileBytes(folder.file("copy.part")), std::string(40, 'x') + std::string(24, '\0'));
}

}  // namespace
}  // namespace download
