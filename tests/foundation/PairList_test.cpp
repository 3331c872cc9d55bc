/*
 * Exercises VCommandParameterPairList: AddPair trims keys and values and then adds, replaces or
 * joins pairs. Which of these happens depends on the list's sort flags and on its replaceValues,
 * protectConstants, keepEmptyValues and valueSeparator options, all set before the AddPair calls
 * they should affect. Find matches keys ignoring a-z case, and the sort order decides whether the
 * first or last definition is found. VCommandParseMap::Parse splits text into tokens and key/value
 * pairs and feeds them to such a list. PairTextsOf reads each list in order as key, value and
 * constant flag for comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PairList.h"
#include "TestSupport.h"

TEST(PairList, ConstructedUnsortedKeepingEmptyValues)
{
    VCommandParameterPairList list;
    EXPECT_EQ(list.flags.bits, static_cast<uint32_t>(VSortedStringLinkedList::Unsorted));
    EXPECT_EQ(list.valueSeparator, 0);
    EXPECT_FALSE(list.replaceValues);
    EXPECT_FALSE(list.protectConstants);
    EXPECT_TRUE(list.keepEmptyValues);
}

TEST(PairList, AddPairTrimsAndKeepsEveryPair)
{
    VCommandParameterPairList list;
    // A null or empty key is refused and adds nothing. A key of blanks is accepted below and
    // stored as an empty key.
    EXPECT_EQ(list.AddPair(nullptr, L"x"), nullptr);
    EXPECT_EQ(list.AddPair(L"", L"x"), nullptr);
    EXPECT_EQ(list.count, 0);

    VCommandParameterPair* blankKey = list.AddPair(L"  ", L"x");
    ASSERT_NE(blankKey, nullptr);
    VCommandParameterPair* url = list.AddPair(L"url ", L"  http://a/ b \t", true);
    // With keepEmptyValues true, a null value is stored as an empty value rather than refused.
    VCommandParameterPair* noValue = list.AddPair(L"k", nullptr);
    VCommandParameterPair* again = list.AddPair(L"URL", L"second");
    VCommandParameterPair* blankValue = list.AddPair(L"\tv ", L" \t ");
    ASSERT_NE(blankValue, nullptr);
    ASSERT_NE(url, nullptr);
    ASSERT_NE(noValue, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, url);  // a repeated key gives a further pair

    EXPECT_EQ(PairTextsOf(list), (PairTexts{
                               {L"", L"x", false},
                               {L"url", L"http://a/ b", true},
                               {L"k", L"", false},
                               {L"URL", L"second", false},
                               {L"v", L"", false},
                           }));
    EXPECT_EQ(list.Find(L""), nullptr);  // an empty key is never found
    // Find ignores case. In an unsorted list it returns the first pair with that key, here "url"
    // rather than the later "URL".
    EXPECT_EQ(list.Find(L"Url"), url);   // unsorted: the first definition
}

// Also with as many pairs as a large settings file holds, read line by line:
// each key twice, the second time in capitals, with blank keys between.
TEST(PairList, FirstOrLastDefinitionWinsByOrder)
{
    struct Case {
        uint32_t flags;
        bool lastWins;
    };
    const Case cases[] = {
        {VSortedStringLinkedList::Unsorted, false},
        {VSortedStringLinkedList::Ascending, true},
    };
    // Sized so that each pass adds 3000 pairs under distinct keys, each key repeated in the second
    // pass.
    constexpr int kKeys = 3000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        VCommandParameterPairList list;
        list.flags.bits = c.flags;
        list.AddPair(L"zeta", L"z");
        list.AddPair(L"title", L"A");
        list.AddPair(L"Alpha", L"a");
        list.AddPair(L"TITLE", L"B");
        EXPECT_EQ(list.count, 4);
        VCommandParameterPair* found = list.Find(L"Title");
        ASSERT_NE(found, nullptr);
        // Ascending order places the later "TITLE" so that Find meets it first. Unsorted, the
        // earlier "title" is met first.
        EXPECT_EQ(std::wstring(found->value.String()), c.lastWins ? L"B" : L"A");

        VCommandParameterPairList large;
        large.flags.bits = c.flags;
        int blanks = 0;
        for (bool second : {false, true}) {
            for (int i = 0; i < kKeys; ++i) {
                // Shuffled by a fixed step, so that neither pass comes in order.
                const int n = (i * 7919) % kKeys;
                const std::wstring key = (second ? L"KEY\u00e9" : L"key\u00e9") + std::to_wstring(n);
                ASSERT_NE(large.AddPair(key.c_str(), second ? L"second" : L"first"), nullptr);
                // A blank key every 100 keys gives 30 per pass and 60 in all, so the expected
                // count is 6060.
                if (i % 100 == 0) {
                    ASSERT_NE(large.AddPair(L"  ", L"blank"), nullptr);
                    ++blanks;
                }
            }
        }
        EXPECT_EQ(large.count, 2 * kKeys + blanks);
        for (int n = 0; n < kKeys; ++n) {
            // The mixed-case spelling matches both passes' keys, so the value shows which
            // definition won.
            const std::wstring key = L"Key\u00e9" + std::to_wstring(n);
            const VCommandParameterPair* pair = large.Find(key.c_str());
            ASSERT_NE(pair, nullptr) << n;
            ASSERT_EQ(std::wstring(pair->value.String()), c.lastWins ? L"second" : L"first") << n;
        }
        // Capital É does not fold to é, so this key matches nothing even though "KEYé0" was added.
        EXPECT_EQ(large.Find(L"KEY\u00c90"), nullptr);  // only a-z fold
        EXPECT_EQ(large.Find(L"key"), nullptr);
        EXPECT_EQ(large.Find(L""), nullptr);
        // A typed blank key is looked up as given and does not reach the stored empty key.
        EXPECT_EQ(large.Find(L"  "), nullptr);  // blank keys are stored empty
    }

    VCommandParameterPairList sorted;
    sorted.flags.bits = VSortedStringLinkedList::Ascending;
    sorted.AddPair(L"b", L"1");
    sorted.AddPair(L"  ", L"blank");
    sorted.AddPair(L"a", L"2");
    // A pair with an empty key goes to the head and sorting holds in front of it.
    EXPECT_EQ(PairTextsOf(sorted), (PairTexts{{L"a", L"2", false}, {L"", L"blank", false}, {L"b", L"1", false}}));
}

TEST(PairList, ReplaceValuesAndProtectConstants)
{
    VCommandParameterPairList list;
    // Set before the first add, so a later AddPair under a matching key overwrites the earlier
    // pair instead of adding another.
    list.replaceValues = true;
    VCommandParameterPair* pair = list.AddPair(L"k", L" first ");
    VCommandParameterPair* constant = list.AddPair(L"c", L"fixed", true);
    EXPECT_EQ(list.AddPair(L"K", L"  as given "), pair);
    // The replacing value is stored untrimmed, unlike a newly added value.
    EXPECT_EQ(std::wstring(pair->value.String()), L"  as given ");  // not trimmed
    // Without protectConstants, the constant pair is overwritten like any other.
    EXPECT_EQ(list.AddPair(L"c", L"changed"), constant);
    EXPECT_EQ(std::wstring(constant->value.String()), L"changed");  // constants are not protected yet

    list.protectConstants = true;
    // Once protected, the existing pair is still returned but its value stays.
    EXPECT_EQ(list.AddPair(L"C", L"again"), constant);
    EXPECT_EQ(std::wstring(constant->value.String()), L"changed");
    // A null replacement leaves an empty value, so the list keeps two pairs.
    EXPECT_EQ(list.AddPair(L"k", nullptr), pair);
    EXPECT_TRUE(pair->value.IsEmpty());
    EXPECT_EQ(list.count, 2);
}

TEST(PairList, ValueSeparatorJoinsTrimmedValues)
{
    VCommandParameterPairList list;
    // A nonzero separator makes a repeated key append its trimmed value to the existing pair
    // instead of adding or replacing.
    list.valueSeparator = L',';
    VCommandParameterPair* pair = list.AddPair(L"k", L"");
    EXPECT_EQ(list.AddPair(L"k", L"  a "), pair);  // empty value becomes the trimmed one
    EXPECT_EQ(list.AddPair(L"K", L" b"), pair);
    EXPECT_EQ(list.AddPair(L"k", L"   "), pair);  // trims to nothing: unchanged
    EXPECT_EQ(std::wstring(pair->value.String()), L"a,b");
    EXPECT_EQ(list.count, 1);

    // A null value is not joined: it makes a further pair.
    VCommandParameterPair* further = list.AddPair(L"k", nullptr);
    // Only non-null values are joined.
    EXPECT_NE(further, pair);
    EXPECT_EQ(list.count, 2);

    list.protectConstants = true;
    VCommandParameterPair* constant = list.AddPair(L"c", L"x", true);
    // Protection also blocks joining, so the constant keeps "x".
    EXPECT_EQ(list.AddPair(L"c", L"y"), constant);
    EXPECT_EQ(std::wstring(constant->value.String()), L"x");
}

TEST(PairList, DroppingEmptyValues)
{
    VCommandParameterPairList list;
    // With empty values dropped, a blank or null value is refused and nothing is added.
    list.keepEmptyValues = false;
    EXPECT_EQ(list.AddPair(L"k", L"  "), nullptr);
    EXPECT_EQ(list.AddPair(L"k", nullptr), nullptr);
    EXPECT_EQ(list.count, 0);

    list.replaceValues = true;
    ASSERT_NE(list.AddPair(L"k", L"v"), nullptr);
    ASSERT_NE(list.AddPair(L"other", L"o"), nullptr);
    // A replacement that leaves the value empty removes the pair and returns null, so only "other"
    // remains.
    EXPECT_EQ(list.AddPair(L"K", L""), nullptr);  // emptied by replacement: removed
    EXPECT_EQ(PairTextsOf(list), (PairTexts{{L"other", L"o", false}}));
}

TEST(PairList, UniqueListRefusesRepeatedTrimmedKey)
{
    VCommandParameterPairList list;
    // Unique makes Add refuse a key already present, even though Find was given the untrimmed "
    // k".
    list.flags.bits = VSortedStringLinkedList::Unsorted | VSortedStringLinkedList::Unique;
    ASSERT_NE(list.AddPair(L"k", L"1"), nullptr);
    // " k" is not found as given, and its trimmed key is refused by Add.
    EXPECT_EQ(list.AddPair(L" k", L"2"), nullptr);
    EXPECT_EQ(PairTextsOf(list), (PairTexts{{L"k", L"1", false}}));
}

TEST(CommandParseMap, ParseTable)
{
    struct Case {
        const char* name;
        wchar_t prefix, separator, delimiter;
        const wchar_t* text;
        // The count Parse returns, which can exceed the number of pairs added, since empty tokens
        // and empty keys are counted.
        int32_t handed;
        std::vector<PairText> pairs;
    };
    // A zero prefix means none is required and a zero delimiter makes the whole text one token.
    // The first separator splits key from value, and the value keeps any later separators.
    const Case cases[] = {
        {"file-type entry", 0, L';', 0, L"gif;D:\\pics\\g.gif", 1, {{L"gif", L"D:\\pics\\g.gif", false}}},
        {"no separator: key without value", 0, L';', 0, L"gif", 1, {{L"gif", L"", false}}},
        {"later separators belong to the value", 0, L';', 0, L" k ;v;w ", 1, {{L"k", L"v;w", false}}},
        {"empty key counts but adds nothing", 0, L';', 0, L";v", 1, {}},
        {"missing prefix", 1, 2, 3, L"a\x02" L"1", 0, {}},
        {"defaults", 1, 2, 3, L"\x01" L"a\x02" L"1\x03\x01" L"b\x02" L"2", 2,
         {{L"a", L"1", false}, {L"b", L"2", false}}},
        {"prefix optional on later tokens", 1, 2, 3, L"\x01" L"a\x02" L"1\x03" L"c", 2,
         {{L"a", L"1", false}, {L"c", L"", false}}},
        {"empty tokens are counted", 0, L'=', L'&', L"a=1&&b=2&", 3, {{L"a", L"1", false}, {L"b", L"2", false}}},
        {"empty text", 0, L';', 0, L"", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VCommandParseMap map(c.prefix, c.separator, c.delimiter);
        VCommandParameterPairList list;
        // Parse takes a non-const pointer, so each case's text is first copied into a writable
        // string.
        std::wstring text = c.text;
        EXPECT_EQ(map.Parse(&text[0], &list), c.handed);
        EXPECT_EQ(PairTextsOf(list), c.pairs);
    }

    // The default constructor gives the same 1, 2, 3 characters that the explicit table cases use.
    VCommandParseMap defaults;
    EXPECT_EQ(defaults.prefix, 0x01);
    EXPECT_EQ(defaults.separator, 0x02);
    EXPECT_EQ(defaults.delimiter, 0x03);
    VCommandParameterPairList list;
    // Null text is handled: Parse adds nothing and returns zero.
    EXPECT_EQ(defaults.Parse(nullptr, &list), 0);
}
