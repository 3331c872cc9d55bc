/*
 * Checks the linked list classes. VLinkedListManager is covered for head, tail and count upkeep,
 * AddNode, RemoveNode, DeleteAll and Reset. VSortedStringLinkedList is covered for ordering by its
 * flag bits, Find, Unique, AddDelimited, and keeping order when its index cannot be allocated.
 * VBitmask, VPtrArray and VDelimitedString are also checked. After most changes, Walk rebuilds the
 * texts from head to tail and checks tail and count against the links. Two randomized tests
 * compare the list with a plain vector model of where Add puts an item and what Find answers.
 * Items are deleted by the list on DeleteAll, on its destruction and on RemoveNode with true, but
 * stay with the caller after Reset or a refused Add.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

#include "AllocationBudget.h"
#include "LinkedList.h"

namespace {

using Texts = std::vector<std::wstring>;

// The cast holds only because every node these tests add is a VLinkedListStringItem or derived
// from it.
std::wstring TextOf(const VLinkedListItem* node)
{
    return static_cast<const VLinkedListStringItem*>(node)->String();
}

// The list's texts from head to tail; also checks that head, tail and count
// agree with the links.
Texts Walk(const VLinkedListManager& list)
{
    Texts texts;
    const VLinkedListItem* last = nullptr;
    for (const VLinkedListItem* node = list.head; node != nullptr; node = node->next) {
        texts.push_back(TextOf(node));
        last = node;
    }
    EXPECT_EQ(list.tail, last);
    EXPECT_EQ(list.count, static_cast<int32_t>(texts.size()));
    return texts;
}

// An item that reports its destruction.
struct CountedItem : VLinkedListStringItem {
    // deaths_ refers to a counter owned by the test, which must outlive the item; the destructor
    // adds one to it.
    CountedItem(const wchar_t* text, int& deaths) : VLinkedListStringItem(text), deaths_(deaths) {}
    ~CountedItem() override { ++deaths_; }
    int& deaths_;
};

// An ASSERT failure here returns only from AddAll, not from the calling test, which goes on to its
// own checks.
void AddAll(VSortedStringLinkedList& list, const Texts& texts)
{
    for (const auto& text : texts)
        ASSERT_TRUE(list.Add(new VLinkedListStringItem(text.c_str()))) << "adding " << std::string(text.begin(), text.end());
}

// Short names for the flag bits that the tests combine with | and store in list.flags.bits.
constexpr uint32_t kAsc = VSortedStringLinkedList::Ascending;
constexpr uint32_t kUnique = VSortedStringLinkedList::Unique;
constexpr uint32_t kCase = VSortedStringLinkedList::CaseSensitive;
constexpr uint32_t kUnsorted = VSortedStringLinkedList::Unsorted;

}  // namespace

// Ascending, with "b", "a" and "B" added, puts "B" in front of the equal "b". Flags 0 sort
// descending. Ignoring case, underscore sorts after every letter; case-sensitive, it sits between
// upper and lower case. An empty text goes to the head, and a later Add stops its walk there.
// Adding b, "", a, c gives "", b; then a, "", b; then a, c, "", b.
TEST(SortedStringList, OrderTable)
{
    struct Case {
        const char* name;
        uint32_t flags;
        Texts added;
        Texts expected;
    };
    const Case cases[] = {
        {"ascending, equal texts go in front", kAsc, {L"b", L"a", L"B"}, {L"a", L"B", L"b"}},
        {"descending when flags are 0", 0, {L"a", L"c", L"b"}, {L"c", L"b", L"a"}},
        {"unsorted keeps insertion order", kUnsorted, {L"c", L"a", L"b", L"A"}, {L"c", L"a", L"b", L"A"}},
        {"Ascending has no effect with Unsorted", kUnsorted | kAsc, {L"b", L"a"}, {L"b", L"a"}},
        {"underscore after every letter ignoring case", kAsc, {L"_x", L"Zz", L"_notes", L"Zebra", L"apple"},
         {L"apple", L"Zebra", L"Zz", L"_notes", L"_x"}},
        {"case-sensitive: units by value", kAsc | kCase, {L"b", L"_x", L"B", L"a", L"Zz"},
         {L"B", L"Zz", L"_x", L"a", L"b"}},
        {"a prefix is the lesser", kAsc, {L"abc", L"ab", L"a"}, {L"a", L"ab", L"abc"}},
        {"only a-z fold: E9 and C9 differ", kAsc, {L"\u00E9", L"\u00C9", L"e"}, {L"e", L"\u00C9", L"\u00E9"}},
        {"first item goes to head whatever its text", 0, {L"zzz"}, {L"zzz"}},
        {"empty text goes to the head, the walk stops at it", kAsc, {L"b", L"", L"a", L"c"},
         {L"a", L"c", L"", L"b"}},
        {"empty text in an unsorted list is appended", kUnsorted, {L"b", L"", L"a"}, {L"b", L"", L"a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VSortedStringLinkedList list;
        // Flags are set on the bitmask directly, before any item is added.
        list.flags.bits = c.flags;
        AddAll(list, c.added);
        EXPECT_EQ(Walk(list), c.expected);
    }
}

TEST(SortedStringList, FindAnswersFirstMatchInListOrder)
{
    // Sorted: the item added last among equals; unsorted: the first added.
    for (uint32_t flags : {kAsc, 0u, kUnsorted}) {
        SCOPED_TRACE(flags);
        VSortedStringLinkedList list;
        list.flags.bits = flags;
        auto* first = new VLinkedListStringItem(L"b");
        auto* second = new VLinkedListStringItem(L"B");
        ASSERT_TRUE(list.Add(new VLinkedListStringItem(L"a")));
        ASSERT_TRUE(list.Add(first));
        ASSERT_TRUE(list.Add(second));
        ASSERT_TRUE(list.Add(new VLinkedListStringItem(L"c")));
        // In a sorted list the later "B" goes in front of the equal "b" and is found first;
        // unsorted, "b" stays first. Find ignores case, and a longer or absent text gives null.
        EXPECT_EQ(list.Find(L"b"), flags == kUnsorted ? first : second);
        EXPECT_EQ(list.Find(L"C"), list.Find(L"c"));
        EXPECT_EQ(list.Find(L"d"), nullptr);
        EXPECT_EQ(list.Find(L"bb"), nullptr);
    }
}

// Only a-z fold, so U+00E9 does not match U+00C9. A flag change after adding takes effect on the
// next Find without reordering.
TEST(SortedStringList, FindIgnoresCaseOfAToZOnly)
{
    VSortedStringLinkedList list;
    list.flags.bits = kUnsorted;
    AddAll(list, {L"Caf\u00C9", L"Path\\To", L""});
    EXPECT_NE(list.Find(L"CAF\u00C9"), nullptr);
    EXPECT_EQ(list.Find(L"caf\u00E9"), nullptr);  // E9 is not folded to C9
    EXPECT_NE(list.Find(L"path\\to"), nullptr);
    EXPECT_EQ(list.Find(L""), nullptr);  // empty items never match
    EXPECT_EQ(list.Find(nullptr), nullptr);

    list.flags.bits = kUnsorted | kCase;
    EXPECT_EQ(list.Find(L"path\\to"), nullptr);
    EXPECT_NE(list.Find(L"Path\\To"), nullptr);
}

TEST(SortedStringList, UniqueRefusesWhatFindFinds)
{
    struct Case {
        uint32_t flags;
        const wchar_t* second;
        bool accepted;
    };
    // Unique refuses a text that Find would find. A case-sensitive list therefore takes "ABC"
    // beside "abc", and an empty text is always taken since Find never matches it.
    const Case cases[] = {
        {kAsc | kUnique, L"ABC", false},
        {kUnsorted | kUnique, L"abc", false},
        {kAsc | kUnique | kCase, L"ABC", true},
        {kAsc, L"abc", true},
        {kAsc | kUnique, L"", true},  // empty texts are never found
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        VSortedStringLinkedList list;
        list.flags.bits = c.flags;
        ASSERT_TRUE(list.Add(new VLinkedListStringItem(L"abc")));
        int deaths = 0;
        auto* item = new CountedItem(c.second, deaths);
        EXPECT_EQ(list.Add(item), c.accepted);
        // A refused Add returns false and leaves the count at 1.
        EXPECT_EQ(list.count, c.accepted ? 2 : 1);
        if (!c.accepted) {
            EXPECT_EQ(deaths, 0);  // the caller still owns a refused item
            delete item;
        }
    }
}

// A new list has flags 0 and refuses a null item.
TEST(SortedStringList, NullItemAndFlagChangesDoNotReorder)
{
    VSortedStringLinkedList list;
    EXPECT_EQ(list.flags.bits, 0u);
    EXPECT_FALSE(list.Add(nullptr));
    list.flags.bits = kUnsorted;
    AddAll(list, {L"b", L"a"});
    // Setting kAsc does not sort the items already there. The next Add walks from the head, and
    // since "b" is already >= "ab", "ab" goes first.
    list.flags.bits = kAsc;
    EXPECT_EQ(Walk(list), (Texts{L"b", L"a"}));
    AddAll(list, {L"ab"});  // inserted before the first item >= "ab"
    EXPECT_EQ(Walk(list), (Texts{L"ab", L"b", L"a"}));
}

// Many random texts against a model of the insertion rule: sorted by the
// list's comparison, equal texts in reverse order of adding.
TEST(SortedStringList, LargeRandomInsertMatchesModel)
{
    // A fixed seed keeps the 3000 texts the same on every run.
    std::mt19937 random(12345);
    const wchar_t alphabet[] = L"aAbB_zZ";
    for (uint32_t flags : {kAsc, 0u, kAsc | kCase}) {
        SCOPED_TRACE(flags);
        VSortedStringLinkedList list;
        list.flags.bits = flags;
        std::vector<std::pair<std::wstring, int>> model;
        for (int i = 0; i < 3000; ++i) {
            std::wstring text;
            for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n)
                text += alphabet[random() % 7];
            ASSERT_TRUE(list.Add(new VLinkedListStringItem(text.c_str())));
            model.emplace_back(text, i);
        }
        const bool caseSensitive = (flags & kCase) != 0;
        const bool ascending = (flags & kAsc) != 0;
        // The model is a stable sort by CompareText, with ties in reverse order of adding (higher
        // index first), because Add puts a text in front of the texts equal to it.
        std::stable_sort(model.begin(), model.end(), [&](const auto& x, const auto& y) {
            int order = VSortedStringLinkedList::CompareText(x.first.c_str(), y.first.c_str(), caseSensitive);
            if (order != 0)
                return ascending ? order < 0 : order > 0;
            return x.second > y.second;
        });
        Texts expected;
        for (const auto& entry : model)
            expected.push_back(entry.first);
        EXPECT_EQ(Walk(list), expected);
    }
}

// Adds mixed with direct linking, removal, flag changes, empty texts and
// emptying, against a plain model of the documented rules: where Add puts
// an item, and that Find answers the first equal item in list order. The
// lists grow to hundreds of items, long and short ones alike.
TEST(SortedStringList, RandomOperationsMatchModel)
{
    // Each profile sets the seed, the letters of random texts, how rare empty texts are, and the
    // rates per thousand steps of direct links, flag changes and clears. It also lists which flag
    // sets may be chosen.
    struct Profile {
        unsigned seed;
        const wchar_t* alphabet;  // of texts of one to three of its letters
        unsigned emptyOneIn;      // how rare empty texts are
        unsigned directLinksPerThousand;
        unsigned flagChangesPerThousand;
        unsigned clearsPerThousand;
        std::vector<uint32_t> flagChoices;
    };
    const std::vector<uint32_t> allFlags = {kAsc,      0u, kAsc | kCase, kCase, kUnsorted, kAsc | kUnique,
                                            kUnsorted | kUnique, kUnsorted | kCase};
    const Profile profiles[] = {
        {777, L"aAbBcC_", 25, 80, 36, 4, allFlags},
        {778, L"aAbBcC_", 25, 80, 36, 4, allFlags},
        // Long stretches in order, then appended to, then sorted again.
        {779, L"aAbBcC_", 2000, 1, 3, 2, {kAsc, kUnsorted}},
        {780, L"aAbBcC_", 2000, 1, 3, 2, {0u, kUnsorted | kCase, kCase}},
        // Now and then an item linked directly at either end of a sorted
        // list, with few texts, so that equal ones meet at the ends.
        {781, L"aAbBcC_", 2000, 10, 0, 8, {kAsc}},
        {782, L"aAbBcC_", 2000, 10, 0, 8, {kCase}},
        {783, L"aA_", 2000, 10, 0, 8, {kAsc}},
        {784, L"aA_", 2000, 10, 0, 8, {0u}},
    };
    for (const Profile& profile : profiles) {
        SCOPED_TRACE(profile.seed);
        std::mt19937 random(profile.seed);
        // Returns an empty text with chance 1 in emptyOneIn, and otherwise one to three letters
        // from the alphabet.
        auto randomText = [&] {
            std::wstring text;
            if (random() % profile.emptyOneIn == 0)
                return text;
            for (int n = 1 + static_cast<int>(random() % 3); n > 0; --n)
                text += profile.alphabet[random() % std::wcslen(profile.alphabet)];
            return text;
        };
        // Mirrors Find: the index of the first non-empty model text equal under CompareText, or
        // -1. An empty text is never found.
        auto modelFind = [](const Texts& model, const std::wstring& text, uint32_t flags) -> int {
            if (text.empty())
                return -1;
            for (size_t i = 0; i < model.size(); ++i) {
                if (!model[i].empty() &&
                    VSortedStringLinkedList::CompareText(model[i].c_str(), text.c_str(), (flags & kCase) != 0) == 0)
                    return static_cast<int>(i);
            }
            return -1;
        };

        VSortedStringLinkedList list;
        list.flags.bits = profile.flagChoices[0];
        Texts model;
        for (int step = 0; step < 12000; ++step) {
            const unsigned choice = random() % 1000;
            const uint32_t flags = list.flags.bits;
            // Choice ranges per step: below 780 - directLinks is Add, then up to 780 a direct
            // AddNode, then up to 960 a removal. Next comes a band of flagChanges width and then
            // one of clears width, and above that nothing happens. When the list is empty, a
            // removal choice falls through to a flag change.
            if (choice < 780 - profile.directLinksPerThousand) {
                std::wstring text = randomText();
                auto* item = new VLinkedListStringItem(text.c_str());
                // Under Unique, the model predicts a refusal exactly when modelFind finds the
                // text; the refused item is deleted here.
                const bool refused = (flags & kUnique) && modelFind(model, text, flags) >= 0;
                ASSERT_EQ(list.Add(item), !refused);
                if (refused) {
                    delete item;
                } else {
                    // Appended if the list is empty or unsorted, put at the front if the text is
                    // empty. Otherwise it goes before the first model text that is empty, or >=
                    // the new text for ascending (<= for descending).
                    size_t at = model.size();
                    if (!model.empty() && !(flags & kUnsorted)) {
                        at = text.empty() ? 0 : model.size();
                        for (size_t i = 0; !text.empty() && i < model.size(); ++i) {
                            int order = VSortedStringLinkedList::CompareText(model[i].c_str(), text.c_str(),
                                                                             (flags & kCase) != 0);
                            if (model[i].empty() || ((flags & kAsc) ? order >= 0 : order <= 0)) {
                                at = i;
                                break;
                            }
                        }
                    }
                    model.insert(model.begin() + static_cast<ptrdiff_t>(at), text);
                }
            } else if (choice < 780) {
                std::wstring text = randomText();
                bool atHead = random() % 2 == 0;
                // AddNode skips ordering and Unique, so equal or out-of-order texts can sit at
                // either end.
                list.AddNode(new VLinkedListStringItem(text.c_str()), atHead);
                model.insert(atHead ? model.begin() : model.end(), text);
            } else if (choice < 960 && !model.empty()) {
                size_t index = random() % model.size();
                VLinkedListItem* node = list.head;
                for (size_t i = 0; i < index; ++i)
                    node = node->next;
                // Removal walks to a random index and deletes the node through RemoveNode with
                // true.
                ASSERT_TRUE(list.RemoveNode(node, true));
                model.erase(model.begin() + static_cast<ptrdiff_t>(index));
            } else if (choice < 960 + profile.flagChangesPerThousand) {
                list.flags.bits = profile.flagChoices[random() % profile.flagChoices.size()];
            } else if (choice >= 960 + profile.flagChangesPerThousand + profile.clearsPerThousand) {
                // nothing changes
            } else if (random() % 2 == 0) {
                // The clear band is split evenly between DeleteAll and Reset; after Reset this
                // test deletes the nodes it collected beforehand.
                list.DeleteAll();
                model.clear();
            } else {
                // Reset forgets the items; their owner is the caller again.
                std::vector<VLinkedListItem*> nodes;
                for (VLinkedListItem* node = list.head; node != nullptr; node = node->next)
                    nodes.push_back(node);
                list.Reset();
                for (VLinkedListItem* node : nodes)
                    delete node;
                model.clear();
            }
            ASSERT_EQ(Walk(list), model) << "step " << step;

            // After each step four random probes must find the node at the model's first matching
            // index, or null.
            std::vector<const VLinkedListItem*> nodes;
            for (const VLinkedListItem* node = list.head; node != nullptr; node = node->next)
                nodes.push_back(node);
            for (int probe = 0; probe < 4; ++probe) {
                const std::wstring text = randomText();
                const int expected = modelFind(model, text, list.flags.bits);
                const VLinkedListItem* found = list.Find(text.c_str());
                ASSERT_EQ(found, expected < 0 ? nullptr : nodes[static_cast<size_t>(expected)])
                    << "step " << step << " Find " << std::string(text.begin(), text.end());
            }
        }
    }
}

// One folder level of 10,000 paths, in enumeration order that may or may
// not be sorted already. (How fast: bench/foundation_bench.)
// Short of memory the list cannot make its index: it gives the index up
// once and then walks, asking for no memory with each Add (a new try each
// time would cost a walk of the list and more, for ever). The order and
// Find stay right. Once emptied, the list tries again.
TEST(SortedStringList, AnIndexThatDoesNotFitIsGivenUpUntilTheListIsEmptied)
{
    for (uint32_t flags : {kAsc, kAsc | kUnique, 0u}) {
        SCOPED_TRACE(flags);
        VSortedStringLinkedList list;
        list.flags.bits = flags;
        std::vector<VLinkedListStringItem*> items;
        Texts sorted;
        for (int i = 0; i < 300; ++i) {
            // 37 and 300 share no factor, so (i * 37) % 300 reaches each of 0 to 299 once. The
            // texts are "entry 1000" to "entry 1299" in scrambled order.
            const std::wstring text = L"entry " + std::to_wstring((i * 37) % 300 + 1000);
            items.push_back(new VLinkedListStringItem(text.c_str()));
            sorted.push_back(text);
        }
        std::sort(sorted.begin(), sorted.end());
        // Flags 0 sort descending, so the expected order is reversed.
        if (flags == 0u)
            std::reverse(sorted.begin(), sorted.end());

        size_t requests = 0;
        {
            // Under a budget of 0, all 300 Adds together must make exactly one allocation request.
            // The list tries its index once, gives it up, marks OutOfMemory, and still keeps order
            // and Find right.
            const AllocationBudget none(0);
            for (VLinkedListStringItem* item : items)
                ASSERT_TRUE(list.Add(item));
            requests = AllocationBudget::Requests();
        }
        EXPECT_EQ(requests, 1u);
        EXPECT_TRUE(list.OutOfMemory());
        EXPECT_EQ(Walk(list), sorted);
        ASSERT_NE(list.Find(L"ENTRY 1299"), nullptr);
        EXPECT_EQ(TextOf(list.Find(L"ENTRY 1299")), L"entry 1299");
        EXPECT_EQ(list.Find(L"entry 1300"), nullptr);

        // DeleteAll clears OutOfMemory, so the next 40 Adds try the index again, again with one
        // request.
        list.DeleteAll();
        EXPECT_FALSE(list.OutOfMemory());
        items.clear();
        for (int i = 0; i < 40; ++i)
            items.push_back(new VLinkedListStringItem(sorted[static_cast<size_t>(i)].c_str()));
        {
            const AllocationBudget none(0);
            for (VLinkedListStringItem* item : items)
                ASSERT_TRUE(list.Add(item));
            requests = AllocationBudget::Requests();
        }
        EXPECT_EQ(requests, 1u);
    }
}

TEST(SortedStringList, TenThousandPathsSort)
{
    std::vector<int> numbers(10000);
    for (int i = 0; i < 10000; ++i)
        numbers[i] = i;
    for (bool shuffled : {false, true}) {
        SCOPED_TRACE(shuffled);
        if (shuffled)
            std::shuffle(numbers.begin(), numbers.end(), std::mt19937(1));
        VSortedStringLinkedList list;
        list.flags.bits = kAsc;
        for (int number : numbers) {
            // Numbers from 100000 give every text the same digit count, so text order is numeric
            // order. The texts differ only in digits, so std::is_sorted agrees with the list's
            // ignoring-case comparison.
            std::wstring text = L"C:\\Favorites\\Folder\\link " + std::to_wstring(100000 + number) + L".url";
            ASSERT_TRUE(list.Add(new VLinkedListStringItem(text.c_str())));
        }
        Texts texts = Walk(list);
        ASSERT_EQ(texts.size(), 10000u);
        EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end()));
    }
}

TEST(SortedStringList, AddDelimitedTable)
{
    struct Case {
        const char* name;
        uint32_t flags;
        Texts before;
        const wchar_t* text;
        Texts expected;
        const wchar_t* firstAdded;  // null: none
    };
    // Pieces split at ';', and a trailing delimiter adds no piece, though ";" alone gives one
    // empty piece. Under Unique, known and repeated pieces are skipped, but every empty piece is
    // added because Find never matches one. The result is the first item added, or null if none:
    // for "c;A;b" in a sorted list it is "c".
    const Case cases[] = {
        {"pieces with empty ones", kUnsorted, {}, L"a;;b;", {L"a", L"", L"b"}, L"a"},
        {"unique skips known and repeated pieces", kUnsorted | kUnique, {L"a"}, L"a;;b;b;;", {L"a", L"", L"b", L""},
         L""},
        {"lone delimiter gives one empty piece", kUnsorted, {}, L";", {L""}, L""},
        {"leading delimiter gives an empty first piece", kUnsorted, {}, L";x", {L"", L"x"}, L""},
        {"no delimiter: the whole text", kUnsorted, {}, L"abc", {L"abc"}, L"abc"},
        {"sorted list sorts the pieces", kAsc, {}, L"c;A;b", {L"A", L"b", L"c"}, L"c"},
        {"empty text adds nothing", kUnsorted, {L"x"}, L"", {L"x"}, nullptr},
        {"null text adds nothing", kUnsorted, {}, nullptr, {}, nullptr},
        {"every piece known", kUnsorted | kUnique, {L"a", L"b"}, L"B;A", {L"a", L"b"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VSortedStringLinkedList list;
        list.flags.bits = c.flags;
        AddAll(list, c.before);
        // Keeps a copy of the input so the test can check the caller's text is unchanged after the
        // split.
        std::wstring original = c.text ? c.text : L"";
        VLinkedListStringItem* first = list.AddDelimited(c.text, L';');
        EXPECT_EQ(Walk(list), c.expected);
        if (c.firstAdded == nullptr) {
            EXPECT_EQ(first, nullptr);
        } else {
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(std::wstring(first->String()), c.firstAdded);
        }
        EXPECT_EQ(list.flags.bits, c.flags);  // Unique is back after the call
        if (c.text) {
            EXPECT_EQ(std::wstring(c.text), original);
        }
    }
}

TEST(LinkedListManager, AddNodeAndRemoveNodeKeepEndsConsistent)
{
    int deaths = 0;
    VLinkedListManager list;
    auto* a = new CountedItem(L"a", deaths);
    auto* b = new CountedItem(L"b", deaths);
    auto* c = new CountedItem(L"c", deaths);
    auto* d = new CountedItem(L"d", deaths);
    // AddNode ignores null, appends at the tail by default and puts a node at the head when passed
    // true.
    list.AddNode(nullptr);
    list.AddNode(b);
    list.AddNode(c, false);
    list.AddNode(a, true);
    list.AddNode(d);
    EXPECT_EQ(Walk(list), (Texts{L"a", L"b", L"c", L"d"}));

    EXPECT_TRUE(list.RemoveNode(a, true));  // head
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(Walk(list), (Texts{L"b", L"c", L"d"}));
    EXPECT_TRUE(list.RemoveNode(d, true));  // tail
    EXPECT_EQ(Walk(list), (Texts{L"b", L"c"}));
    // RemoveNode with false unlinks without deleting, so deaths stays at the 2 from a and d. A
    // node not in the list, or null, gives false.
    EXPECT_TRUE(list.RemoveNode(b, false));  // handed back, link cleared
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(Walk(list), (Texts{L"c"}));
    EXPECT_FALSE(list.RemoveNode(b, false));  // not in the list
    EXPECT_FALSE(list.RemoveNode(nullptr, true));
    EXPECT_TRUE(list.RemoveNode(c, false));  // the only node
    EXPECT_EQ(list.head, nullptr);
    Walk(list);

    // A node handed back can join again.
    list.AddNode(c);
    list.AddNode(b, true);
    EXPECT_EQ(Walk(list), (Texts{L"b", L"c"}));

    list.DeleteAll();
    EXPECT_EQ(deaths, 4);
    Walk(list);
}

// Reset drops kept without deleting it; the list's destructor deletes only x and y, and kept dies
// when the test deletes it.
TEST(LinkedListManager, ResetForgetsAndDestructorDeletes)
{
    int deaths = 0;
    auto* kept = new CountedItem(L"kept", deaths);
    {
        VSortedStringLinkedList list;
        list.flags.bits = kAsc;
        list.Add(kept);
        list.Reset();
        EXPECT_EQ(list.count, 0);
        list.Add(new CountedItem(L"x", deaths));
        list.Add(new CountedItem(L"y", deaths));
    }
    EXPECT_EQ(deaths, 2);
    delete kept;
    EXPECT_EQ(deaths, 3);
}

// IsSet is true when any bit of its argument is set, so 0x06 matches 0x05 through 0x04. Save and
// Restore hold one copy of bits.
TEST(Bitmask, SaveRestoreAndIsSet)
{
    VBitmask mask;
    EXPECT_EQ(mask.bits, 0u);
    EXPECT_EQ(mask.savedBits, 0u);
    mask.bits = 0x05;
    EXPECT_TRUE(mask.IsSet(0x04));
    EXPECT_TRUE(mask.IsSet(0x06));  // any bit of the mask
    EXPECT_FALSE(mask.IsSet(0x0A));
    mask.Save();
    mask.bits = 0;
    mask.Restore();
    EXPECT_EQ(mask.bits, 0x05u);
}

// Add returns the new item's index and accepts null. GetAt gives null both for a null element and
// for any index outside 0 to count - 1.
TEST(PtrArray, GrowsByOneAndAnswersNullOutsideRange)
{
    int values[3] = {1, 2, 3};
    VPtrArray array;
    EXPECT_EQ(array.GetAt(0), nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(array.Add(&values[i]), i);
    EXPECT_EQ(array.Add(nullptr), 3);
    EXPECT_EQ(array.count, 4);
    EXPECT_EQ(array.GetAt(0), &values[0]);
    EXPECT_EQ(array.GetAt(2), &values[2]);
    EXPECT_EQ(array.GetAt(3), nullptr);
    EXPECT_EQ(array.GetAt(4), nullptr);
    EXPECT_EQ(array.GetAt(-1), nullptr);
}

// Next splits the buffer in place at ';' and answers null after the last piece. A trailing
// delimiter ends the text without an extra piece, but ";" gives one empty piece and ";;" two. At
// the end, position is -2 and the buffer holds its original text again.
TEST(DelimitedString, TokensInPlaceAndTextRestored)
{
    struct Case {
        const wchar_t* text;
        Texts tokens;
    };
    const Case cases[] = {
        {L"a;;b;", {L"a", L"", L"b"}},
        {L";", {L""}},
        {L";;", {L"", L""}},
        {L"abc", {L"abc"}},
        {L"", {}},
        {L"x;yz", {L"x", L"yz"}},
    };
    for (const auto& c : cases) {
        std::wstring buffer = c.text;
        VDelimitedString splitter(&buffer[0], L';');
        Texts tokens;
        for (wchar_t* token = splitter.Next(); token != nullptr; token = splitter.Next())
            tokens.push_back(token);
        EXPECT_EQ(tokens, c.tokens);
        EXPECT_EQ(splitter.position, -2);
        EXPECT_EQ(splitter.Next(), nullptr);
        EXPECT_EQ(buffer, c.text);
    }
    // With a null text, the first Next already answers null.
    VDelimitedString none(nullptr, L';');
    EXPECT_EQ(none.Next(), nullptr);
}
