// A cached fragment hands on its index only while its text is the one indexed: every way of writing the
// text drops it, even a write of the same length into the same storage.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/CachedFragment.h"

namespace {

// The two texts differ only in NEW and OLD, so they have the same length, and a check of the
// length alone could not tell them apart.
const std::wstring kWritten = L"<Notification><state>NEW</state></Notification>";
const std::wstring kRewritten = L"<Notification><state>OLD</state></Notification>";

// A function that returns a value cannot use ASSERT, so a failed indexing is reported and an empty
// index is returned.
FragmentIndex indexOf(const std::wstring& text) {
    std::optional<FragmentIndex> index = indexSerialisedFragment(text);
    EXPECT_TRUE(index);
    return index.value_or(FragmentIndex{});
}

void writeThroughReference(std::wstring& text) {
    // Three characters replace three, so the length stays the same. The text must contain NEW, as
    // replace throws when find returns npos.
    text.replace(text.find(L"NEW"), 3, L"OLD");
}

TEST(CachedFragmentTest, EveryWriteDropsTheIndex) {
    const struct {
        const char* write;
        std::function<void(CachedFragment&)> apply;
        std::wstring after;
    } kWrites[] = {
        {"assigned a copy", [](CachedFragment& cached) { cached = kRewritten; }, kRewritten},
        {"assigned a moved text", [](CachedFragment& cached) { cached = std::wstring(kRewritten); }, kRewritten},
        {"cleared", [](CachedFragment& cached) { cached.clear(); }, L""},
        {"edited", [](CachedFragment& cached) { writeThroughReference(cached.edit()); }, kRewritten},
        {"written as a std::wstring&", [](CachedFragment& cached) { writeThroughReference(cached); }, kRewritten},
    };
    for (const auto& write : kWrites) {
        SCOPED_TRACE(write.write);
        CachedFragment cached;
        cached = kWritten;
        // The index is set with the fragment's own text object, not with kWritten, because an
        // equal text held elsewhere is not accepted.
        cached.setIndex(cached.text(), indexOf(kWritten));
        write.apply(cached);
        EXPECT_EQ(cached.text(), write.after);
        EXPECT_FALSE(cached.takeIndex());
    }
}

TEST(CachedFragmentTest, TheIndexIsOnlyTakenForItsOwnTextAndOnlyOnce) {
    CachedFragment cached;
    cached = kWritten;
    // This copy has the same characters in other storage, so the refusal below shows that identity
    // counts, not equality.
    const std::wstring sameTextElsewhere = kWritten;
    cached.setIndex(sameTextElsewhere, indexOf(kWritten));
    EXPECT_FALSE(cached.takeIndex());

    cached.setIndex(cached.text(), indexOf(kWritten));
    EXPECT_EQ(cached.text(), kWritten);  // reading leaves the index
    EXPECT_EQ(cached.takeIndex(), indexOf(kWritten));
    // The first take gave the index away, so a second one finds none although the text is
    // unchanged.
    EXPECT_FALSE(cached.takeIndex());
}

}  // namespace
