#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "download/DLRSFileManager.h"
#include "download/EngineFileUtils.h"
#include "support/CapturingLogger.h"
#include "support/FileBytes.h"
#include "support/ScratchFolder.h"

namespace download {
namespace {

namespace fs = std::filesystem;
using testing_support::CapturingLogger;
using testing_support::readFileBytes;
using testing_support::ScratchFolder;
using testing_support::writeFileBytes;

constexpr uint32_t kSegment = 2097152;

DLRSDownloadFacts factsFor(uint64_t bytes) {
    DLRSDownloadFacts facts;
    facts.downloadStartAddress = 0;
    facts.eTag = L"\"5f3c-abc\"";
    facts.fileSize = bytes;
    facts.bytesToDownload = bytes;
    facts.segmentSize = kSegment;
    facts.serverPath = L"https://cdn.example.test/a/file.zip";
    return facts;
}

// The fresh resume file, made in the order a fresh download makes it.
void makeFreshFile(DLRSFileManager& manager, const std::wstring& path, const DLRSDownloadFacts& facts) {
    uint32_t error = 0;
    ASSERT_TRUE(EngineFileUtils::createEmptyFile(path, error));
    ASSERT_TRUE(manager.initialize(path));
    ASSERT_TRUE(manager.writeDLRSMetaInfoString());
    DLRSHeaders headers;
    buildDLRSHeaders(facts, headers);
    ASSERT_TRUE(manager.writeDLRSMetaInfoString(headers, facts.bytesToDownload / facts.segmentSize));
}

std::string expectedHeaderBlock(const DLRSDownloadFacts& facts) {
    return "<headers>@START@DOWNLOAD_START_ADDRESS{|}0@END@@START@ETAG{|}\"5f3c-abc\"@END@@START@FILE_SIZE{|"
           "}" +
           std::to_string(facts.fileSize) + "@END@@START@NO_Of_BYTES_TO_DOWNLOAD{|}" +
           std::to_string(facts.bytesToDownload) +
           "@END@@START@SEGMENT_SIZE{|}2097152@END@@START@SERVER_PATH{|}" +
           "https://cdn.example.test/a/file.zip@END@</headers>";
}

TEST(DLRSFileManagerTest, FreshFileHasTheExactLayout) {
    ScratchFolder folder;
    const DLRSDownloadFacts facts = factsFor(4194304);  // K = 2
    DLRSFileManager manager;
    makeFreshFile(manager, folder.file("f.dlrs").wstring(), facts);

    const std::string bytes = readFileBytes(folder.file("f.dlrs"));
    ASSERT_EQ(bytes.size(), 83 + expectedHeaderBlock(facts).size());
    EXPECT_EQ(bytes.substr(0, 21), "Quillon_Download_001\n");
    EXPECT_EQ(bytes.substr(21, 62), std::string(62, '\0')) << "slots 0 to 2 are not written yet";
    EXPECT_EQ(bytes.substr(83), expectedHeaderBlock(facts));

    uint32_t value = 99;
    ASSERT_TRUE(manager.readSegmentRecord(0, value));
    EXPECT_EQ(value, 0u) << "before segment 0 has been written";
}

TEST(DLRSFileManagerTest, RecordsLandInTheirSlotsAndReadBack) {
    ScratchFolder folder;
    const DLRSDownloadFacts facts = factsFor(kSegment * 5 / 2);  // K = 2, slot 2 for the last half
    DLRSFileManager manager;
    makeFreshFile(manager, folder.file("f.dlrs").wstring(), facts);
    ASSERT_TRUE(manager.writeSegmentRecord(1, 262144));
    ASSERT_TRUE(manager.writeSegmentRecord(0, kSegment));
    ASSERT_TRUE(manager.writeSegmentRecord(2, 7));

    const std::string bytes = readFileBytes(folder.file("f.dlrs"));
    EXPECT_EQ(bytes.substr(20, 21), "             2097152\n");
    EXPECT_EQ(bytes.substr(41, 21), std::string(14, ' ') + "262144\n");
    EXPECT_EQ(bytes.substr(62, 21), std::string(19, ' ') + "7\n");
    EXPECT_EQ(bytes.substr(83), expectedHeaderBlock(facts));

    DLRSFileManager reader;
    ASSERT_TRUE(reader.initialize(folder.file("f.dlrs").wstring()));
    const uint32_t expected[] = {kSegment, 262144, 7};
    for (uint32_t index = 0; index < 3; ++index) {
        uint32_t value = 0;
        ASSERT_TRUE(reader.readSegmentRecord(index, value));
        EXPECT_EQ(value, expected[index]) << "slot " << index;
    }
    uint32_t beyond = 5;
    ASSERT_TRUE(reader.readSegmentRecord(40, beyond));
    EXPECT_EQ(beyond, 0u) << "a slot past the end of the file reads as 0";
}

TEST(DLRSFileManagerTest, HeadersReadBackFieldByField) {
    ScratchFolder folder;
    DLRSDownloadFacts facts = factsFor((5ull << 30) + 123);
    facts.downloadStartAddress = 0;
    DLRSFileManager manager;
    makeFreshFile(manager, folder.file("f.dlrs").wstring(), facts);

    DLRSFileManager reader;
    ASSERT_TRUE(reader.initialize(folder.file("f.dlrs").wstring()));
    EXPECT_TRUE(reader.isValidDLRSFile());
    DLRSHeaders headers;
    ASSERT_TRUE(reader.readDLRSHeaders(headers));
    const DLRSHeaders expected = {
        {L"DOWNLOAD_START_ADDRESS", L"0"}, {L"ETAG", L"\"5f3c-abc\""},
        {L"FILE_SIZE", L"5368709243"},     {L"NO_Of_BYTES_TO_DOWNLOAD", L"5368709243"},
        {L"SEGMENT_SIZE", L"2097152"},     {L"SERVER_PATH", L"https://cdn.example.test/a/file.zip"},
    };
    EXPECT_EQ(headers, expected);
    EXPECT_TRUE(validateDLRSHeaders(headers, facts));
    // The header block starts after slot K = 2560.
    EXPECT_EQ(readFileBytes(folder.file("f.dlrs")).find('<'), 20u + 21u * 2561u);
}

TEST(DLRSFileManagerTest, FileWithoutETagRecordsLastModified) {
    DLRSDownloadFacts facts = factsFor(100);
    facts.eTag.clear();
    facts.lastModified = L"Tue, 01 Oct 2024 10:00:00 GMT";
    DLRSHeaders headers;
    buildDLRSHeaders(facts, headers);
    EXPECT_EQ(headers.at(L"LAST_MODIFIED"), facts.lastModified);
    const std::string block = DLRSFileManager::buildHeaderBlock(headers);
    EXPECT_LT(block.find("@START@FILE_SIZE{|}"), block.find("@START@LAST_MODIFIED{|}Tue, 01 Oct"));
    EXPECT_LT(block.find("@START@LAST_MODIFIED{|}"), block.find("@START@NO_Of_BYTES_TO_DOWNLOAD{|}"));
    EXPECT_TRUE(validateDLRSHeaders(headers, facts));

    DLRSDownloadFacts withETag = factsFor(100);
    buildDLRSHeaders(withETag, headers);
    EXPECT_EQ(headers.count(L"LAST_MODIFIED"), 0u) << "with an ETag the designed six keys stay alone";
}

TEST(DLRSFileManagerTest, HeaderEntryWithoutSeparatorIsSkipped) {
    ScratchFolder folder;
    writeFileBytes(
        folder.file("f.dlrs"),
        "Quillon_Download_001\n<headers>@START@BROKEN@END@@START@A{|}1@END@junk@START@B{|}x{|}y@END@"
        "</headers>");
    DLRSFileManager reader;
    ASSERT_TRUE(reader.initialize(folder.file("f.dlrs").wstring()));
    DLRSHeaders headers;
    ASSERT_TRUE(reader.readDLRSHeaders(headers));
    EXPECT_EQ(headers, (DLRSHeaders{{L"A", L"1"}, {L"B", L"x{|}y"}}));
}

TEST(DLRSFileManagerTest, UninitialisedManagerRefusesWithItsLines) {
    CapturingLogger logger;
    DLRSFileManager manager(&logger);
    uint32_t value = 0;
    DLRSHeaders headers;
    EXPECT_FALSE(manager.writeDLRSMetaInfoString());
    EXPECT_FALSE(manager.writeDLRSMetaInfoString(headers, 1));
    EXPECT_FALSE(manager.isValidDLRSFile());
    EXPECT_FALSE(manager.writeSegmentRecord(0, 1));
    EXPECT_FALSE(manager.readSegmentRecord(0, value));
    EXPECT_FALSE(manager.readDLRSHeaders(headers));
    EXPECT_TRUE(
        logger.contains(orra::LogLevel::Warn, L"writeDLRSMetaInfoString: unintialized. Invalid params"));
    EXPECT_TRUE(logger.contains(orra::LogLevel::Warn, L"writeDLRSMetaInfoString: unintialized."));
    EXPECT_TRUE(logger.contains(orra::LogLevel::Warn, L"DLRSFileManager: unintialized. Invalid params"));
    EXPECT_TRUE(logger.contains(orra::LogLevel::Info, L"DLRSFileManager: unintialized. Invalid params"));
    EXPECT_TRUE(logger.contains(orra::LogLevel::Warn,
                                L"dlrs file manager is not initialized. Hence invalid parameters"));
    EXPECT_TRUE(manager.deleteMetaFile()) << "no recorded path";
}

TEST(DLRSFileManagerTest, RecreateEmptiesTheFileAndDeleteRemovesIt) {
    ScratchFolder folder;
    DLRSFileManager manager;
    makeFreshFile(manager, folder.file("f.dlrs").wstring(), factsFor(4194304));
    ASSERT_TRUE(manager.writeSegmentRecord(0, 5));
    ASSERT_TRUE(manager.recreate());
    EXPECT_TRUE(manager.isInitialized());
    EXPECT_EQ(fs::file_size(folder.file("f.dlrs")), 0u);
    EXPECT_FALSE(manager.isValidDLRSFile()) << "an emptied file cannot be resumed from";
    ASSERT_TRUE(manager.deleteMetaFile());
    EXPECT_FALSE(fs::exists(folder.file("f.dlrs")));
    EXPECT_FALSE(manager.isInitialized());
}

TEST(DLRSFileManagerTest, CreateAndOpenTakesOnlyAFreeName) {
    ScratchFolder folder;
    CapturingLogger logger;
    DLRSFileManager manager(&logger);
    EXPECT_FALSE(manager.createAndOpen()) << "no recorded path";
    writeFileBytes(folder.file("taken.dlrs"), "someone's bytes");
    manager.useFileAt(folder.file("taken.dlrs").wstring());
    EXPECT_FALSE(manager.createAndOpen());
    EXPECT_FALSE(manager.isInitialized());
    EXPECT_EQ(readFileBytes(folder.file("taken.dlrs")), "someone's bytes");
    EXPECT_TRUE(logger.lines().empty()) << "the caller takes the longer way, with its own lines";

    manager.useFileAt(folder.file("free.dlrs").wstring());
    ASSERT_TRUE(manager.createAndOpen());
    EXPECT_TRUE(manager.isInitialized());
    EXPECT_EQ(manager.path(), folder.file("free.dlrs").wstring());
    ASSERT_TRUE(manager.writeDLRSMetaInfoString());
    EXPECT_TRUE(manager.isValidDLRSFile()) << "open for reading as well as writing";
}

// A record written after a crash tore its write at any byte never claims more than was written.
TEST(DLRSFileManagerTest, TornRecordWritesNeverOverstate) {
    const std::string previous = DLRSFileManager::formatRecord(1999);
    const std::string zero = DLRSFileManager::formatRecord(0);
    const std::string next = DLRSFileManager::formatRecord(2000);
    ScratchFolder folder;
    for (size_t torn = 0; torn <= 21; ++torn) {
        // First write (zero over the previous value) torn, then the second (next over zero) torn.
        for (const auto& [before, after] : {std::pair{previous, zero}, std::pair{zero, next}}) {
            const std::string slot = after.substr(0, torn) + before.substr(torn);
            writeFileBytes(folder.file("t.dlrs"), "Quillon_Download_001" + slot);
            DLRSFileManager reader;
            ASSERT_TRUE(reader.initialize(folder.file("t.dlrs").wstring()));
            uint32_t value = 0;
            ASSERT_TRUE(reader.readSegmentRecord(0, value));
            EXPECT_LE(value, 2000u) << "torn at " << torn;
            EXPECT_TRUE(value == 0 || value == 1999 || value == 2000 || value <= 999) << value;
        }
    }
}

// One row per way a resume file can be broken; every one must end in a fresh start.
struct CorruptionCase {
    const char* name;
    std::function<void(std::string&)> corrupt;
    std::function<void(DLRSDownloadFacts&)> changeDownload;
};

TEST(DLRSFileManagerTest, CorruptedOrForeignResumeFileLeadsToAFreshStart) {
    const auto replace = [](std::string from, std::string to) {
        return [from, to](std::string& bytes) {
            const size_t at = bytes.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            bytes.replace(at, from.size(), to);
        };
    };
    const auto same = [](DLRSDownloadFacts&) {};
    const auto untouched = [](std::string&) {};
    const CorruptionCase cases[] = {
        {"zero length", [](std::string& bytes) { bytes.clear(); }, same},
        {"truncated inside the magic", [](std::string& bytes) { bytes.resize(10); }, same},
        {"truncated inside the header block", [](std::string& bytes) { bytes.resize(bytes.size() - 30); },
         same},
        {"truncated after the slots", [](std::string& bytes) { bytes.resize(83); }, same},
        {"random bytes",
         [](std::string& bytes) {
             std::mt19937 random(7);
             bytes.assign(4096, '\0');
             for (char& byte : bytes) byte = static_cast<char>(random());
         },
         same},
        {"other format version", replace("Download_001", "Download_002"), same},
        {"magic without its last character", replace("_001", "_00 "), same},
        {"opening tag missing", replace("<headers>", "<header>"), same},
        {"closing tag before opening tag", [](std::string& bytes) { bytes.insert(83, "</headers>"); }, same},
        {"names another URL", untouched, [](DLRSDownloadFacts& facts) { facts.serverPath += L"?v=2"; }},
        {"another ETag", untouched, [](DLRSDownloadFacts& facts) { facts.eTag = L"\"other\""; }},
        {"server now sends no ETag", untouched, [](DLRSDownloadFacts& facts) { facts.eTag.clear(); }},
        {"file size with a letter", replace("FILE_SIZE{|}4194304", "FILE_SIZE{|}4194304a"), same},
        {"file size changed", untouched, [](DLRSDownloadFacts& facts) { facts.fileSize += 1; }},
        {"segment size changed", untouched, [](DLRSDownloadFacts& facts) { facts.segmentSize = 1048576; }},
        {"bytes to download changed", untouched,
         [](DLRSDownloadFacts& facts) { facts.bytesToDownload -= 1; }},
        {"start address changed", untouched,
         [](DLRSDownloadFacts& facts) { facts.downloadStartAddress = 1; }},
        {"signed number", replace("SEGMENT_SIZE{|}2097152", "SEGMENT_SIZE{|}+2097152"), same},
        {"key missing", replace("@START@SEGMENT_SIZE{|}2097152@END@", ""), same},
        {"temporary file shorter than the record says", untouched,
         [](DLRSDownloadFacts& facts) { facts.temporaryFileSize = facts.bytesToDownload - 1; }},
    };
    for (const CorruptionCase& row : cases) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        const std::wstring path = folder.file("f.dlrs").wstring();
        DLRSDownloadFacts facts = factsFor(4194304);
        {
            DLRSFileManager writer;
            makeFreshFile(writer, path, facts);
            ASSERT_TRUE(writer.writeSegmentRecord(0, kSegment));
        }
        std::string bytes = readFileBytes(folder.file("f.dlrs"));
        row.corrupt(bytes);
        writeFileBytes(folder.file("f.dlrs"), bytes);
        row.changeDownload(facts);

        CapturingLogger logger;
        DLRSFileManager manager(&logger);
        EXPECT_FALSE(checkResumeFile(manager, path, facts, &logger)) << logger.dump();
        EXPECT_FALSE(fs::exists(folder.file("f.dlrs"))) << "the broken file is deleted";
    }
}

TEST(DLRSFileManagerTest, IntactResumeFileIsAccepted) {
    ScratchFolder folder;
    const std::wstring path = folder.file("f.dlrs").wstring();
    DLRSDownloadFacts facts = factsFor(4194304);
    {
        DLRSFileManager writer;
        makeFreshFile(writer, path, facts);
    }
    facts.temporaryFileSize = 4194304;
    DLRSFileManager manager;
    EXPECT_TRUE(checkResumeFile(manager, path, facts));
    EXPECT_TRUE(manager.isInitialized());
}

TEST(DLRSFileManagerTest, ResumeWithoutETagNeedsAnUnchangedLastModified) {
    DLRSDownloadFacts stored = factsFor(100);
    stored.eTag.clear();
    stored.lastModified = L"Tue, 01 Oct 2024 10:00:00 GMT";
    DLRSHeaders headers;
    buildDLRSHeaders(stored, headers);

    CapturingLogger logger;
    DLRSDownloadFacts now = stored;
    EXPECT_TRUE(validateDLRSHeaders(headers, now, &logger));
    now.lastModified = L"Wed, 02 Oct 2024 10:00:00 GMT";
    EXPECT_FALSE(validateDLRSHeaders(headers, now, &logger));
    now.lastModified.clear();
    EXPECT_FALSE(validateDLRSHeaders(headers, now, &logger));

    stored.lastModified.clear();  // neither validator: nothing shows the file is unchanged
    buildDLRSHeaders(stored, headers);
    EXPECT_FALSE(validateDLRSHeaders(headers, stored, &logger));
}

TEST(DLRSFileManagerTest, ValidationReportsTheFirstMismatchInOrder) {
    const DLRSDownloadFacts facts = factsFor(4194304);
    DLRSHeaders headers;
    buildDLRSHeaders(facts, headers);
    const std::pair<std::function<void(DLRSHeaders&)>, const wchar_t*> cases[] = {
        {[](DLRSHeaders& h) {
             h[L"ETAG"] = L"x";
             h[L"FILE_SIZE"] = L"1";
         },
         L"Either ETAG value or server URL is changed from the last download. Hence download will resume "
         L"from start "
         L"again"},
        {[](DLRSHeaders& h) { h[L"FILE_SIZE"] = L"12a"; }, L"File size has changed. Restarting the download"},
        {[](DLRSHeaders& h) { h[L"SEGMENT_SIZE"] = L"1"; },
         L"segment size has changed. Restarting the download"},
        {[](DLRSHeaders& h) { h[L"NO_Of_BYTES_TO_DOWNLOAD"] = L""; },
         L"NoOfBytesToDownload has changed. Restarting the download"},
        {[](DLRSHeaders& h) { h[L"DOWNLOAD_START_ADDRESS"] = L"5"; },
         L"start address of downloading has changed now. Restarting the download"},
    };
    for (const auto& [change, message] : cases) {
        DLRSHeaders changed = headers;
        change(changed);
        CapturingLogger logger;
        EXPECT_FALSE(validateDLRSHeaders(changed, facts, &logger));
        ASSERT_EQ(logger.lines().size(), 1u) << logger.dump();
        EXPECT_EQ(logger.lines()[0].text, message);
        EXPECT_EQ(logger.lines()[0].level, orra::LogLevel::Trace);
    }
}

struct SlotCase {
    const char* name;
    std::string slot;
    uint32_t segmentLength;
    uint32_t expected;
};

TEST(DLRSFileManagerTest, TornOrGarbageSlotReadsAsZero) {
    const SlotCase cases[] = {
        {"clean", std::string(14, ' ') + "262144\n", kSegment, 262144},
        {"zero byte first", std::string(1, '\0') + std::string(13, ' ') + "262144\n", kSegment, 0},
        {"torn: digits cut short", std::string(14, ' ') + "26" + std::string(5, '\0'), kSegment, 0},
        {"garbage digits", std::string(14, ' ') + "26x144\n", kSegment, 0},
        {"digits then blanks", std::string(10, ' ') + "262144    \n", kSegment, 0},
        {"no line feed", std::string(14, ' ') + "2621444", kSegment, 0},
        {"only blanks", std::string(20, ' ') + "\n", kSegment, 0},
        {"larger than its segment", std::string(13, ' ') + "2097153\n", kSegment, 0},
        {"larger than 32 bits", std::string(9, ' ') + "99999999999\n", UINT32_MAX, 0},
        {"whole segment", std::string(13, ' ') + "2097152\n", kSegment, kSegment},
        {"short last segment", std::string(16, ' ') + "1000\n", 1000, 1000},
    };
    for (const SlotCase& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(row.slot.size(), 21u);
        ScratchFolder folder;
        writeFileBytes(folder.file("s.dlrs"), "Quillon_Download_001" + row.slot + "<headers></headers>");
        DLRSFileManager reader;
        ASSERT_TRUE(reader.initialize(folder.file("s.dlrs").wstring()));
        uint32_t value = 77;
        ASSERT_TRUE(reader.readSegmentRecord(0, row.segmentLength, value));
        EXPECT_EQ(value, row.expected);
    }
}

TEST(DLRSFileManagerTest, HugeFileCostsBoundedMemory) {
    ScratchFolder folder;
    const fs::path path = folder.file("huge.dlrs");
    writeFileBytes(path, "Quillon_Download_001\n");
    fs::resize_file(path, 64ull << 20);  // a hole of zero bytes where slots would be
    {
        std::string tail = "<headers>@START@A{|}" + std::string(2 << 20, 'x');
        FILE* stream = std::fopen(path.c_str(), "ab");
        ASSERT_NE(stream, nullptr);
        std::fwrite(tail.data(), 1, tail.size(), stream);
        std::fclose(stream);
    }
    CapturingLogger logger;
    DLRSFileManager reader(&logger);
    ASSERT_TRUE(reader.initialize(folder.file("huge.dlrs").wstring()));
    EXPECT_TRUE(reader.isValidDLRSFile());
    DLRSHeaders headers;
    EXPECT_FALSE(reader.readDLRSHeaders(headers));
    EXPECT_TRUE(logger.contains(orra::LogLevel::Warn, L"header xml is malformed."));
}

}  // namespace
}  // namespace download
